// `_MethodObjectType`: what reading a method descriptor gives; calling it calls
// the member's native function with the convention its definition's flags name.
#pragma once

#include <Python.h>

namespace tovrin {

struct PyShCMethodObject;
using PyShCMethodCall = PyObject* (*)(PyShCMethodObject* method, PyObject* args, PyObject* kwargs);

struct PyShCMethodObject {
    PyObject_HEAD
    PyMethodDef* m_ml;          // not owned
    PyObject* m_self;           // the bound instance, or null
    PyObject* m_weakreflist;
    PyTypeObject* m_owner;
    PyShCMethodCall m_call;     // chosen once, at creation
};

PyTypeObject* PyShCMethod_Type() noexcept;

// A method object over `ml`, bound to `instance` when one is given. New
// reference, or null with an error.
PyObject* PyShCMethod_New(PyTypeObject* owner, PyMethodDef* ml, PyObject* instance) noexcept;

}  // namespace tovrin
