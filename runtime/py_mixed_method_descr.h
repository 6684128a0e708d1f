// `_MixMethodDescrType`: a member that is static when read through the class
// and bound when read through an instance (two definitions of one name).
#pragma once

#include <Python.h>

namespace tovrin {

struct PyShMixMethodDescrObject {
    PyObject_HEAD
    PyTypeObject* m_owner;
    PyObject* m_static_method;  // made from the static definition, without instance
    PyMethodDef* m_instance_ml; // not owned
};

PyTypeObject* PyShMixMethodDescr_Type() noexcept;

PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* static_ml, PyMethodDef* instance_ml) noexcept;

}  // namespace tovrin
