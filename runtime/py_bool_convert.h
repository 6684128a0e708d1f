// Booleans between Python and the managed side (one byte, 0 or 1).
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// Only `bool` itself: an int is refused, so overloads on Int32 and Boolean stay apart.
int fn_conv_py_bool_to_clr_bool(PyObject* object, bool* value) noexcept;
// What the converter refuses, by type alone (an overload group's probe asks it).
inline bool fn_refuses_bool(PyObject* object) { return !PyBool_Check(object); }

// Read-table callback: the truth value. The managed side calls it for bool
// objects only; should a truth test fail, 0 comes back with the error pending.
uint8_t fn_read_py_bool(PyObject* object) noexcept;

// Write-table callback: only the low byte counts, whatever the caller left above it.
PyObject* fn_write_py_bool(int32_t value) noexcept;

}  // namespace tovrin
