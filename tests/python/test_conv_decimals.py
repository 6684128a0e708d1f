"""Decimals between Python and the managed 16-byte decimal.

The record is four 32-bit integers: the low, middle and high 32 bits of the
96-bit mantissa, then the flags word (scale in bits 16 to 23, sign in bit 31;
flags 1 marks a double that the managed side converts itself).
"""

import random
import struct
from decimal import Decimal, DecimalTuple

import pytest

pytestmark = pytest.mark.clr

MAX_MANTISSA = 2**96 - 1
SIGN = 0x80000000
READ_DECIMAL, READ_DECIMAL_TUPLE, WRITE_DECIMAL = 4, 5, 7
TOO_LARGE = r"^value too large for \.Net decimal$"


@pytest.fixture(scope="module")
def probe():
    import datedec_probe
    return datedec_probe


@pytest.fixture(scope="module")
def managed(probe):
    probe.start()
    return probe


def record(mantissa, scale=0, negative=False):
    flags = scale << 16 | (SIGN if negative else 0)
    return (mantissa & 0xFFFFFFFF, mantissa >> 32 & 0xFFFFFFFF, mantissa >> 64, flags)


def double_marker(value):
    lo, mid = struct.unpack("<II", struct.pack("<d", value))
    return (lo, mid, 0, 1)


# ---- Decimal and DecimalTuple ---------------------------------------------------

@pytest.mark.parametrize("value, expected", [
    (Decimal("0"), record(0)),
    (Decimal("-0"), record(0)),                   # the managed zero has no sign
    (Decimal("0.000"), record(0)),                # ... and no trailing zeros
    (Decimal("-0E+7"), record(0)),
    (Decimal("1"), record(1)),
    (Decimal("-1.50"), record(150, 2, True)),
    (Decimal("12E+5"), record(1200000)),
    (Decimal("1E+28"), record(10**28)),
    (Decimal(MAX_MANTISSA), record(MAX_MANTISSA)),
    (Decimal(-MAX_MANTISSA), record(MAX_MANTISSA, 0, True)),
    (Decimal("7.9228162514264337593543950335"), record(MAX_MANTISSA, 28)),
    # 29 digits that do not fit 96 bits give up their last fractional digit.
    (Decimal("7.9228162514264337593543950336"), record(7922816251426433759354395034, 27)),
    (Decimal("9.9999999999999999999999999999"), record(10**28, 27)),   # the rounding carries
    (Decimal("1E-28"), record(1, 28)),
    (Decimal("0.5E-28"), record(0)),              # half to even: 0
    (Decimal("0.6E-28"), record(1, 28)),
    (Decimal("1.5E-28"), record(2, 28)),
    (Decimal("2.5E-28"), record(2, 28)),
    (Decimal("0.05E-28"), record(0)),             # every digit beyond the 28th place
    # More than 29 digits: 29 are kept, the 30th rounds them.
    (Decimal("123.4567890123456789012345678901"), record(12345678901234567890123456789, 26)),
    (Decimal("123.4567890123456789012345678950"), record(12345678901234567890123456790, 26)),
    # 30 digits, exponent -1: the 30th digit rounds the 29th half to even ...
    (Decimal("1" * 28 + "3.5"), record(int("1" * 28 + "4"))),
    (Decimal("1" * 28 + "2.5"), record(int("1" * 28 + "2"))),
    # ... and the digits after the 30th are not read.
    (Decimal("1" * 28 + "2.59"), record(int("1" * 28 + "2"))),
    (Decimal("1" * 28 + "2.49999"), record(int("1" * 28 + "2"))),
    (Decimal("0." + "1" * 40), record(int("1" * 28), 28)),
    (Decimal("0." + "1" * 28 + "5"), record(int("1" * 27 + "2"), 28)),
    (Decimal("0." + "1" * 27 + "25"), record(int("1" * 27 + "2"), 28)),
], ids=str)
def test_decimal_records(probe, value, expected):
    assert probe.to_decimal(value) == expected
    assert probe.to_decimal(value.as_tuple()) == expected


@pytest.mark.parametrize("value", [
    Decimal("1E+29"),
    Decimal("8E+28"),
    Decimal(MAX_MANTISSA + 1),
    Decimal(-MAX_MANTISSA - 1),
    Decimal("123456789012345678901234567890"),
    Decimal("79228162514264337593543950335.5"),   # rounds up beyond 96 bits
    Decimal("1E+999999"),
    DecimalTuple(0, (1,), 10**30),
], ids=str)
def test_decimal_too_large(probe, value):
    with pytest.raises(OverflowError, match=TOO_LARGE):
        probe.to_decimal(value)


@pytest.mark.parametrize("value, expected", [
    (DecimalTuple(1, (1, 2, 3), -2), record(123, 2, True)),
    (DecimalTuple(0, (), 0), record(0)),
    (DecimalTuple(0, [4, 2], 0), record(42)),
    (DecimalTuple(0, (1,), -10**30), record(0)),   # an exponent beyond 64 bits
    (DecimalTuple(0, (0,), 10**30), record(0)),
])
def test_hand_made_tuples(probe, value, expected):
    assert probe.to_decimal(value) == expected


@pytest.mark.parametrize("value, error, text", [
    (Decimal("NaN"), OverflowError, "value is not a number"),
    (Decimal("-sNaN"), OverflowError, "value is not a number"),
    (Decimal("Infinity"), OverflowError, "value too large for .Net 'Decimal'"),
    (Decimal("-Infinity"), OverflowError, "value too large for .Net 'Decimal'"),
    (DecimalTuple(0, (1,), "x"), TypeError, "can't build 'Decimal' from exponent value 'x'"),
    (DecimalTuple(0, (1,), 1.5), TypeError, "unknown exponent type 'float'"),
    (DecimalTuple(0, (1, 10), 0), ValueError, "coefficient must be a tuple of digits"),
    (DecimalTuple(0, (1, "2"), 0), ValueError, "coefficient must be a tuple of digits"),
    (DecimalTuple(0, 5, 0), TypeError, "coefficient must be a tuple of digits"),
    (DecimalTuple(2, (1,), 0), ValueError, "sign must be an integer with the value 0 or 1"),
], ids=str)
def test_decimal_refused(probe, value, error, text):
    with pytest.raises(error) as info:
        probe.to_decimal(value)
    assert str(info.value) == text


def test_decimal_as_tuple_error_is_passed_on(probe):
    class Broken(Decimal):
        def as_tuple(self):
            raise ArithmeticError("no tuple")

    with pytest.raises(ArithmeticError, match="no tuple"):
        probe.to_decimal(Broken("1"))


def test_decimal_subclass_is_a_decimal(probe):
    assert probe.to_decimal(type("Money", (Decimal,), {})("-2.5")) == record(25, 1, True)


def test_random_representable_decimals_cross_exactly(probe):
    rng = random.Random(96)
    for _ in range(3000):
        mantissa = rng.randrange(1, 2**rng.randrange(1, 97))
        scale = rng.randrange(29)
        negative = rng.random() < 0.5
        value = Decimal((int(negative), tuple(int(c) for c in str(mantissa)), -scale))
        expected = record(mantissa, scale, negative)
        assert probe.to_decimal(value) == expected
        back = probe.from_decimal(*expected)
        assert back.as_tuple() == value.as_tuple()


# ---- int and float -----------------------------------------------------------------

@pytest.mark.parametrize("value, expected", [
    (0, record(0)),
    (-1, record(1, 0, True)),
    (2**63 - 1, record(2**63 - 1)),
    (-2**63, record(2**63, 0, True)),
    (2**63, record(2**63)),                    # through the unsigned read
    (2**64 - 1, record(2**64 - 1)),
    (type("Count", (int,), {})(7), record(7)),
])
def test_int_records(probe, value, expected):
    assert probe.to_decimal(value) == expected


@pytest.mark.parametrize("value", [2**64, -2**63 - 1, 2**95])
def test_int_beyond_64_bits_is_refused(probe, value):
    with pytest.raises(OverflowError, match=TOO_LARGE):
        probe.to_decimal(value)


@pytest.mark.parametrize("value", [0.1, -0.0, 1e-300, -12345.678, 2.0**96 * (1 - 2**-53)])
def test_float_crosses_as_double_marker(probe, value):
    assert probe.to_decimal(value) == double_marker(value)


@pytest.mark.parametrize("value", [1e30, 2.0**96, -2.0**96, float("inf"), float("-inf")])
def test_float_too_large(probe, value):
    with pytest.raises(OverflowError, match=TOO_LARGE):
        probe.to_decimal(value)


def test_float_nan(probe):
    with pytest.raises(TypeError, match="^can't build Decimal from NaN$"):
        probe.to_decimal(float("nan"))


@pytest.mark.parametrize("value, name", [
    (True, "bool"), (None, "NoneType"), ("1.5", "str"), ((0, (1,), 0), "tuple"), (1j, "complex"),
])
def test_decimal_parameter_refuses_other_types(probe, value, name):
    with pytest.raises(TypeError, match="^can't build Decimal from '%s'$" % name):
        probe.to_decimal(value)


@pytest.mark.parametrize("step, value, expected", [
    ("decimal_tuple", DecimalTuple(0, (5,), -1), record(5, 1)),
    ("decimal_obj", Decimal("5.0"), record(50, 1)),
    ("long", -5, record(5, 0, True)),
    ("float", 0.5, double_marker(0.5)),
])
def test_steps_alone(probe, step, value, expected):
    assert probe.step(step, value) == expected


def test_failed_conversion_leaves_no_old_value(probe):
    # The record is zeroed before anything is read; the probe starts it at 1, 2, 3, 4.
    assert probe.step("decimal_tuple", DecimalTuple(0, (), 0)) == record(0)


# ---- Decimal results ------------------------------------------------------------------

@pytest.mark.parametrize("words, text", [
    (record(0), "0"),
    (record(0, 2, True), "-0.00"),               # a managed -0.00 keeps sign and scale
    (record(0, 0, True), "-0"),
    (record(150, 2), "1.50"),
    (record(1, 28), "1E-28"),
    (record(MAX_MANTISSA), "79228162514264337593543950335"),
    (record(MAX_MANTISSA, 28, True), "-7.9228162514264337593543950335"),
])
def test_decimal_results(probe, words, text):
    result = probe.from_decimal(*words)
    assert type(result) is Decimal
    assert str(result) == text


# ---- through the managed side -----------------------------------------------------------

@pytest.mark.parametrize("value, text", [
    (Decimal("-12.3400"), "-12.3400"),
    (Decimal("0.0000001"), "0.0000001"),
    (Decimal("-0.00"), "0"),
    (Decimal("7.9228162514264337593543950336"), "7.922816251426433759354395034"),
    (2**64 - 1, "18446744073709551615"),
    (0.1, "double:0.10000000000000001"),
])
def test_managed_side_reads_decimal_arguments(managed, value, text):
    assert managed.describe("Decimal", value) == text


@pytest.mark.parametrize("slot, value, text", [
    (READ_DECIMAL, Decimal("1.5E-28"), "1|0.0000000000000000000000000002"),
    (READ_DECIMAL, -7, "1|-7"),
    (READ_DECIMAL_TUPLE, DecimalTuple(1, (2, 5), -1), "1|-2.5"),
])
def test_managed_side_reads_python_decimals(managed, slot, value, text):
    assert managed.managed_read(slot, value) == text


@pytest.mark.parametrize("slot, value", [
    (READ_DECIMAL, Decimal("-1.10")),
    (READ_DECIMAL, Decimal(MAX_MANTISSA)),
    (READ_DECIMAL_TUPLE, Decimal("3.000").as_tuple()),
])
def test_decimals_come_back_through_the_managed_side(managed, slot, value):
    result = managed.echo(slot, value)
    assert str(result) == str(Decimal(value))


@pytest.mark.parametrize("slot, value, error", [
    (READ_DECIMAL, Decimal("NaN"), OverflowError),
    (READ_DECIMAL, "1", TypeError),
    (READ_DECIMAL_TUPLE, Decimal("1E+30").as_tuple(), OverflowError),
])
def test_managed_read_failure_keeps_the_python_error(managed, probe, slot, value, error):
    with pytest.raises(error):
        managed.managed_read(slot, value)
    with pytest.raises(error):
        probe.read(slot, value)


# A double the record carries is made into a decimal on the managed side, as
# the runtime converts: the double scaled by a power of ten estimated from its
# binary exponent and rounded half to even, which keeps at most 15 significant
# digits and 28 places and drops trailing zeros.
@pytest.mark.parametrize("value, text", [
    (0.1, "0.1"), (-12345.678, "-12345.678"), (1.0, "1"), (100.0, "100"), (-0.0, "0"),
    (123456789.123456789, "123456789.123457"),
    (2.0**96 * (1 - 2**-53), "79228162514264300000000000000"),
    (1e-20, "1E-20"),
    (1.5e-28, "2E-28"), (2.5e-28, "2E-28"),       # rounded at the 28th place
    (5e-29, "0"), (-1e-300, "0"),
    (2.0**-22, "2.38418579101562E-7"),            # a tie at the 16th digit
    (2.0**-30, "9.31322574615478E-10"),           # not the correctly rounded ...479
    (7.232251898286386e-08, "7.23225189828639E-8"),  # nor here ...638
])
def test_double_made_into_a_decimal_by_the_managed_side(managed, value, text):
    assert str(managed.echo(READ_DECIMAL, value)) == text


@pytest.mark.parametrize("flags", [29 << 16, 0x00010001, SIGN | 0x7F])
def test_managed_decimal_refuses_flags_no_decimal_has(managed, flags):
    with pytest.raises(RuntimeError) as info:
        managed.make(WRITE_DECIMAL, 1, 0, 0, flags)
    assert str(info.value) == ("Proxy error(System.ArgumentException): Decimal byte array constructor requires "
                               "an array of length four containing valid decimal bytes.")


def test_decimal_built_through_the_write_table(managed):
    assert str(managed.make(WRITE_DECIMAL, *record(0, 2, True))) == "-0.00"
    assert managed.make(WRITE_DECIMAL, *record(MAX_MANTISSA, 3)) == Decimal("79228162514264337593543950.335")
