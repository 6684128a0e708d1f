/*
 * Converts Python ints, floats, Decimals and DecimalTuples into a DecimalRecord, and a record back
 * into a decimal.Decimal. The general reader picks a converter by type, and a Decimal is first
 * turned into its tuple form, so both share the tuple converter. That one works out from the digit
 * count and the exponent which digits can matter, then feeds them to a builder over the record.
 * The builder calls must come in the order begin, mantissa groups, end, and a false result from
 * the end call is reported as an overflow.
 */
#include "runtime/py_dec_convert.h"

#include <cmath>

#include "runtime/decimal_arg_in_builder.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"

namespace tovrin {

namespace {

constexpr const char* kTooLarge = "value too large for .Net decimal";
constexpr int64_t kMaxDigits = DecimalArgOutBuilder::kMaxDigits;
constexpr int64_t kMaxScale = DecimalArgOutBuilder::kMaxScale;
// Nine digits give at most 999999999, which fits the uint32_t the builder takes; ten digits could
// exceed it.
constexpr Py_ssize_t kGroupDigits = 9;
// Exponents beyond this keep their meaning (all digits far too large, or all
// beyond the 28th fractional place) and keep the arithmetic below in range.
constexpr long long kExponentClamp = 1LL << 40;

// Returns 0, the failure result of the converters, so that they can return this call directly.
int too_large() {
    PyErr_SetString(PyExc_OverflowError, kTooLarge);
    return 0;
}

int bad_coefficient() {
    PyErr_SetString(PyExc_ValueError, "coefficient must be a tuple of digits");
    return 0;
}

// 1 when `object` is an instance of decimal.<name>, 0 when not, -1 on error.
int is_decimal_instance(PyObject* object, PyObject* type_name) {
    PyRef type(PyShImport_ImportType("decimal", type_name));
    if (!type) return -1;
    return PyObject_IsInstance(object, type.get());
}

// Feeds digits[from:from + count] to the builder in groups of nine and a rest.
bool feed_digits(DecimalArgOutBuilder& builder, PyObject* digits, Py_ssize_t from, Py_ssize_t count) {
    const Py_ssize_t end = from + count;
    // With 29 digits from 0 the groups are [0,9), [9,18), [18,27) and [27,29).
    for (Py_ssize_t at = from; at < end; at += kGroupDigits) {
        const Py_ssize_t to = at + kGroupDigits < end ? at + kGroupDigits : end;
        const int64_t group = get_mantissa_group(digits, at, to);
        if (group < 0) return false;
        // The length goes along with the value because leading zeros vanish in the number: the
        // digits 0, 0, 7 arrive as 7 with length 3.
        builder.accept_decimal_mantissa(static_cast<uint32_t>(group), static_cast<int32_t>(to - at));
    }
    return true;
}

}  // namespace

// Indexes the item array without a bounds check, so from and to must lie within the sequence. A
// valid group is not negative, which leaves -1 free as the error result.
int64_t get_mantissa_group(PyObject* digits, Py_ssize_t from, Py_ssize_t to) noexcept {
    PyObject** items = PySequence_Fast_ITEMS(digits);
    int64_t value = 0;
    for (Py_ssize_t i = from; i < to; ++i) {
        // A tuple made by hand may hold anything; only digits keep the
        // arithmetic of the builder sound.
        if (!PyLong_Check(items[i])) {
            bad_coefficient();
            return -1;
        }
        const long digit = PyLong_AsLong(items[i]);
        // An int too wide for a C long leaves here with Python's own OverflowError; a genuine -1
        // goes on to the range check.
        if (digit == -1 && PyErr_Occurred()) return -1;
        if (digit < 0 || digit > 9) {
            bad_coefficient();
            return -1;
        }
        value = value * 10 + digit;
    }
    return value;
}

int fn_conv_py_decimal_tuple_to_clr_decimal(PyObject* tuple, DecimalRecord* record) noexcept {
    DecimalArgOutBuilder builder(record);

    PyRef exponent_obj(PyObject_GetAttr(tuple, PyWrpIdDecimal_Exponent));
    if (!exponent_obj) return 0;
    // NaN and the infinities have a letter in place of an integer exponent, so they must be caught
    // before the integer conversion.
    if (is_non_convertable_py_decimal(exponent_obj.get(), "Decimal")) return 0;
    int exponent_overflow = 0;
    long long e = PyLong_AsLongLongAndOverflow(exponent_obj.get(), &exponent_overflow);
    if (e == -1 && PyErr_Occurred()) return 0;
    // When the exponent does not fit, e is -1 for either direction, so exponent_overflow has to
    // supply the sign. An overflow below zero fails both tests in the next line and gets the lower
    // clamp.
    if (exponent_overflow != 0 || e > kExponentClamp || e < -kExponentClamp) {
        e = (exponent_overflow > 0 || e > 0) ? kExponentClamp : -kExponentClamp;
    }

    PyRef sign_obj(PyObject_GetAttr(tuple, PyWrpIdDecimal_Sign));
    if (!sign_obj) return 0;
    const long sign = PyLong_AsLong(sign_obj.get());
    if (sign == -1 && PyErr_Occurred()) return 0;
    if (sign != 0 && sign != 1) {
        PyErr_SetString(PyExc_ValueError, "sign must be an integer with the value 0 or 1");
        return 0;
    }

    PyRef digits_obj(PyObject_GetAttr(tuple, PyWrpIdDecimal_Digits));
    if (!digits_obj) return 0;
    PyRef digits(PySequence_Fast(digits_obj.get(), "coefficient must be a tuple of digits"));
    if (!digits) return 0;
    const int64_t n = PySequence_Fast_GET_SIZE(digits.get());

    // More than 29 integer digits. A single digit is left to the exponent
    // multiplication, which fails the same way.
    if (n + e > kMaxDigits && n > 1) return too_large();

    // The position counts digits from 1; -1 means that no digit is dropped and nothing is rounded.
    int32_t round_position = -1;
    int64_t kept = n;
    if (e < -kMaxScale) {
        // When the two sides are equal the first digit stands at the 29th fractional place and can
        // still round the result up, so that case goes on. With exponent -30, one digit gives 1 <
        // 2 and becomes zero, while two digits go on with kept = 0.
        if (n < -e - kMaxScale) {
            // Every digit lies beyond the 28th fractional place: zero.
            builder.begin_accept_decimal(static_cast<int32_t>(sign), -kMaxScale, -1);
            return builder.end_accept_decimal() ? 1 : too_large();
        }
        // For 31 digits with exponent -30, kept is 31 - 30 + 28 = 29, the 30th digit decides the
        // rounding and the exponent becomes -28. As e is below -28 here, kept is less than n, so
        // reading one digit more stays inside the sequence.
        kept = n + e + kMaxScale;
        round_position = static_cast<int32_t>(kept + 1);  // the first dropped digit decides the rounding
        e = -kMaxScale;
    }

    if (kept <= kMaxDigits) {
        builder.begin_accept_decimal(static_cast<int32_t>(sign), e, round_position);
        // The rounding digit is fed as well, hence one more than kept when there is one.
        const int64_t count = round_position < 0 ? kept : kept + 1;
        if (!feed_digits(builder, digits.get(), 0, static_cast<Py_ssize_t>(count))) return 0;
    } else {
        // Only the 30th digit decides the rounding; the rest is not read.
        builder.begin_accept_decimal(static_cast<int32_t>(sign), e + kept - kMaxDigits,
                                     static_cast<int32_t>(kMaxDigits + 1));
        // The exponent passed above grows by the kept digits that go unread: 35 digits with
        // exponent -10 become 29 digits with exponent -10 + 35 - 29 = -4.
        if (!feed_digits(builder, digits.get(), 0, static_cast<Py_ssize_t>(kMaxDigits + 1))) return 0;
    }
    // The digit count alone does not settle the range: a 29-digit number can still exceed
    // 79228162514264337593543950335, the largest .Net decimal.
    return builder.end_accept_decimal() ? 1 : too_large();
}

int fn_conv_py_decimal_obj_to_clr_decimal(PyObject* decimal, DecimalRecord* record) noexcept {
    PyRef tuple(PyObject_CallMethodObjArgs(decimal, PyWrpIdDecimal_AsTuple, nullptr));
    if (!tuple) return 0;
    return fn_conv_py_decimal_tuple_to_clr_decimal(tuple.get(), record);
}

int fn_conv_py_long_to_clr_decimal(PyObject* integer, DecimalRecord* record) noexcept {
    DecimalArgOutBuilder builder(record);
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(integer, &overflow);
    if (value == -1 && PyErr_Occurred()) return 0;
    if (overflow == 0) {
        // Through unsigned arithmetic, so that -2^63 has a magnitude too.
        const uint64_t magnitude =
            value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        builder.accept_long(magnitude, value < 0);
        return 1;
    }
    // Reached for values outside the signed range. Those from 2^63 to 2^64 - 1 succeed here, while
    // anything below -2^63 fails like a value that is too large.
    const unsigned long long unsigned_value = PyLong_AsUnsignedLongLong(integer);
    if (unsigned_value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        // Refused beyond 64 bits even where a decimal could hold the value.
        PyErr_Clear();
        return too_large();
    }
    builder.accept_long(unsigned_value, false);
    return 1;
}

int fn_conv_py_float_to_clr_decimal(PyObject* number, DecimalRecord* record) noexcept {
    const double value = PyFloat_AsDouble(number);
    if (value == -1.0 && PyErr_Occurred()) return 0;
    DecimalArgOutBuilder builder(record);
    // NaN gets a TypeError of its own here, before a refusal by accept_double would be reported as
    // an overflow.
    if (std::isnan(value)) {
        PyErr_SetString(PyExc_TypeError, "can't build Decimal from NaN");
        return 0;
    }
    return builder.accept_double(value) ? 1 : too_large();
}

int fn_conv_py_decimal_to_clr_decimal(PyObject* object, DecimalRecord* record) noexcept {
    // A DecimalTuple is tested before anything else: it is also a tuple.
    int is_instance = is_decimal_instance(object, PyWrpIdTypeName_DecimalTuple);
    if (is_instance < 0) return 0;
    if (is_instance) return fn_conv_py_decimal_tuple_to_clr_decimal(object, record);

    is_instance = is_decimal_instance(object, PyWrpIdTypeName_Decimal);
    if (is_instance < 0) return 0;
    if (is_instance) return fn_conv_py_decimal_obj_to_clr_decimal(object, record);

    // A bool is an int subclass, so it is excluded explicitly and ends in the TypeError below.
    if (PyLong_Check(object) && !PyBool_Check(object)) return fn_conv_py_long_to_clr_decimal(object, record);
    if (PyFloat_Check(object)) return fn_conv_py_float_to_clr_decimal(object, record);
    PyErr_Format(PyExc_TypeError, "can't build Decimal from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

PyObject* fn_conv_clr_decimal_to_py_decimal(DecimalRecord* record) noexcept {
    const DecimalArgInBuilder in(record);
    PyRef digits(PyTuple_New(in.mantissa_length()));
    if (!digits) return nullptr;
    const uint8_t* digit = in.mantissa_cbegin();
    for (int32_t i = 0; i < in.mantissa_length(); ++i) {
        PyObject* item = PyLong_FromLong(digit[i]);
        if (item == nullptr) return nullptr;
        // Hands the item's reference to the tuple. If a later item fails, the PyRef frees the
        // partly filled tuple.
        PyTuple_SET_ITEM(digits.get(), i, item);
    }
    // The builder's exponent counts fractional places, so its sign is turned for Python: 1.50 has
    // the digits 1, 5, 0 and exponent 2, and becomes (0, (1, 5, 0), -2).
    PyRef tuple(Py_BuildValue("(iOi)", in.sign(), digits.get(), -in.exponent()));
    if (!tuple) return nullptr;
    PyRef type(PyShImport_ImportType("decimal", PyWrpIdTypeName_Decimal));
    if (!type) return nullptr;
    return PyObject_CallFunctionObjArgs(type.get(), tuple.get(), nullptr);
}

int32_t fn_read_py_decimal(PyObject* object, DecimalRecord* record) noexcept {
    return fn_conv_py_decimal_to_clr_decimal(object, record);
}

int32_t fn_read_py_decimal_tuple(PyObject* tuple, DecimalRecord* record) noexcept {
    return fn_conv_py_decimal_tuple_to_clr_decimal(tuple, record);
}

PyObject* fn_write_py_decimal(DecimalRecord* record) noexcept { return fn_conv_clr_decimal_to_py_decimal(record); }

}  // namespace tovrin
