// `_StaticMethodDescrType`: a static method of a type that Python itself
// created. The method object is made once and given out on every read.
#pragma once

#include <Python.h>

namespace tovrin {

struct PyShStaticMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* m_owner;
    PyMethodDef* m_ml;      // not owned
    PyObject* m_method;     // the method object, without instance
};

PyTypeObject* PyShStaticMethodDescr_Type() noexcept;

PyObject* PyShDescr_NewStaticMethod(PyTypeObject* owner, PyMethodDef* ml) noexcept;

}  // namespace tovrin
