// Byte arrays between Python and the managed side, and the buffer callbacks
// through which the managed side reads Python buffers in place.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_bytes_arg_builder.h"

namespace tovrin {

// Argument converter: None or any buffer exporter, viewed through the builder.
int fn_conv_py_bytes_to_clr_bytes(PyObject* object, PyBytesArgBuilder* builder) noexcept;
int fn_conv_py_bytes_to_clr_bytes_value(PyObject* object, Py_buffer* view, PyBytesArg* arg) noexcept;

// Acquires a simple read-only view into `view`. On failure the flag may
// already be set: the view must then still be released.
int fn_read_py_buffer(PyObject* object, Py_buffer* view, PyBytesArg* arg) noexcept;

// Callback handed to the managed side: a new bytearray with a copy of the bytes.
PyObject* fn_conv_clr_bytes_to_py_bytes(const uint8_t* bytes, int32_t count) noexcept;

// Buffer-table callbacks.
int32_t fn_get_sizeof_py_byffer() noexcept;
void fn_create_py_byffer(Py_buffer* view) noexcept;
int fn_read_py_buffer_view(PyObject* object, Py_buffer* view, PyBytesArg* arg) noexcept;
void fn_release_py_buffer(Py_buffer* view) noexcept;

}  // namespace tovrin
