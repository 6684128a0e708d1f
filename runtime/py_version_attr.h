// `_ModuleVersionType`: the four-part versions of `VERSION` and
// `_BACKWARD_COMPATIBILITY_THRESHOLD`.
//
// Every module has its own copy of the type with the same object layout, which
// is what lets one module read the version objects of another.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

struct PyShVersionObject {
    PyObject_HEAD
    int32_t major;
    int32_t minor;
    int32_t patch;
    int32_t sub;
    PyObject* view;
};

struct RefVersion {
    int32_t major, minor, patch, sub;
};

// The module's own type ("<package>._ModuleVersionType"); not readied here.
PyTypeObject* PyShVersionAttr_Type();

PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub, const char* text);

// -1 when `referenced` is lower than the version, 1 when higher, 0 when equal.
int PyShVersionAttr_Compare(const RefVersion* referenced, PyObject* version);

PyObject* PyShVersionAttr_GetView(PyObject* version);  // borrowed

// Adds a version object under the (interned) attribute name; the object is
// released on failure. 0, or -1 with the error set.
int PyShModule_AddVersionAttr(PyObject* module, PyObject* name, const RefVersion& version, const char* text);

// The last steps of every module's start-up: `_ModuleVersionType` (-1004),
// `VERSION` (-1001) and `_BACKWARD_COMPATIBILITY_THRESHOLD` 22.6.0.0 (-1019).
// 0, or -1 with the start-up report of `module_name` raised.
int PyShModule_AddVersionAttrs(PyObject* module, const char* module_name, const RefVersion& version,
                               const char* version_text);

// Whether `object` has the version layout: an instance of this module's type or
// of another module's `_ModuleVersionType`.
bool PyShVersionAttr_Check(PyObject* object);

}  // namespace tovrin
