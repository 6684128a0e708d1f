// Helpers for the static type objects of the runtime.
#pragma once

#include <Python.h>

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

}  // namespace tovrin
