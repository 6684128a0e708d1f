// Chars between Python and the managed side (one UTF-16 code unit).
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// The UTF-16 form of a str, byte-order mark first, both in native
// (little-endian) order: a new bytes object, or null with the error a Char
// conversion reports (a TypeError for anything but a str).
PyObject* fn_conv_py_string_to_utf16_bytes(PyObject* object) noexcept;

// A str of exactly one UTF-16 code unit (a character up to U+FFFF).
int fn_conv_py_string_to_clr_char(PyObject* object, uint16_t* unit) noexcept;

// A one-character str; a lone surrogate fails as the str builder does.
PyObject* fn_conv_clr_char_to_py_string(uint16_t unit) noexcept;

// Write-table callback.
PyObject* fn_write_py_char(uint16_t unit) noexcept;

}  // namespace tovrin
