// Helpers for the static type objects of the runtime.
#pragma once

#include <Python.h>

#include <string>

#include "runtime/py_module_config.h"

namespace tovrin {

// A zeroed static type object with its header filled, ready for its slots.
inline PyTypeObject new_static_type(const char* name, Py_ssize_t basic_size) {
    PyTypeObject type{};
    reinterpret_cast<PyObject*>(&type)->ob_refcnt = 1;
    type.tp_name = name;
    type.tp_basicsize = basic_size;
    type.tp_flags = Py_TPFLAGS_DEFAULT;
    return type;
}

// "<package>.<name>" for a runtime type that every module names under itself.
// Kept for the process: the type can be printed while the interpreter shuts
// down, after static destructors ran.
inline const char* module_type_name(const char* name) {
    auto* full = new std::string(tovrin_module_config.package_name);
    *full += '.';
    *full += name;
    return full->c_str();
}

// Readies a runtime type on first use; 0, or -1 with the error set.
inline int ensure_type_ready(PyTypeObject* type) {
    if (PyType_HasFeature(type, Py_TPFLAGS_READY)) return 0;
    return PyType_Ready(type);
}

// ---- what the descriptor types share ------------------------------------

// The owner-class argument of a descriptor read: a read through an instance
// that passes no class stands for the instance's type.
inline bool descr_check_owner_arg(const char* name, PyObject* instance, PyObject* owner_arg) {
    if (owner_arg == nullptr && instance != nullptr) owner_arg = reinterpret_cast<PyObject*>(Py_TYPE(instance));
    if (owner_arg != nullptr && PyType_Check(owner_arg)) return true;
    PyErr_Format(PyExc_TypeError, "descriptor '%s' needs a type, not '%s', as arg 2", name,
                 owner_arg != nullptr ? Py_TYPE(owner_arg)->tp_name : "NoneType");
    return false;
}

// The instance a method is bound to must be of the owner type.
inline bool descr_check_instance(const char* name, PyTypeObject* owner, PyObject* instance) {
    if (PyObject_TypeCheck(instance, owner)) return true;
    PyErr_Format(PyExc_TypeError, "descriptor '%s' for '%.100s' objects doesn't apply to a '%.100s' object", name,
                 owner->tp_name, Py_TYPE(instance)->tp_name);
    return false;
}

// `__doc__` of a descriptor or method object: the definition's text, or None.
inline PyObject* descr_doc(const char* doc) {
    if (doc == nullptr || *doc == '\0') Py_RETURN_NONE;
    return PyUnicode_FromString(doc);
}

}  // namespace tovrin
