// Decimals between Python and the managed 16-byte decimal.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/decimal_arg_out_builder.h"

namespace tovrin {

// Decimal parameter: a decimal.DecimalTuple, a decimal.Decimal, an int (not
// bool) or a float, tested in that order. 1, or 0 with the error set.
int fn_conv_py_decimal_to_clr_decimal(PyObject* object, DecimalRecord* record) noexcept;

// The steps behind it, each usable alone.
int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, DecimalRecord* record) noexcept;
int fn_conv_py_decimal_obj_to_clr_decimal(PyObject* decimal, DecimalRecord* record) noexcept;
int fn_conv_py_long_to_clr_decimal(PyObject* integer, DecimalRecord* record) noexcept;
// A float crosses as the double marker record; the managed side makes the decimal.
int fn_conv_py_float_to_clr_decimal(PyObject* number, DecimalRecord* record) noexcept;

// digits[from:to] as one decimal number, `digits` being a tuple or list (as
// PySequence_Fast gives it); -1 with ValueError set when an item
// is not a digit. At most 9 digits are asked for at a time.
int64_t get_mantissa_group(PyObject* digits, Py_ssize_t from, Py_ssize_t to) noexcept;

// A new decimal.Decimal, keeping the sign of zero and trailing zeros. Consumes
// the record's mantissa.
PyObject* fn_conv_clr_decimal_to_py_decimal(DecimalRecord* record) noexcept;

// Read-table callbacks: 1, or 0 with the error set.
int32_t fn_read_py_decimal(PyObject* object, DecimalRecord* record) noexcept;
int32_t fn_read_py_decimal_tuple(PyObject* tuple, DecimalRecord* record) noexcept;

// Write-table callback.
PyObject* fn_write_py_decimal(DecimalRecord* record) noexcept;

}  // namespace tovrin
