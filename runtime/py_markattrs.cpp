#include "runtime/py_markattrs.h"

#include <cstdarg>

#include "runtime/py_import_once.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_ref.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

namespace {

// Marks are set by the module builders after PyType_Ready, so the dictionary
// exists; the version tag is dropped because the type's attributes changed.
TOVRIN_IMPORT_ONCE
bool set_mark(PyTypeObject* type, PyObject* name, PyObject* value) {
    if (type->tp_dict == nullptr) {
        PyErr_Format(PyExc_SystemError, "type '%.100s' is not ready", type->tp_name);
        return false;
    }
    if (PyDict_SetItem(type->tp_dict, name, value) < 0) return false;
    PyType_Modified(type);
    return true;
}

// The mark in the type's own dictionary (borrowed), or null; never raises and
// leaves a pending error as it was.
PyObject* own_mark(PyTypeObject* type, PyObject* name) {
    if (type->tp_dict == nullptr || !PyDict_Check(type->tp_dict)) return nullptr;
    PyErrorState held;
    PyErr_Fetch(&held.type, &held.value, &held.traceback);
    PyObject* value = PyDict_GetItemWithError(type->tp_dict, name);
    PyErr_Clear();
    held.restore();
    return value;
}

// The host mark of a type that can be a wrapper type; null for anything else,
// so that a class copying the mark is no wrapper.
PyObject* host_mark(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    if (!fn_is_clr_wrapper_layout(type)) return nullptr;
    return own_mark(type, PyWrpIdMarkattr_TovrinClrHost);
}

}  // namespace

TOVRIN_IMPORT_ONCE
bool fn_set_obj_type_host_markattr(PyTypeObject* type) noexcept {
    return set_mark(type, PyWrpIdMarkattr_TovrinClrHost, Py_None);
}

TOVRIN_IMPORT_ONCE
bool fn_set_stc_type_host_markattr(PyTypeObject* type) noexcept {
    return set_mark(type, PyWrpIdMarkattr_TovrinClrHost, Py_Ellipsis);
}

TOVRIN_IMPORT_ONCE
bool fn_set_castable_type_markattr(PyTypeObject* type, PyObject* value) noexcept {
    return set_mark(type, PyWrpIdMarkattr_TovrinClrCastableObj, value);
}

TOVRIN_IMPORT_ONCE
bool fn_set_any_ifcs_markattr(PyTypeObject* type, PyObject* name, int count, va_list types) noexcept {
    PyRef set(PySet_New(nullptr));
    if (!set) return false;
    for (int i = 0; i < count; ++i) {
        PyObject* ifc = reinterpret_cast<PyObject*>(va_arg(types, PyTypeObject*));
        if (PySet_Add(set.get(), ifc) < 0) return false;
    }
    return set_mark(type, name, set.get());
}

TOVRIN_IMPORT_ONCE
bool fn_set_additional_ifcs_markattr(PyTypeObject* type, int count, ...) noexcept {
    va_list types;
    va_start(types, count);
    bool ok = fn_set_any_ifcs_markattr(type, PyWrpIdMarkattr_AdditionalInterfaces, count, types);
    va_end(types);
    return ok;
}

TOVRIN_IMPORT_ONCE
bool fn_set_implicit_ifcs_markattr(PyTypeObject* type, int count, ...) noexcept {
    va_list types;
    va_start(types, count);
    bool ok = fn_set_any_ifcs_markattr(type, PyWrpIdMarkattr_ImplicitInterfaces, count, types);
    va_end(types);
    return ok;
}

bool fn_set_external_ancestor_markattr(PyTypeObject* type, PyTypeObject* ancestor) noexcept {
    return set_mark(type, PyWrpIdMarkattr_ExternalAncestor, reinterpret_cast<PyObject*>(ancestor));
}

bool fn_is_refobj_has_host_markattr(PyObject* object) noexcept { return host_mark(object) == Py_None; }

bool fn_is_instance_has_host_markattr(PyObject* object, int* kind) noexcept {
    PyObject* mark = host_mark(object);
    if (mark == Py_None) {
        *kind = 0;
        return true;
    }
    if (mark == Py_Ellipsis) {
        *kind = 1;
        return true;
    }
    return false;
}

bool fn_contains_any_ifc_markattr(PyTypeObject* type, PyObject* name, PyTypeObject* ifc) noexcept {
    PyObject* set = own_mark(type, name);
    if (set == nullptr || !PySet_Check(set)) return false;
    // A membership test can run Python code (the hash of a foreign member); a
    // failure counts as "not listed".
    PyErrorState held;
    PyErr_Fetch(&held.type, &held.value, &held.traceback);
    int found = PySet_Contains(set, reinterpret_cast<PyObject*>(ifc));
    PyErr_Clear();
    held.restore();
    return found == 1;
}

// An interface parameter takes the handle of an object whose type lists the
// interface, so a class that copies the mark must not pass.
bool fn_contains_additional_ifc_markattr(PyObject* object, PyTypeObject* ifc) noexcept {
    if (!fn_is_clr_wrapper_layout(Py_TYPE(object))) return false;
    return fn_contains_any_ifc_markattr(Py_TYPE(object), PyWrpIdMarkattr_AdditionalInterfaces, ifc);
}

bool fn_contains_implicit_ifc_markattr(PyTypeObject* type, PyTypeObject* ifc) noexcept {
    return fn_contains_any_ifc_markattr(type, PyWrpIdMarkattr_ImplicitInterfaces, ifc);
}

bool fn_has_external_ancestor_markattr(PyObject* object, PyTypeObject* type) noexcept {
    return own_mark(Py_TYPE(object), PyWrpIdMarkattr_ExternalAncestor) == reinterpret_cast<PyObject*>(type);
}

}  // namespace tovrin
