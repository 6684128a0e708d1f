// The delegate host of the list kind: the members of a managed indexable list
// that `_IListWrapper` and `_ColBaseWrapper` reach through
// "Tovrin.WrpGen.Interop.SiApiCntList". Their length comes from the collection
// host.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "runtime/py_interop_host.h"

namespace tovrin {

// Delegate slots in bind order, which is also slot order. Statuses: 0 done,
// 2 index out of range, anything else a failure with the managed exception
// pending ("Pop" adds 1 for an empty list). Items handed out are new
// references.
struct PyIListMembers {
    // Indexes are 32-bit here while Python's are `Py_ssize_t`, so a caller must test the range
    // before narrowing: where `Py_ssize_t` has 64 bits, 4294967296 cut to 32 bits becomes 0 and
    // would address the first item.
    int32_t (*m_SqGetItem)(void* handle, int32_t index, PyObject** item) = nullptr;
    // Has no status to return, so an index out of range cannot be reported as code 2; the index
    // must already be known to fit the list.
    PyObject* (*m_SqGetItemNoCheck)(void* handle, int32_t index) = nullptr;
    int32_t (*m_SqSetItem)(void* handle, int32_t index, const VariantArg* value) = nullptr;
    void (*m_SqSetItemNoCheck)(void* handle, int32_t index, const VariantArg* value) = nullptr;
    void (*m_Add)(void* handle, const VariantArg* value) = nullptr;
    void (*m_Insert)(void* handle, int32_t index, const VariantArg* value) = nullptr;
    int32_t (*m_Remove)(void* handle, const VariantArg* value) = nullptr;
    int32_t (*m_RemoveAt)(void* handle, int32_t index) = nullptr;
    // `index_given` is a separate flag because 0 and -1 are both indexes a caller may pass: pop()
    // and pop(0) differ in the flag even if `index` is 0 in both.
    int32_t (*m_Pop)(void* handle, int32_t index_given, int32_t index, PyObject** item) = nullptr;
    void (*m_Clear)(void* handle) = nullptr;
    int32_t (*m_SqInplaceConcat)(void* handle, const VariantArg* source) = nullptr;
    void (*m_SqInplaceRepeat)(void* handle, int32_t count) = nullptr;
    // The slice arrives as start, count and step, without a stop. For x[1:8:3] on ten items that
    // is 1, 3 and 3, which names items 1, 4 and 7; the count has to be worked out against the
    // current length first.
    int32_t (*m_MpSetItems)(void* handle, const VariantArg* source, int32_t start, int32_t count,
                            int32_t step) = nullptr;
    void (*m_MpRemoveItems)(void* handle, int32_t start, int32_t count, int32_t step) = nullptr;
    void (*m_Reverse)(void* handle) = nullptr;
    void (*m_Sort)(void* handle, int32_t reverse) = nullptr;
    // Each bound has its own flag, so a search with only a start can be told from one whose stop
    // was given as 0.
    int32_t (*m_IndexBy)(void* handle, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                         const VariantArg* value) = nullptr;
    int32_t (*m_SqContains)(void* handle, const VariantArg* value) = nullptr;
    int32_t (*m_CountOf)(void* handle, const VariantArg* value) = nullptr;
    // The two creators take no list handle, as the list does not exist yet.
    void* (*m_CreateInstanceFromPyList)(PyObject* list) = nullptr;
    void* (*m_CreateInstanceFromPySequence)(PyObject* sequence) = nullptr;
    // The base templates reach these four by exact name, so renaming one breaks both the binding
    // and the thin calls. There is no slot for `btp_ReInterpretObj`: the base's call of that name
    // compiles only because a template's member function is instantiated when used, and calling it
    // on this host would not build.
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;

    // Runs from the base's constructor, when the slots already hold null. Binding stops at the
    // first missing member: without "Pop", the eight slots before it are bound while "Pop" and the
    // rest stay null, so one missing name makes the whole host unusable. The compiler cannot check
    // that a string belongs to the slot beside it.
    void bind(DelegateBinder& b) {
        b.bind("SqGetItem", m_SqGetItem);
        b.bind("SqGetItemNoCheck", m_SqGetItemNoCheck);
        b.bind("SqSetItem", m_SqSetItem);
        b.bind("SqSetItemNoCheck", m_SqSetItemNoCheck);
        b.bind("Add", m_Add);
        b.bind("Insert", m_Insert);
        b.bind("Remove", m_Remove);
        b.bind("RemoveAt", m_RemoveAt);
        b.bind("Pop", m_Pop);
        b.bind("Clear", m_Clear);
        b.bind("SqInplaceConcat", m_SqInplaceConcat);
        b.bind("SqInplaceRepeat", m_SqInplaceRepeat);
        b.bind("MpSetItems", m_MpSetItems);
        b.bind("MpRemoveItems", m_MpRemoveItems);
        b.bind("Reverse", m_Reverse);
        b.bind("Sort", m_Sort);
        b.bind("IndexBy", m_IndexBy);
        b.bind("SqContains", m_SqContains);
        b.bind("CountOf", m_CountOf);
        b.bind("CreateInstanceFromPyList", m_CreateInstanceFromPyList);
        b.bind("CreateInstanceFromPySequence", m_CreateInstanceFromPySequence);
        bind_interface_cast_members(b, *this);
    }

    // Thin calls without checks: every caller has tested the kind's validity.
    int32_t sq_getitem(void* h, int32_t i, PyObject** item) const { return m_SqGetItem(h, i, item); }
    PyObject* sq_getitem_nocheck(void* h, int32_t i) const { return m_SqGetItemNoCheck(h, i); }
    int32_t sq_setitem(void* h, int32_t i, const VariantArg* v) const { return m_SqSetItem(h, i, v); }
    void sq_setitem_nocheck(void* h, int32_t i, const VariantArg* v) const { m_SqSetItemNoCheck(h, i, v); }
    void add(void* h, const VariantArg* v) const { m_Add(h, v); }
    void insert(void* h, int32_t i, const VariantArg* v) const { m_Insert(h, i, v); }
    int32_t remove(void* h, const VariantArg* v) const { return m_Remove(h, v); }
    int32_t remove_at(void* h, int32_t i) const { return m_RemoveAt(h, i); }
    int32_t pop(void* h, int32_t given, int32_t i, PyObject** item) const { return m_Pop(h, given, i, item); }
    void clear(void* h) const { m_Clear(h); }
    int32_t sq_inplaceconcat(void* h, const VariantArg* s) const { return m_SqInplaceConcat(h, s); }
    void sq_inplacerepeat(void* h, int32_t n) const { m_SqInplaceRepeat(h, n); }
    int32_t mp_set_items(void* h, const VariantArg* s, int32_t start, int32_t count, int32_t step) const {
        return m_MpSetItems(h, s, start, count, step);
    }
    void mp_remove_items(void* h, int32_t start, int32_t count, int32_t step) const {
        m_MpRemoveItems(h, start, count, step);
    }
    void reverse(void* h) const { m_Reverse(h); }
    void sort(void* h, int32_t reverse) const { m_Sort(h, reverse); }
    int32_t index_by(void* h, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                     const VariantArg* v) const {
        return m_IndexBy(h, start_given, start, stop_given, stop, v);
    }
    int32_t sq_contains(void* h, const VariantArg* v) const { return m_SqContains(h, v); }
    int32_t count_of(void* h, const VariantArg* v) const { return m_CountOf(h, v); }
    void* create_instance_from_py_list(PyObject* o) const { return m_CreateInstanceFromPyList(o); }
    void* create_instance_from_py_sequence(PyObject* o) const { return m_CreateInstanceFromPySequence(o); }
};

// Joins the slots and thin calls of `PyIListMembers` with the validity flag, message and singleton
// of the base. The base takes this class as a template argument to read `kManagedType` and to
// create the instance, hence the friend declaration.
class PyHost_ph_IList final : public PyInteropHost<PyHost_ph_IList, PyIListMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiCntList";

private:
    friend class PyInteropHost<PyHost_ph_IList, PyIListMembers>;
    PyHost_ph_IList() = default;
};

// True when the list host could not be bound; its binding message is then
// copied into `message`. Tests this host only.
bool wrpPye_is_not_valid_ilist(std::string& message) noexcept;

}  // namespace tovrin
