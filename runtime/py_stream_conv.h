// `_StreamWrapper`: a managed stream as a Python file object of bytes, and the
// converter that passes a wrapped managed stream or a Python file object to a
// managed stream parameter.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "runtime/py_wrapper_convert.h"

namespace tovrin {

struct VariantArg;

// A wrapper record followed by the object's own closed flag: 0 when created,
// 1 after close() or __exit__, never cleared. The managed stream is not asked
// whether it is closed.
struct PyShStreamObject {
    PyClrObject clr;
    int32_t closed;
};

extern PyTypeObject wrpPye_tyds_StreamWrapper;

// True when the stream kind cannot be used, with its binding message copied.
bool wrpPye_is_not_valid_stream(std::string& message);

// "O&" converter of every managed stream parameter: None (kind 0, null), a
// wrapped managed stream (kind 0 and its handle), or a Python file object
// (kind 2, borrowed for the call). 1, or 0 with the error set.
int wrpPye_conv_py_to_clr_stream(PyObject* object, VariantArg* arg) noexcept;

// Reading helpers over a managed stream handle; new bytes objects or null
// with the error set. A negative size reads to the end; a negative limit (or
// the largest Py_ssize_t) reads a line of any length.
PyObject* fn_stream_read_bytes_impl(void* handle, Py_ssize_t size) noexcept;
PyObject* fn_stream_read_line_impl(void* handle, Py_ssize_t limit) noexcept;

}  // namespace tovrin
