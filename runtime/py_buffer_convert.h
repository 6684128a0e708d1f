// Managed byte arrays coming back to Python.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// Callback handed to the managed side: a new bytearray with a copy of the bytes.
PyObject* fn_conv_clr_bytes_to_py_bytes(const uint8_t* bytes, int32_t count) noexcept;

}  // namespace tovrin
