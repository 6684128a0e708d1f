// Single and Double between Python and the managed side.
#pragma once

#include <Python.h>

namespace tovrin {

// A float (or subclass), or an int (not bool) that fits signed or unsigned 64
// bits. Instantiated for float (Single) and double (Double).
template <class T>
int fn_conv_py_float_to_clr_float(PyObject* object, T* value) noexcept;
// What the converter refuses, by type alone (an overload group's probe asks it).
inline bool fn_refuses_float(PyObject* object) {
    return !PyFloat_Check(object) && !(PyLong_Check(object) && !PyBool_Check(object));
}

// Read-table callback: Python's float conversion (also through __float__ or
// __index__). 1, or 0 with the error pending and `value` unchanged.
int fn_read_py_double(PyObject* object, double* value) noexcept;

// Write-table callback.
PyObject* fn_write_py_double(double value) noexcept;

}  // namespace tovrin
