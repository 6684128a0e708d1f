/*
 * Converts Python numbers to the managed integer types, raising a Python error instead of wrapping
 * when a value does not fit. The per-type entry points all go through convert_integer, which sends
 * ints to a range check, floats to truncation, and Decimal objects, by way of their tuple form, to
 * digit-by-digit accumulation. Converters return 1 with the value stored, or 0 with an error set.
 * Apart from these, fn_read_py_vers_long reports which width an int needs, and the fn_write
 * functions build Python ints.
 */
#include "runtime/py_long_convert.h"

#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>

#include "runtime/py_intern_id.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"

namespace tovrin {

namespace {

// Declared without a body, so using a converter with a type not listed below fails to compile.
template <class T>
struct ManagedInt;
template <> struct ManagedInt<int8_t> { static constexpr const char* name = "SByte"; };
template <> struct ManagedInt<uint8_t> { static constexpr const char* name = "Byte"; };
template <> struct ManagedInt<int16_t> { static constexpr const char* name = "Int16"; };
template <> struct ManagedInt<uint16_t> { static constexpr const char* name = "UInt16"; };
template <> struct ManagedInt<int32_t> { static constexpr const char* name = "Int32"; };
template <> struct ManagedInt<uint32_t> { static constexpr const char* name = "UInt32"; };
template <> struct ManagedInt<int64_t> { static constexpr const char* name = "Int64"; };
template <> struct ManagedInt<uint64_t> { static constexpr const char* name = "UInt64"; };

// Returns 0, the converters' failure result, so that a caller can report and leave in one
// statement.
template <class T>
int too_small(const char* what = "value") {
    PyErr_Format(PyExc_OverflowError, "%s too small to convert to '%s'", what, ManagedInt<T>::name);
    return 0;
}

template <class T>
int too_big(const char* what = "value") {
    PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", what, ManagedInt<T>::name);
    return 0;
}

// Signed types read the int as signed 64-bit, unsigned ones as unsigned 64-bit
// (a negative int then fails with Python's own OverflowError); the 64-bit
// types leave the range to Python's conversion.
template <class T>
int convert_int(PyObject* object, T* value) {
    if constexpr (std::is_signed<T>::value) {
        long long read = PyLong_AsLongLong(object);
        // -1 is both a valid value and the error marker; only the pending error tells them apart.
        if (read == -1 && PyErr_Occurred()) return 0;
        if (read < static_cast<long long>(std::numeric_limits<T>::min())) return too_small<T>();
        // For int8_t, 200 is read without trouble as 64 bits and refused here, as it is above 127.
        if (read > static_cast<long long>(std::numeric_limits<T>::max())) return too_big<T>();
        *value = static_cast<T>(read);
    } else {
        unsigned long long read = PyLong_AsUnsignedLongLong(object);
        if (read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return 0;
        if (read > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return too_big<T>();
        *value = static_cast<T>(read);
    }
    return 1;
}

// Truncation toward zero. A value that does not fit the managed type (the
// infinities included) is refused rather than wrapped into meaningless low
// bits, and NaN has no integer value at all.
template <class T>
int convert_float(double number, T* value) {
    // Has to come first: every comparison with NaN is false, so it would pass both range tests and
    // reach a cast that is undefined for it.
    if (std::isnan(number)) {
        PyErr_Format(PyExc_ValueError, "cannot convert float NaN to '%s'", ManagedInt<T>::name);
        return 0;
    }
    // Truncating before the range tests lets values just outside a limit through: for int8_t,
    // 127.9 gives 127 and -128.5 gives -128, and for uint8_t -0.5 gives 0.
    double truncated = std::trunc(number);
    // Both limits are powers of two (or zero), so they are exact as doubles.
    const double lower = static_cast<double>(std::numeric_limits<T>::min());
    // For int8_t this is 2^7 = 128. The bound is exclusive because the largest 64-bit values have
    // no exact double: INT64_MAX would round up to 2^63, which does not fit.
    const double upper_exclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (truncated < lower) return too_small<T>();
    if (truncated >= upper_exclusive) return too_big<T>();
    *value = static_cast<T>(truncated);
    return 1;
}

int type_error(PyObject* object, const char* managed_type_name) {
    PyErr_Format(PyExc_TypeError, "can't build '%s' from '%s'", managed_type_name, Py_TYPE(object)->tp_name);
    return 0;
}

// 1 when `object` is an instance of decimal.<name>, 0 when not, -1 on error.
int is_decimal_instance(PyObject* object, PyObject* type_name) {
    PyRef type(PyShImport_ImportType("decimal", type_name));
    if (!type) return -1;
    return PyObject_IsInstance(object, type.get());
}

template <class T>
int convert_integer(PyObject* object, T* value) noexcept {
    // Python's bool is a subclass of int, so it is kept out here and refused below: True raises
    // TypeError and does not become 1.
    if (PyLong_Check(object) && !PyBool_Check(object)) return convert_int(object, value);
    if (PyFloat_Check(object)) return convert_float(PyFloat_AS_DOUBLE(object), value);
    if (PyBool_Check(object)) return type_error(object, ManagedInt<T>::name);

    int is_tuple = is_decimal_instance(object, PyWrpIdTypeName_DecimalTuple);
    // A failed test gives -1, which would count as true in the next condition, so it has to be
    // handled first.
    if (is_tuple < 0) return 0;
    if (is_tuple) return fn_conv_py_decimal_tuple_to_clr_int(object, value);

    int is_decimal = is_decimal_instance(object, PyWrpIdTypeName_Decimal);
    if (is_decimal < 0) return 0;
    if (is_decimal) {
        // Decimal('12.5') comes back as sign 0, digits (1, 2, 5) and exponent -1, which the tuple
        // conversion turns into 12.
        PyRef tuple(PyObject_CallMethodObjArgs(object, PyWrpIdDecimal_AsTuple, nullptr));
        if (!tuple) return 0;
        return fn_conv_py_decimal_tuple_to_clr_int(tuple.get(), value);
    }
    return type_error(object, ManagedInt<T>::name);
}

template <class T>
int decimal_too_large() {
    PyErr_Format(PyExc_OverflowError, "value too large for '%s'", ManagedInt<T>::name);
    return 0;
}

template <class T>
int decimal_too_small() {
    PyErr_Format(PyExc_OverflowError, "value too small for '%s'", ManagedInt<T>::name);
    return 0;
}

// A tuple made by hand may carry anything; only the digits 0 to 9 keep the
// overflow tests below sound.
int bad_coefficient() {
    PyErr_SetString(PyExc_ValueError, "coefficient must be a tuple of digits");
    return 0;
}

}  // namespace

// The decimal module marks its special values by a string in place of the exponent: 'F' for
// infinity, 'n' for a quiet NaN and 'N' for a signaling one. True means refused, with the error
// set; false means the exponent is an int and no error was raised.
bool is_non_convertable_py_decimal(PyObject* exponent, const char* managed_type_name) noexcept {
    if (PyLong_Check(exponent)) return false;
    if (PyUnicode_Check(exponent)) {
        if (PyUnicode_CompareWithASCIIString(exponent, "F") == 0) {
            PyErr_Format(PyExc_OverflowError, "value too large for .Net '%s'", managed_type_name);
        } else if (PyUnicode_CompareWithASCIIString(exponent, "n") == 0 ||
                   PyUnicode_CompareWithASCIIString(exponent, "N") == 0) {
            PyErr_SetString(PyExc_OverflowError, "value is not a number");
        } else {
            PyErr_Format(PyExc_TypeError, "can't build '%s' from exponent value '%U'", managed_type_name, exponent);
        }
        return true;
    }
    PyErr_Format(PyExc_TypeError, "unknown exponent type '%s'", Py_TYPE(exponent)->tp_name);
    return true;
}

template <class T>
int fn_conv_py_decimal_tuple_to_clr_int(PyObject* object, T* value) noexcept {
    using Wide = typename std::conditional<std::is_signed<T>::value, long long, unsigned long long>::type;
    // The limits are those of the target type but held in 64 bits, so the tests below compare
    // without narrowing.
    constexpr Wide kMax = std::numeric_limits<T>::max();
    constexpr Wide kMin = std::numeric_limits<T>::min();

    PyRef exponent_obj(PyObject_GetAttr(object, PyWrpIdDecimal_Exponent));
    if (!exponent_obj) return 0;
    if (is_non_convertable_py_decimal(exponent_obj.get(), ManagedInt<T>::name)) return 0;
    // An exponent beyond 64 bits only says "all fractional" or "far too large".
    int exponent_overflow = 0;
    long long exponent = PyLong_AsLongLongAndOverflow(exponent_obj.get(), &exponent_overflow);
    // An exponent out of range also returns -1 but sets no exception, so it passes this test and
    // is clamped on the next line.
    if (exponent == -1 && PyErr_Occurred()) return 0;
    if (exponent_overflow != 0) exponent = exponent_overflow > 0 ? LLONG_MAX : LLONG_MIN;

    PyRef sign_obj(PyObject_GetAttr(object, PyWrpIdDecimal_Sign));
    if (!sign_obj) return 0;
    long sign = PyLong_AsLong(sign_obj.get());
    if (sign == -1 && PyErr_Occurred()) return 0;
    if (sign != 0 && sign != 1) {
        PyErr_SetString(PyExc_ValueError, "sign must be an integer with the value 0 or 1");
        return 0;
    }
    // Decided by the sign alone, before any digit is read: for an unsigned target, Decimal('-0')
    // is refused just like Decimal('-5').
    if (sign == 1 && !std::is_signed<T>::value) return decimal_too_small<T>();

    PyRef digits_obj(PyObject_GetAttr(object, PyWrpIdDecimal_Digits));
    if (!digits_obj) return 0;
    PyRef digits(PySequence_Fast(digits_obj.get(), ""));
    if (!digits) {
        // Only the TypeError for a non-sequence is reworded; other errors, such as one raised
        // while iterating, reach the caller unchanged.
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) return 0;
        PyErr_Clear();
        return bad_coefficient();
    }
    Py_ssize_t count = PySequence_Fast_GET_SIZE(digits.get());

    Wide result = 0;
    // Otherwise every digit lies behind the decimal point and the result stays 0: 0.05 has one
    // digit and exponent -2, and -2 is not above -1. The digits are not examined in that case.
    if (exponent > -static_cast<long long>(count)) {
        // Leaves out the fractional digits, which truncates toward zero: 12.5 has 3 digits and
        // exponent -1, so 2 are used. The condition above keeps this count at 1 or more when the
        // exponent is negative.
        Py_ssize_t used = exponent < 0 ? count + static_cast<Py_ssize_t>(exponent) : count;
        PyObject** items = PySequence_Fast_ITEMS(digits.get());
        for (Py_ssize_t i = 0; i < used; ++i) {
            if (!PyLong_Check(items[i])) return bad_coefficient();
            long digit = PyLong_AsLong(items[i]);
            if (digit == -1 && PyErr_Occurred()) return 0;
            if (digit < 0 || digit > 9) return bad_coefficient();
            if (sign == 1) {
                if constexpr (std::is_signed<T>::value) {
                    // Negative values are built up below zero, because the minimum has no positive
                    // counterpart in the same type.
                    Wide d = -static_cast<Wide>(digit);
                    // Tested before multiplying, so the arithmetic cannot overflow. For int8_t the
                    // limits are -12 and -8: after -12, the digit 8 gives -128, while 9 is
                    // refused.
                    if (result < kMin / 10 || (result == kMin / 10 && d < kMin % 10)) return decimal_too_small<T>();
                    result = result * 10 + d;
                }
            } else {
                Wide d = static_cast<Wide>(digit);
                // The mirror of the negative test: for int8_t the limits are 12 and 7, so 127
                // passes and 128 is refused.
                if (result > kMax / 10 || (result == kMax / 10 && d > kMax % 10)) return decimal_too_large<T>();
                result = result * 10 + d;
            }
        }
        // Appends one zero per step of a positive exponent. Stopping at zero matters for values
        // like 0E+999999999, which would otherwise loop through the whole exponent; a nonzero
        // result soon hits a limit instead.
        for (long long e = exponent; e > 0 && result != 0; --e) {
            // Equality is fine here because the appended digit is 0: for int8_t, 12 becomes 120.
            // With 1E+3 the result goes 1, 10, 100 and is then refused, since 100 is above 12.
            if (result > kMax / 10) return decimal_too_large<T>();
            if constexpr (std::is_signed<T>::value) {
                if (result < kMin / 10) return decimal_too_small<T>();
            }
            result *= 10;
        }
    }
    *value = static_cast<T>(result);
    return 1;
}

// The template's body is in this source file, so the types other files may link against have to be
// instantiated here.
template int fn_conv_py_decimal_tuple_to_clr_int<int8_t>(PyObject*, int8_t*) noexcept;
template int fn_conv_py_decimal_tuple_to_clr_int<uint8_t>(PyObject*, uint8_t*) noexcept;
template int fn_conv_py_decimal_tuple_to_clr_int<int16_t>(PyObject*, int16_t*) noexcept;
template int fn_conv_py_decimal_tuple_to_clr_int<uint16_t>(PyObject*, uint16_t*) noexcept;
template int fn_conv_py_decimal_tuple_to_clr_int<int32_t>(PyObject*, int32_t*) noexcept;
template int fn_conv_py_decimal_tuple_to_clr_int<uint32_t>(PyObject*, uint32_t*) noexcept;
template int fn_conv_py_decimal_tuple_to_clr_int<int64_t>(PyObject*, int64_t*) noexcept;
template int fn_conv_py_decimal_tuple_to_clr_int<uint64_t>(PyObject*, uint64_t*) noexcept;

// In this and the following entry points, the type of the output pointer selects the range and the
// type name used in errors.
int fn_conv_py_long_to_clr_int8(PyObject* object, int8_t* value) noexcept { return convert_integer(object, value); }
int fn_conv_py_ulong_to_clr_uint8(PyObject* object, uint8_t* value) noexcept {
    return convert_integer(object, value);
}
int fn_conv_py_long_to_clr_int16(PyObject* object, int16_t* value) noexcept {
    return convert_integer(object, value);
}
int fn_conv_py_ulong_to_clr_uint16(PyObject* object, uint16_t* value) noexcept {
    return convert_integer(object, value);
}
int fn_conv_py_long_to_clr_int32(PyObject* object, int32_t* value) noexcept {
    return convert_integer(object, value);
}
int fn_conv_py_ulong_to_clr_uint32(PyObject* object, uint32_t* value) noexcept {
    return convert_integer(object, value);
}
int fn_conv_py_long_to_clr_int64(PyObject* object, int64_t* value) noexcept {
    return convert_integer(object, value);
}
int fn_conv_py_ulong_to_clr_uint64(PyObject* object, uint64_t* value) noexcept {
    return convert_integer(object, value);
}

// The result tells how to read the value: 1 when it fits signed 32 bits, 2 when it needs signed 64
// bits, 3 when it fits only unsigned 64 bits, and 0 on failure with a TypeError. For 3 the bits
// are stored as they are, so 2^63 arrives as INT64_MIN and has to be cast back to unsigned.
int32_t fn_read_py_vers_long(PyObject* object, int64_t* value) noexcept {
    long long read = PyLong_AsLongLong(object);
    if (!(read == -1 && PyErr_Occurred())) {
        if (read >= INT32_MIN && read <= INT32_MAX) {
            *value = read;
            return 1;
        }
        *value = read;
        return 2;
    }
    // The first attempt's error has to go before the second, whose check for -1 relies on the
    // pending error.
    PyErr_Clear();
    unsigned long long unsigned_read = PyLong_AsUnsignedLongLong(object);
    if (!(unsigned_read == static_cast<unsigned long long>(-1) && PyErr_Occurred())) {
        *value = static_cast<int64_t>(unsigned_read);
        return 3;
    }
    // Python's own error is replaced, so an int outside both 64-bit ranges, such as 2^64, raises
    // TypeError here and not OverflowError.
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "can't build integer value from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

PyObject* fn_write_py_long(int32_t value) noexcept { return PyLong_FromLong(value); }
// Unsigned values need the unsigned constructors to stay positive: 4294967295 must not come out as
// -1.
PyObject* fn_write_py_ulong(uint32_t value) noexcept { return PyLong_FromUnsignedLong(value); }
PyObject* fn_write_py_longlong(int64_t value) noexcept { return PyLong_FromLongLong(value); }
PyObject* fn_write_py_ulonglong(uint64_t value) noexcept { return PyLong_FromUnsignedLongLong(value); }

}  // namespace tovrin
