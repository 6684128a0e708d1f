// Strings between Python and the managed side.
//
// Python strings go out as views of their own compact storage (no transcoding);
// managed strings come back as UTF-16 code units.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

namespace tovrin {

// A view of a Python string's storage, valid while the string lives. length -1
// stands for None; callers start from that state so that an optional string
// argument that was not given reaches the managed side as None.
struct PyStringArg {
    int32_t length = -1;
    int32_t width = 0;  // bytes per code point: 1, 2 or 4
    const void* data = nullptr;
};

// Argument converter: None, or a str (or subclass). 1, or 0 with TypeError set.
int fn_conv_py_string_to_clr_string(PyObject* object, PyStringArg* arg) noexcept;
// What the converter refuses, by type alone (an overload group's probe asks it).
inline bool fn_refuses_string(PyObject* object) { return object != Py_None && !PyUnicode_Check(object); }

// Describes a `str` (no None, no type test); 1, or 0 with TypeError set.
int fn_conv_py_string_to_clr_string_value(PyObject* object, PyStringArg* arg) noexcept;

// Read-table callback; the managed side calls it only for objects known to be str.
int fn_read_py_string(PyObject* object, PyStringArg* arg) noexcept;

// Callbacks handed to the managed side at start-up.
std::u16string* fn_create_u16_buffer(const char16_t* units, int32_t count) noexcept;
PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count) noexcept;
PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count) noexcept;

}  // namespace tovrin
