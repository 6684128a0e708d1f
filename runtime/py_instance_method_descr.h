// `_InstanceMethodDescrType`: an instance method added to a type after it was
// created (the enumeration classes that Python itself makes). Read through an
// instance it gives a bound method object; through the class an unbound one.
#pragma once

#include <Python.h>

namespace tovrin {

struct PyShInstanceMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* m_owner;
    PyMethodDef* m_ml;  // not owned
};

PyTypeObject* PyShInstanceMethodDescr_Type() noexcept;

PyObject* PyShDescr_NewInstanceMethod(PyTypeObject* owner, PyMethodDef* ml) noexcept;

}  // namespace tovrin
