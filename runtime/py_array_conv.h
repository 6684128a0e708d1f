// `_ArrayWrapper`: a managed array of fixed length as a Python sequence. Items
// can be read, replaced, searched, sorted and reversed, never inserted or
// removed; every sequence result is a new Python list.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_ArrayWrapper;

// Sequence and mapping slots and the `length` property.
Py_ssize_t wrpPye_bltp_array_sq_length(PyObject* self) noexcept;
PyObject* wrpPye_bltp_array_length(PyObject* self, void* closure) noexcept;
PyObject* wrpPye_bltp_array_sq_concat(PyObject* self, PyObject* other) noexcept;
PyObject* wrpPye_bltp_array_sq_repeat(PyObject* self, Py_ssize_t count) noexcept;
PyObject* wrpPye_bltp_array_sq_item(PyObject* self, Py_ssize_t index) noexcept;
int wrpPye_bltp_array_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept;
int wrpPye_bltp_array_sq_contains(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_array_mp_subscript(PyObject* self, PyObject* key) noexcept;
int wrpPye_bltp_array_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept;

// Parameter converter for managed arrays: None, an array wrapper (subtypes
// included), a class wrapper the managed side can assign to an array, a list
// (kind 2) or another sized sequence (kind 3). 1, or 0 with an error set.
int wrpPye_conv_py_to_clr_array(PyObject* object, VariantArg* arg) noexcept;

// Slot 10 of the Python-list table: a new `_ArrayWrapper` owning the handle,
// or null with an error (the handle then released).
PyObject* fn_clbk_olist_write_clr_array(void* handle) noexcept;

// True when the array kind cannot be used (its host or the enumerable host
// failed to bind), with the binding message copied into `message`.
bool wrpPye_is_not_valid_array(std::string& message) noexcept;

}  // namespace tovrin
