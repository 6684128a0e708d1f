// The sequence protocols of the list-like interop wrappers (lists, collection
// bases, arrays and array lists): indexing with negative indices, slices with
// any step, slice assignment and deletion, concatenation and repetition into
// new Python lists, extension and the list methods.
//
// The kinds differ only in which delegates answer, so each describes its
// managed list by a table of delegate calls and passes it with the wrapper.
// A kind without growth (an array) leaves the growing and shrinking calls
// null; the operations that need them are then not offered by its type, and
// removal through subscription raises ValueError "elements removing not
// supported" once the index or slice has been converted.
//
// Indices, counts and steps cross to the managed side as signed 32-bit
// values. A Python index that does not fit raises IndexError and a count
// OverflowError before any managed call, so no value is ever cut to its low
// bits.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

struct VariantArg;

// The delegates of one list-like kind. Statuses are those of the managed
// list members: 0 done, 2 index out of range ("Pop" adds 1 for an empty
// list), anything else a failure whose managed exception is pending. Items
// handed out are new references.
struct PyAolOps {
    // Converts one element for the kind's delegates: fills `arg` and may hand
    // back in `*keep` a new reference to a temporary object that must outlive
    // the delegate call (a class passed for a `Type` element stands for a
    // `Type` object made for the call). 1, or 0 with the element type's
    // TypeError set. Null: the variant converter, which keeps nothing.
    int (*convert)(PyObject* value, VariantArg* arg, PyObject** keep);
    int32_t (*sq_length)(void* handle);
    int32_t (*sq_getitem)(void* handle, int32_t index, PyObject** item);
    PyObject* (*sq_getitem_nocheck)(void* handle, int32_t index);
    int32_t (*sq_setitem)(void* handle, int32_t index, const VariantArg* value);
    void (*sq_setitem_nocheck)(void* handle, int32_t index, const VariantArg* value);
    int32_t (*sq_contains)(void* handle, const VariantArg* value);
    int32_t (*count_of)(void* handle, const VariantArg* value);
    int32_t (*index_by)(void* handle, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                        const VariantArg* value);
    void (*reverse)(void* handle);
    void (*sort)(void* handle, int32_t reverse);
    // 1 when the managed side copied the whole source itself.
    int32_t (*mp_set_items)(void* handle, const VariantArg* source, int32_t start, int32_t count, int32_t step);
    // Growing and shrinking; null for a kind of fixed size.
    int32_t (*remove_at)(void* handle, int32_t index);
    void (*mp_remove_items)(void* handle, int32_t start, int32_t count, int32_t step);
    void (*add)(void* handle, const VariantArg* value);
    void (*insert)(void* handle, int32_t index, const VariantArg* value);
    int32_t (*remove)(void* handle, const VariantArg* value);
    int32_t (*pop)(void* handle, int32_t index_given, int32_t index, PyObject** item);
    void (*clear)(void* handle);
    int32_t (*sq_inplace_concat)(void* handle, const VariantArg* source);
    void (*sq_inplace_repeat)(void* handle, int32_t count);
    // Optional: told the number of items a sized source is about to add
    // before they are added one by one.
    void (*ensure_capacity)(void* handle, int32_t count);
    // Slice deletion names a contiguous run (step -1 after ordering) by its
    // lowest position, so that the managed side can remove it as one range,
    // and sends a step of 1 or -1 for a slice of one position or none.
    // Otherwise positions go highest first with the slice's own step.
    bool remove_runs_by_lowest;
    // pop(None) counts as a given argument (flag 1, index 0) instead of
    // standing for pop(); what the managed side removes is then its choice.
    bool pop_none_is_given;
};

// The reading and writing members of the array kinds' hosts, which name
// their slots alike; the array list adds its growth and shrinking.
template <class Members>
PyAolOps fn_aol_array_ops(const Members& host) noexcept {
    PyAolOps o{};
    o.sq_length = host.m_sq_length;
    o.sq_getitem = host.m_sq_item;
    o.sq_getitem_nocheck = host.m_sq_item_nocheck;
    o.sq_setitem = host.m_sq_ssitem;
    o.sq_setitem_nocheck = host.m_sq_ssitem_nocheck;
    o.sq_contains = host.m_sq_contains;
    o.count_of = host.m_count_of;
    o.index_by = host.m_index_by;
    o.reverse = host.m_reverse;
    o.sort = host.m_sort;
    o.mp_set_items = host.m_mp_subscript;
    return o;
}

// Fills places of a new result list with a wrapper's own items: item i goes to
// places i, i + n, ..., i + (copies - 1)·n, one reference each. 0, or -1 with
// an error set (the list is then released by the caller).
using PyAolFill = int (*)(const void* context, PyObject* self, PyObject* list, Py_ssize_t n, Py_ssize_t copies);

// ---- building blocks -------------------------------------------------------------

// Puts a fill's item i into places i, i + n, ..., i + (copies - 1)·n of the
// result list, taking over the caller's reference (released for no copies).
void fn_aol_place_item(PyObject* list, Py_ssize_t i, Py_ssize_t n, Py_ssize_t copies, PyObject* item) noexcept;

// The length through the kind's "SqLength": 0 with *n set, or -1.
int fn_aol_length(int32_t (*sq_length)(void*), PyObject* self, Py_ssize_t* n) noexcept;

// Fails the operation after a delegate reported failure: keeps the managed
// exception that is pending, or raises SystemError naming the member when
// nothing is pending. Returns -1.
int fn_aol_delegate_failed(const char* member) noexcept;

// x + other and x * k into new lists allocated once at their final size; the
// wrapper's own items come from `fill`.
PyObject* fn_aol_concat_with(PyObject* self, Py_ssize_t n, PyObject* other, PyAolFill fill,
                             const void* context) noexcept;
PyObject* fn_aol_repeat_with(PyObject* self, Py_ssize_t n, Py_ssize_t k, PyAolFill fill,
                             const void* context) noexcept;

// The wrapper handle of a managed source (a wrapper of any module) as the
// bulk delegates take it; false for anything else.
bool fn_aol_wrapper_source(PyObject* object, VariantArg* source) noexcept;

// ---- slots -----------------------------------------------------------------------

Py_ssize_t fn_aol_sq_length(const PyAolOps& ops, PyObject* self) noexcept;
PyObject* fn_aol_sq_item(const PyAolOps& ops, PyObject* self, Py_ssize_t index) noexcept;
int fn_aol_sq_ass_item(const PyAolOps& ops, PyObject* self, Py_ssize_t index, PyObject* value) noexcept;
int fn_aol_sq_contains(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept;
PyObject* fn_aol_sq_concat(const PyAolOps& ops, PyObject* self, PyObject* other) noexcept;
PyObject* fn_aol_sq_repeat(const PyAolOps& ops, PyObject* self, Py_ssize_t k) noexcept;
PyObject* fn_aol_sq_inplace_concat(const PyAolOps& ops, PyObject* self, PyObject* other) noexcept;
PyObject* fn_aol_sq_inplace_repeat(const PyAolOps& ops, PyObject* self, Py_ssize_t k) noexcept;
PyObject* fn_aol_mp_subscript(const PyAolOps& ops, PyObject* self, PyObject* key) noexcept;
int fn_aol_mp_ass_subscript(const PyAolOps& ops, PyObject* self, PyObject* key, PyObject* value) noexcept;

// ---- methods (the argument forms of the Python list methods) ----------------------

PyObject* fn_aol_append(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept;
PyObject* fn_aol_insert(const PyAolOps& ops, PyObject* self, PyObject* args) noexcept;
PyObject* fn_aol_extend(const PyAolOps& ops, PyObject* self, PyObject* iterable) noexcept;
PyObject* fn_aol_remove(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept;
PyObject* fn_aol_pop(const PyAolOps& ops, PyObject* self, PyObject* args) noexcept;
PyObject* fn_aol_clear(const PyAolOps& ops, PyObject* self) noexcept;
PyObject* fn_aol_index(const PyAolOps& ops, PyObject* self, PyObject* args) noexcept;
PyObject* fn_aol_count(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept;
PyObject* fn_aol_contains(const PyAolOps& ops, PyObject* self, PyObject* value) noexcept;
PyObject* fn_aol_sort(const PyAolOps& ops, PyObject* self, PyObject* args, PyObject* kwargs) noexcept;
PyObject* fn_aol_reverse(const PyAolOps& ops, PyObject* self) noexcept;
PyObject* fn_aol_copy(const PyAolOps& ops, PyObject* self) noexcept;

// The `length` attribute: the length as a Python int.
PyObject* fn_aol_get_length(const PyAolOps& ops, PyObject* self) noexcept;

}  // namespace tovrin
