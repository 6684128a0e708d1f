// Start-up services: dependency imports with the version check, type imports
// and adding readied types to a module.
#pragma once

#include <Python.h>

#include "runtime/py_version_attr.h"

namespace tovrin {

// Imports `dependency` and accepts it when
// _BACKWARD_COMPATIBILITY_THRESHOLD <= referenced <= VERSION.
// New reference, or null with ImportError set.
PyObject* PyShImport_ImportRefModule(const char* importer, const char* dependency, const RefVersion* referenced);

// New reference to `module.attribute`, or null with ImportError set.
PyObject* PyShImport_ImportType(const char* module, PyObject* attribute);

// Readies `type` and adds it as `attribute_name`; 0, or -1 with ImportError set.
int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* attribute_name);

}  // namespace tovrin
