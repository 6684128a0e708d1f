// `_FieldDescrType`: a static field of a wrapper type. Its getter asks the
// managed side on every read, through the class and through instances alike:
// a static field's value is the managed side's and is never cached.
#pragma once

#include <Python.h>

namespace tovrin {

struct PyShFieldDescrObject {
    PyObject_HEAD
    PyTypeObject* m_owner;
    PyGetSetDef* m_getset;  // static, not owned
};

PyTypeObject* PyShFieldDescr_Type() noexcept;

PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* getset) noexcept;

}  // namespace tovrin
