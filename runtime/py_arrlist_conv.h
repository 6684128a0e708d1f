// `_ArrListWrapper`: a managed growable array list with the full Python list
// vocabulary; every sequence result is a new Python list.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_ArrListWrapper;

// Sequence and mapping slots and the `length` property.
Py_ssize_t wrpPye_bltp_arrlist_sq_length(PyObject* self) noexcept;
PyObject* wrpPye_bltp_arrlist_length(PyObject* self, void* closure) noexcept;
PyObject* wrpPye_bltp_arrlist_sq_concat(PyObject* self, PyObject* other) noexcept;
PyObject* wrpPye_bltp_arrlist_sq_repeat(PyObject* self, Py_ssize_t count) noexcept;
PyObject* wrpPye_bltp_arrlist_sq_item(PyObject* self, Py_ssize_t index) noexcept;
int wrpPye_bltp_arrlist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept;
int wrpPye_bltp_arrlist_sq_contains(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_arrlist_sq_inplace_concat(PyObject* self, PyObject* other) noexcept;
PyObject* wrpPye_bltp_arrlist_sq_inplace_repeat(PyObject* self, Py_ssize_t count) noexcept;
PyObject* wrpPye_bltp_arrlist_mp_subscript(PyObject* self, PyObject* key) noexcept;
int wrpPye_bltp_arrlist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept;

// Parameter converter for managed array lists (see wrpPye_conv_py_to_clr_array).
int wrpPye_conv_py_to_clr_arrlist(PyObject* object, VariantArg* arg) noexcept;

// Slot 9 of the Python-list table: a new `_ArrListWrapper` owning the handle,
// or null with an error (the handle then released).
PyObject* fn_clbk_olist_write_clr_arrlist(void* handle) noexcept;

bool wrpPye_is_not_valid_arrlist(std::string& message) noexcept;

}  // namespace tovrin
