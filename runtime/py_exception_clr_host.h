// The error bridge: managed exceptions become Python errors, and Python errors
// raised inside callbacks reach the managed side as text.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_str_convert.h"

namespace tovrin {

// Takes over both (new) references; either may be null.
void on_clr_exception(PyObject* type_name, PyObject* message) noexcept;

// Takes the pending Python error off the interpreter and hands its formatted
// text to the managed side: 0 with both outputs filled, -1 with neither. No
// error is pending when it returns.
int32_t fn_catch_and_clear_py_error(PyObject** text_holder, PyStringArg* view) noexcept;

}  // namespace tovrin
