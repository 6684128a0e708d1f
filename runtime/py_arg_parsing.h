// Positional arguments of the hand-written methods that take an optional
// index or size (pop, read, readline, readlines, truncate).
#pragma once

#include <Python.h>

namespace tovrin {

// False when given lies within [minimum, maximum]; otherwise raises TypeError
// in the interpreter's own wording and returns true. A null name reads as
// "function".
bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, int minimum, int maximum) noexcept;

// An object with an index conversion as Py_ssize_t (OverflowError when it does
// not fit); anything else is a TypeError. 1, or 0 with an error set.
int fn_conv_py_obj_to_ssize_t(PyObject* object, Py_ssize_t* out) noexcept;

// Item 0 of the argument tuple: None keeps the caller's preset default.
// 1, or 0 with an error set.
int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out) noexcept;

}  // namespace tovrin
