// `get_type()` of every wrapper object: the object's managed run-time type as
// a `Type` object of the reflection module.
#pragma once

#include <Python.h>

namespace tovrin {

// The reflection module's `Type` result builder (slot 1 of its capsule
// "tovrin.mirrox._C_APIT_Type"): a new `Type` object owning the handle, None
// for a null handle, or null with an error (the handle then released). Filled
// by the module's start-up when it imports the capsule (the reflection module
// sets its own function); null until then.
extern PyObject* (*wrpPyl_convcaps_clr_to_py_C08ECFAB_Type)(void* handle);

// Method `get_type` (no arguments) of class and structure wrappers.
PyObject* wrapClrObject_get_type(PyObject* self, PyObject* unused) noexcept;
PyObject* wrapClrStruct_get_type(PyObject* self, PyObject* unused) noexcept;

}  // namespace tovrin
