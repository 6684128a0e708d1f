// Raising an exception on top of a pending one, so the pending one shows as its
// direct cause.
#pragma once

#include <Python.h>

namespace tovrin {

// Precondition: an error is pending. Raises `exc_class(format % ...)` with the
// pending error as both __cause__ and __context__. Returns null for chaining.
PyObject* PyShlErr_ChainFormat(PyObject* exc_class, const char* format, ...);
PyObject* PyShlErr_ChainFormatV(PyObject* exc_class, const char* format, va_list args);

// Raises `exc_class(message)`, chained when an error is pending.
PyObject* PyShlErr_ChainOrFormat(PyObject* exc_class, const char* message);

}  // namespace tovrin
