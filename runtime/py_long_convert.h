// Integers of every managed width between Python and the managed side.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// Argument converters: an int (not bool), a float (truncated toward zero), a
// decimal.DecimalTuple or a decimal.Decimal. 1, or 0 with the error set.
int fn_conv_py_long_to_clr_int8(PyObject* object, int8_t* value) noexcept;
int fn_conv_py_ulong_to_clr_uint8(PyObject* object, uint8_t* value) noexcept;
int fn_conv_py_long_to_clr_int16(PyObject* object, int16_t* value) noexcept;
int fn_conv_py_ulong_to_clr_uint16(PyObject* object, uint16_t* value) noexcept;
int fn_conv_py_long_to_clr_int32(PyObject* object, int32_t* value) noexcept;
int fn_conv_py_ulong_to_clr_uint32(PyObject* object, uint32_t* value) noexcept;
int fn_conv_py_long_to_clr_int64(PyObject* object, int64_t* value) noexcept;
int fn_conv_py_ulong_to_clr_uint64(PyObject* object, uint64_t* value) noexcept;
// Part of what they refuse, by type alone (an overload group's probe asks
// it): None, booleans and exact strings, before any decimal type is asked.
inline bool fn_refuses_integer(PyObject* object) {
    return object == Py_None || PyBool_Check(object) || PyUnicode_CheckExact(object);
}

// A decimal.DecimalTuple, truncated toward zero, refused when out of range.
// Instantiated for the eight integer types above.
template <class T>
int fn_conv_py_decimal_tuple_to_clr_int(PyObject* object, T* value) noexcept;

// False for an integer exponent; otherwise raises and returns true: an
// infinity and a NaN are OverflowError (a decimal NaN is "value is not a
// number" as an OverflowError, unlike a float NaN for an integer, which is
// ValueError), an unknown exponent TypeError.
bool is_non_convertable_py_decimal(PyObject* exponent, const char* managed_type_name) noexcept;

// Read-table callback for an int whose managed type the managed side does not
// know: 1 Int32, 2 Int64, 3 UInt64 (the bits stored in `value`), or 0 with
// TypeError set.
int32_t fn_read_py_vers_long(PyObject* object, int64_t* value) noexcept;

// Write-table callbacks: a new int of the exact value.
PyObject* fn_write_py_long(int32_t value) noexcept;
PyObject* fn_write_py_ulong(uint32_t value) noexcept;
PyObject* fn_write_py_longlong(int64_t value) noexcept;
PyObject* fn_write_py_ulonglong(uint64_t value) noexcept;

}  // namespace tovrin
