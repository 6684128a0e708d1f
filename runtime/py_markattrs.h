// Type marks: attributes kept in a wrapper type's own dictionary that say what
// kind of wrapper it is and which managed interfaces it stands for.
//
// The tests read the type's own dictionary only, never through its bases: a
// mark describes the type it was set on.
#pragma once

#include <Python.h>

namespace tovrin {

// Set helpers: true, or false with the dictionary's error pending.
bool fn_set_obj_type_host_markattr(PyTypeObject* type) noexcept;   // "_tovrin_clr_host" = None
bool fn_set_stc_type_host_markattr(PyTypeObject* type) noexcept;   // "_tovrin_clr_host" = Ellipsis
bool fn_set_castable_type_markattr(PyTypeObject* type, PyObject* value) noexcept;
// A new set of exactly the `count` type objects that follow.
bool fn_set_any_ifcs_markattr(PyTypeObject* type, PyObject* name, int count, va_list types) noexcept;
bool fn_set_additional_ifcs_markattr(PyTypeObject* type, int count, ...) noexcept;
bool fn_set_implicit_ifcs_markattr(PyTypeObject* type, int count, ...) noexcept;
bool fn_set_external_ancestor_markattr(PyTypeObject* type, PyTypeObject* ancestor) noexcept;

// Test helpers: they never raise.
// Class wrappers: "_tovrin_clr_host" is None.
bool fn_is_refobj_has_host_markattr(PyObject* object) noexcept;
// None writes 0 (class), Ellipsis writes 1 (structure).
bool fn_is_instance_has_host_markattr(PyObject* object, int* kind) noexcept;
bool fn_contains_any_ifc_markattr(PyTypeObject* type, PyObject* name, PyTypeObject* ifc) noexcept;
bool fn_contains_additional_ifc_markattr(PyObject* object, PyTypeObject* ifc) noexcept;
bool fn_contains_implicit_ifc_markattr(PyTypeObject* type, PyTypeObject* ifc) noexcept;
bool fn_has_external_ancestor_markattr(PyObject* object, PyTypeObject* type) noexcept;

}  // namespace tovrin
