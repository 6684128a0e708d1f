// Start-up steps that several probe modules take the same way as a real module.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_ref.h"

namespace tovrin {

using PyCastOpResultNew = PyObject* (*)(int32_t success, PyObject* item);

// Takes slot 0 of "tovrin.sweepa._C_APIF" (the cast-result constructor) into
// `slot`: 0, or -1 with the import error pending.
inline int probe_import_cast_results(PyCastOpResultNew& slot) {
    // The capsule import walks attributes from "tovrin": the sub-module must be
    // imported first.
    PyRef sweepa(PyImport_ImportModule("tovrin.sweepa"));
    if (!sweepa) return -1;
    auto* table = static_cast<void**>(PyCapsule_Import("tovrin.sweepa._C_APIF", 0));
    if (table == nullptr) return -1;
    slot = reinterpret_cast<PyCastOpResultNew>(table[0]);
    return 0;
}

// Adds a ready type to `module` under `name`; the module holds the only new
// reference, and none is left behind on failure.
inline int probe_add_type(PyObject* module, const char* name, PyTypeObject* type) {
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace tovrin
