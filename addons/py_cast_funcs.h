// The cast functions of tovrin.kernova: cast, as_of, is_assignable,
// is_typeof_eq and type_of. They hold no conversion logic of their own; they
// drive the cast protocol that every wrapper type of every module carries and
// check the shape of what it returns.
#pragma once

#include <Python.h>

namespace tovrin {

// The module's function table, in the order the module presents it.
extern PyMethodDef kernova_methods[];

PyObject* fn_cast(PyObject* module, PyObject* args) noexcept;
PyObject* fn_as_of(PyObject* module, PyObject* args) noexcept;
PyObject* fn_is_assignable(PyObject* module, PyObject* args) noexcept;
PyObject* fn_is_typeof_eq(PyObject* module, PyObject* args) noexcept;
PyObject* fn_type_of(PyObject* module, PyObject* ptype) noexcept;

// Interns the cast method names and sets the module doc; 0, or -1 with the
// error set.
int PyShAddOn_Init(PyObject* module);

// Keeps the cast-result test (slot 1) of the table of "tovrin.sweepa._C_APIF".
void PyShAddOn_AcceptMaintCaps(void** table);

}  // namespace tovrin
