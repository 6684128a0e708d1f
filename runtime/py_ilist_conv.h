// `_IListWrapper`: a managed indexable list with the full vocabulary of a
// Python list. Results that are sequences (slices, +, *, copy()) are new
// Python lists; in-place operations change the managed list. Its functions
// also serve `_ColBaseWrapper`, with the collection-base object's handle.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct PyAolOps;
struct VariantArg;

extern PyTypeObject wrpPye_tyds_IListWrapper;

// The delegates of the list and collection hosts as the shared list
// protocols take them. Only for wrappers that exist: their creation checked
// that both hosts are bound.
const PyAolOps& wrpPye_ilist_ops() noexcept;

// Sequence slots (length: wrpPye_bltp_icol_sq_length).
PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other) noexcept;
PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count) noexcept;
PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index) noexcept;
int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept;
int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other) noexcept;
PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count) noexcept;
// Mapping slots: x[k], x[k] = v and del x[k] for indices and slices.
PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key) noexcept;
int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept;

// Methods.
PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args) noexcept;
PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* iterable) noexcept;
PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args) noexcept;
PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject* unused) noexcept;
PyObject* wrpPye_bltp_ilist_index(PyObject* self, PyObject* args) noexcept;
PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept;
PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject* unused) noexcept;
PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject* unused) noexcept;

// The list entries of a type's method table, in their fixed order.
#define TOVRIN_ILIST_SEQUENCE_METHODS                                                                          \
    {"append", ::tovrin::wrpPye_bltp_ilist_append, METH_O, nullptr},                                           \
        {"insert", ::tovrin::wrpPye_bltp_ilist_insert, METH_VARARGS, nullptr},                                 \
        {"extend", ::tovrin::wrpPye_bltp_ilist_extend, METH_O, nullptr},                                       \
        {"remove", ::tovrin::wrpPye_bltp_ilist_remove, METH_O, nullptr},                                       \
        {"pop", ::tovrin::wrpPye_bltp_ilist_pop, METH_VARARGS, nullptr},                                       \
        {"clear", ::tovrin::wrpPye_bltp_ilist_clear, METH_NOARGS, nullptr},                                    \
        {"index", ::tovrin::wrpPye_bltp_ilist_index, METH_VARARGS, nullptr},                                   \
        {"count", ::tovrin::wrpPye_bltp_ilist_count, METH_O, nullptr},                                         \
        {"contains", ::tovrin::wrpPye_bltp_ilist_contains, METH_O, nullptr},                                   \
        {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(::tovrin::wrpPye_bltp_ilist_sort)), \
         METH_VARARGS | METH_KEYWORDS, nullptr},                                                               \
        {"reverse", ::tovrin::wrpPye_bltp_ilist_reverse, METH_NOARGS, nullptr},                                \
        {"copy", ::tovrin::wrpPye_bltp_ilist_copy, METH_NOARGS, nullptr}

// The slot tables, for the types that take the list behaviour as a whole
// (the `length` property is wrpPye_icol_getset).
extern PySequenceMethods wrpPye_ilist_as_sequence;
extern PyMappingMethods wrpPye_ilist_as_mapping;

// "O&" converter for managed list parameters: 1 with the record filled, or 0
// with a Python error.
int wrpPye_conv_py_to_clr_ilist(PyObject* object, VariantArg* arg) noexcept;

// Slot 8 of the Python-list table: a new `_IListWrapper` owning the handle,
// or null with the error set (the handle is then already released).
PyObject* fn_clbk_olist_write_clr_ilist(void* handle) noexcept;

}  // namespace tovrin
