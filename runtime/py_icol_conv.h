// `_IColWrapper`: a managed counted collection as a Python sequence with a
// length, membership, + and * (into new Python lists) and iteration. Its
// functions also serve `_RoColBaseWrapper`, and its length those of the list
// and collection-base wrappers.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_IColWrapper;

// Sequence slots (the length serves the mapping length as well).
Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self) noexcept;
PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other) noexcept;
PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count) noexcept;
int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value) noexcept;
// The read-only property `length`.
PyObject* wrpPye_bltp_icol_length(PyObject* self, void* closure) noexcept;

// Methods: count(x), copy(), contains(x).
PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value) noexcept;
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject* unused) noexcept;
PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value) noexcept;

// The collection entries of a type's method table, in their fixed order.
#define TOVRIN_ICOL_SEQUENCE_METHODS                                                         \
    {"count", ::tovrin::wrpPye_bltp_icol_count, METH_O, nullptr},                            \
        {"copy", ::tovrin::wrpPye_bltp_icol_copy, METH_NOARGS, nullptr},                     \
        {"contains", ::tovrin::wrpPye_bltp_icol_contains, METH_O, nullptr}

// The slot tables and the `length` property, for the types that take the
// collection behaviour as a whole.
extern PySequenceMethods wrpPye_icol_as_sequence;
extern PyMappingMethods wrpPye_icol_as_mapping;
extern PyGetSetDef wrpPye_icol_getset[];

// "O&" converter for managed collection parameters: 1 with the record
// filled, or 0 with a Python error.
int wrpPye_conv_py_to_clr_icollection(PyObject* object, VariantArg* arg) noexcept;

}  // namespace tovrin
