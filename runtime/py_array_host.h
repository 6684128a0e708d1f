// The delegate host of the array kind: the managed
// "Tovrin.WrpGen.Interop.SiApiArray" of the module's wrapper assembly.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_interop_host.h"

namespace tovrin {

// Function pointers into the managed array type, null until bind fills them, with const forwarders
// that callers use instead of the raw slots. Most slots report errors through the pending Python
// error, so callers must test for one after the call.
struct PyArrayMembers {
    // Slot order; "btp_IsAssignable" sits after "CountOf" although it is bound
    // after the two factories.
    int32_t (*m_sq_length)(void*) = nullptr;
    int32_t (*m_sq_contains)(void*, const VariantArg*) = nullptr;
    // Returns a status and hands the item back through the last parameter: the sequence templates
    // read 0 as done and 2 as out of range.
    int32_t (*m_sq_item)(void*, int32_t, PyObject**) = nullptr;
    // The result is a new reference the caller owns. Callers pass positions derived from the
    // current length.
    PyObject* (*m_sq_item_nocheck)(void*, int32_t) = nullptr;
    int32_t (*m_sq_ssitem)(void*, int32_t, const VariantArg*) = nullptr;
    // Returns nothing, so a pending Python error is the only sign of failure.
    void (*m_sq_ssitem_nocheck)(void*, int32_t, const VariantArg*) = nullptr;
    // Copies a managed source into a slice; x[1:6:2] = src with three items passes start 1, count
    // 3, step 2. An answer of 1 means done; without an error, anything else makes the caller write
    // item by item.
    int32_t (*m_mp_subscript)(void*, const VariantArg*, int32_t, int32_t, int32_t) = nullptr;
    void (*m_reverse)(void*) = nullptr;
    void (*m_sort)(void*, int32_t) = nullptr;
    // Each bound is preceded by a flag telling whether it was given: index(v, 2) passes 1, 2, 0,
    // 0. A negative result means not found.
    int32_t (*m_index_by)(void*, int32_t, int32_t, int32_t, int32_t, const VariantArg*) = nullptr;
    int32_t (*m_count_of)(void*, const VariantArg*) = nullptr;
    int32_t (*m_btp_IsAssignable)(void*) = nullptr;
    void* (*m_create_instance_from_py_list)(PyObject*) = nullptr;
    void* (*m_create_instance_from_py_sequence)(PyObject*) = nullptr;
    int32_t (*m_btp_TypeOf)(void**) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg*, void**) = nullptr;
    int32_t (*m_btp_ReInterpretObj)(void*, void**) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg*, void**) = nullptr;

    // Each name must match the managed method and each slot's signature its delegate; the cast
    // members come last through the helper shared by class-like kinds.
    void bind(DelegateBinder& b) {
        b.bind("SqLength", m_sq_length);
        b.bind("SqContains", m_sq_contains);
        b.bind("SqGetItem", m_sq_item);
        b.bind("SqGetItemNoCheck", m_sq_item_nocheck);
        b.bind("SqSetItem", m_sq_ssitem);
        // Spelled as the wrapper assembly spells it.
        b.bind("SqSetItemNoChek", m_sq_ssitem_nocheck);
        b.bind("MpSetItems", m_mp_subscript);
        b.bind("Reverse", m_reverse);
        b.bind("Sort", m_sort);
        b.bind("IndexBy", m_index_by);
        b.bind("CountOf", m_count_of);
        b.bind("CreateInstanceFromPyList", m_create_instance_from_py_list);
        b.bind("CreateInstanceFromPySequence", m_create_instance_from_py_sequence);
        bind_class_cast_members(b, *this);
    }

    // Thin calls: every caller has checked the kind's validity, so every slot
    // is bound.
    int32_t sq_length(void* h) const { return m_sq_length(h); }
    int32_t sq_contains(void* h, const VariantArg* v) const { return m_sq_contains(h, v); }
    int32_t sq_item(void* h, int32_t i, PyObject** out) const { return m_sq_item(h, i, out); }
    PyObject* sq_item_nocheck(void* h, int32_t i) const { return m_sq_item_nocheck(h, i); }
    int32_t sq_ssitem(void* h, int32_t i, const VariantArg* v) const { return m_sq_ssitem(h, i, v); }
    void sq_ssitem_nocheck(void* h, int32_t i, const VariantArg* v) const { m_sq_ssitem_nocheck(h, i, v); }
    int32_t mp_subscript(void* h, const VariantArg* src, int32_t start, int32_t count, int32_t step) const {
        return m_mp_subscript(h, src, start, count, step);
    }
    void reverse(void* h) const { m_reverse(h); }
    // The flag is 1 for descending order and 0 otherwise.
    void sort(void* h, int32_t reverse) const { m_sort(h, reverse); }
    int32_t index_by(void* h, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                     const VariantArg* v) const {
        return m_index_by(h, start_given, start, stop_given, stop, v);
    }
    int32_t count_of(void* h, const VariantArg* v) const { return m_count_of(h, v); }
    void* create_instance_from_py_list(PyObject* o) const { return m_create_instance_from_py_list(o); }
    void* create_instance_from_py_sequence(PyObject* o) const { return m_create_instance_from_py_sequence(o); }
};

// The base class receives this type as a template argument, and the friendship below lets it reach
// the private constructor.
class PyHost_ph_Array final : public PyInteropHost<PyHost_ph_Array, PyArrayMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiArray";

private:
    friend class PyInteropHost<PyHost_ph_Array, PyArrayMembers>;
    PyHost_ph_Array() = default;
};

}  // namespace tovrin
