"""Every value kind both ways at its limits, and managed exceptions, on the real runtime.

The values cross through the test-only modules as generated wrappers pass them:
`conv_probe` (scalars, strings, bytes, Guids; the members of its type
"Tovrin.Testing.Conv.Managed" answer what only a real runtime can: parameters
of every integer width, checked arithmetic, a value's bits and text as the
runtime holds it) and `datedec_probe` (dates, time spans and decimals read
into the runtime's DateTime, TimeSpan and decimal and rendered by it).
"""
import math
import struct
import uuid
from datetime import date, datetime, timedelta, timezone
from decimal import Decimal

import pytest

import conv_probe

pytestmark = pytest.mark.clr_only

READ_DECIMAL, READ_DATETIME, READ_TIMESPAN = 4, 6, 9
WRITE_DATETIME, WRITE_TIMESPAN = 8, 10
MAX_TICKS = 3155378975999999999
UTC_KIND = 1 << 62


@pytest.fixture(scope="module")
def dates():
    import datedec_probe
    datedec_probe.start()
    return datedec_probe


def managed_error(exc_type, message):
    return "Proxy error(%s): %s" % (exc_type, message)


OVERFLOW = managed_error("System.OverflowException", "Arithmetic operation resulted in an overflow.")


# ---- integers ------------------------------------------------------------------------

# kind, System.TypeCode of the managed type, its range
INTEGERS = [
    ("int8", 5, -2**7, 2**7 - 1), ("uint8", 6, 0, 2**8 - 1),
    ("int16", 7, -2**15, 2**15 - 1), ("uint16", 8, 0, 2**16 - 1),
    ("int32", 9, -2**31, 2**31 - 1), ("uint32", 10, 0, 2**32 - 1),
    ("int64", 11, -2**63, 2**63 - 1), ("uint64", 12, 0, 2**64 - 1),
]


@pytest.mark.parametrize("kind, code, low, high", INTEGERS, ids=[i[0] for i in INTEGERS])
def test_integer_limits_cross_both_ways(kind, code, low, high):
    # A parameter of the managed type of that width, handed back through the write table.
    echo = getattr(conv_probe, "echo_" + kind)
    for value in (low, high, 0):
        result = echo(value)
        assert result == value and type(result) is int
    # One past either end: the module refuses it before the call ...
    for value in (low - 1, high + 1):
        with pytest.raises(OverflowError):
            echo(value)
    # ... and the runtime's checked conversion refuses it on the managed side.
    for value in (low - 1, high + 1):
        if -2**63 <= value < 2**63:
            with pytest.raises(RuntimeError) as info:
                conv_probe.narrow(code, value)
            assert str(info.value) == OVERFLOW
    for value in (low, high):
        if -2**63 <= value < 2**63:
            assert conv_probe.narrow(code, value) == value


# ---- single and double -------------------------------------------------------------------

def double_bits(value):
    return struct.unpack("<Q", struct.pack("<d", value))[0]


def double_of(bits):
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def single_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


DOUBLES = [
    0.0, -0.0, 5e-324, -5e-324, 2.225073858507201e-308, 2.2250738585072014e-308, 1.7976931348623157e308,
    -1.7976931348623157e308, math.inf, -math.inf, math.nan, double_of(0xFFF8000000000000),
    double_of(0x7FF8000000000123),  # a payload
]


@pytest.mark.parametrize("value", DOUBLES, ids=["%016x" % double_bits(v) for v in DOUBLES])
def test_double_limits_cross_bit_for_bit(value):
    assert conv_probe.double_bits(value) == double_bits(value)  # as the runtime holds it
    assert double_bits(conv_probe.echo_double(value)) == double_bits(value)


SINGLES = [0.0, -0.0, 1e-45, 1.1754942106924411e-38, 1.1754943508222875e-38, 3.4028234663852886e38,
           -3.4028234663852886e38, math.inf, -math.inf, math.nan, 0.1]


@pytest.mark.parametrize("value", SINGLES, ids=["%08x" % single_bits(v) for v in SINGLES])
def test_single_limits_cross_bit_for_bit(value):
    assert conv_probe.single_bits(value) == single_bits(value)
    result = conv_probe.echo_single(value)
    assert single_bits(result) == single_bits(value) and struct.pack("<f", result) == struct.pack("<f", value)


@pytest.mark.parametrize("value", [3.4028235677973366e38, 1e39, -1e300])
def test_single_beyond_its_range_is_refused(value):
    with pytest.raises(OverflowError, match=r"^value too large for \.Net Single$"):
        conv_probe.single_bits(value)


# ---- decimal -----------------------------------------------------------------------------

MAX_DECIMAL = "79228162514264337593543950335"

DECIMALS = [
    Decimal(MAX_DECIMAL), Decimal("-" + MAX_DECIMAL),
    Decimal("7.9228162514264337593543950335"), Decimal("-0.0000000000000000000000000001"),
    Decimal("1.0000000000000000000000000000"),   # scale 28, trailing zeros kept
    Decimal("0"), Decimal("42"),
]


@pytest.mark.parametrize("value", DECIMALS, ids=str)
def test_decimal_limits_cross_with_their_scale(dates, value):
    assert dates.describe("Decimal", value) == format(value, "f")  # decimal.ToString keeps the scale
    result = dates.echo(READ_DECIMAL, value)
    assert result == value and result.as_tuple() == value.as_tuple()


@pytest.mark.parametrize("value", [Decimal(MAX_DECIMAL) + 1, Decimal("-" + MAX_DECIMAL) - 1, Decimal("1E+29")], ids=str)
def test_decimal_one_past_is_refused(dates, value):
    with pytest.raises(OverflowError, match=r"^value too large for \.Net decimal$"):
        dates.describe("Decimal", value)


def test_decimal_get_bits_of_the_limits():
    import variant_probe
    variant_probe.start()
    assert variant_probe.decode(Decimal("-" + MAX_DECIMAL))[1] == "Decimal:4294967295,4294967295,4294967295,80000000"
    assert variant_probe.decode(Decimal("1E-28"))[1] == "Decimal:1,0,0,001c0000"


# ---- DateTime and TimeSpan --------------------------------------------------------------

PLUS_TWO = timezone(timedelta(hours=2))


@pytest.mark.parametrize("form, value, text", [
    ("DateTime", datetime.min, "0001-01-01T00:00:00.0000000 Unspecified"),
    ("DateTime", datetime.max, "9999-12-31T23:59:59.9999990 Unspecified"),
    # an aware value arrives as its UTC time, of kind Utc
    ("DateTime", datetime(2000, 1, 1, tzinfo=PLUS_TWO), "1999-12-31T22:00:00.0000000 Utc"),
    ("DateTime", datetime.max.replace(tzinfo=timezone.utc), "9999-12-31T23:59:59.9999990 Utc"),
    # a naive value for a DateTimeOffset is a local time
    ("DateTimeOffset", datetime.min, "0001-01-01T00:00:00.0000000 Local +00:00"),
    ("DateTimeOffset", datetime(9999, 12, 31, tzinfo=PLUS_TWO), "9999-12-31T00:00:00.0000000 Unspecified +02:00"),
    ("TimeSpan", timedelta(seconds=922337203685, microseconds=477580), "10675199.02:48:05.4775800"),
    ("TimeSpan", -timedelta(seconds=922337203685, microseconds=477580), "-10675199.02:48:05.4775800"),
    ("TimeSpan", timedelta(microseconds=-1), "-00:00:00.0000010"),
], ids=str)
def test_date_and_span_limits_as_the_runtime_renders_them(dates, form, value, text):
    assert dates.describe(form, value) == text


@pytest.mark.parametrize("slot, value", [
    (READ_DATETIME, datetime.min), (READ_DATETIME, datetime.max),
    (READ_DATETIME, datetime.max.replace(tzinfo=timezone(timedelta(hours=14)))),
    (READ_DATETIME, datetime.min.replace(tzinfo=timezone(timedelta(hours=-14)))),
    (READ_TIMESPAN, timedelta(seconds=922337203685, microseconds=477580)),
    (READ_TIMESPAN, timedelta(0)),
], ids=str)
def test_date_and_span_limits_come_back(dates, slot, value):
    result = dates.echo(slot, value)
    assert result == value and type(result) is type(value)
    if isinstance(value, datetime):
        assert result.utcoffset() == value.utcoffset()


@pytest.mark.parametrize("slot, word, expected", [
    (WRITE_DATETIME, MAX_TICKS, datetime.max),           # DateTime.MaxValue: its last tick is dropped
    (WRITE_DATETIME, 0, datetime.min),
    (WRITE_DATETIME, UTC_KIND | MAX_TICKS, datetime.max.replace(tzinfo=timezone.utc)),
    (WRITE_TIMESPAN, 2**63 - 1, timedelta(microseconds=(2**63 - 1) // 10)),  # TimeSpan.MaxValue
    (WRITE_TIMESPAN, -2**63, -timedelta(microseconds=2**63 // 10)),          # TimeSpan.MinValue
], ids=str)
def test_managed_limits_built_as_python_values(dates, slot, word, expected):
    result = dates.make(slot, word)
    assert result == expected and type(result) is type(expected)
    assert getattr(result, "tzinfo", None) == getattr(expected, "tzinfo", None)


def test_date_is_a_datetime_of_kind_unspecified(dates):
    assert dates.describe("DateTime", date(9999, 12, 31)) == "9999-12-31T00:00:00.0000000 Unspecified"


# ---- Guid ---------------------------------------------------------------------------------

GUIDS = [
    uuid.UUID(int=0), uuid.UUID(int=2**128 - 1),
    uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"),
    uuid.UUID("c9a646d3-9c61-4cb7-bfcd-ee2522c8f633"),
    uuid.UUID("80000000-0000-0000-8000-000000000001"),
]


@pytest.mark.parametrize("value", GUIDS, ids=str)
def test_guid_byte_order_agrees_with_uuid(value):
    # The native 16 bytes are the Guid's own layout, which is Python's bytes_le.
    assert conv_probe.to_guid(value) == value.bytes_le
    assert conv_probe.guid_text(value) == str(value)    # Guid.ToString of what arrived
    assert conv_probe.parse_guid(str(value)) == value   # Guid.Parse, written back
    assert conv_probe.echo_guid(value) == value


# ---- strings -----------------------------------------------------------------------------

LONE = LookupError  # the str builder refuses a lone surrogate (its error handler is '')

# text, its UTF-16 length on the managed side, what comes back as a str, the runtime's UTF-8
STRINGS = [
    ("", 0, "", b""),
    ("\x00\xff", 2, "\x00\xff", b"\x00\xc3\xbf"),
    ("\uffff", 1, "\uffff", b"\xef\xbf\xbf"),
    ("\U0001F600", 2, "\U0001F600", b"\xf0\x9f\x98\x80"),
    ("\U0010FFFF", 2, "\U0010FFFF", b"\xf4\x8f\xbf\xbf"),
    ("a\ud800b", 3, LONE, b"a\xef\xbf\xbdb"),
    ("\udfff", 1, LONE, b"\xef\xbf\xbd"),
    ("\ud800\U0001F600", 3, LONE, b"\xef\xbf\xbd\xf0\x9f\x98\x80"),
    # Two lone surrogates in Python are a surrogate pair to the runtime.
    ("\ud800\udc00", 2, "\U00010000", b"\xf0\x90\x80\x80"),
]


@pytest.mark.parametrize("text, units, back, utf8", STRINGS, ids=[ascii(s[0]) for s in STRINGS])
def test_strings_with_surrogates(text, units, back, utf8):
    assert conv_probe.utf16_length(text) == units
    assert conv_probe.utf8(text) == utf8
    for echo in (conv_probe.echo_string, conv_probe.read_string):
        if back is LONE:
            with pytest.raises(LookupError, match="unknown error handler name ''"):
                echo(text)
        else:
            assert echo(text) == back
    # A UTF-16 holder is decoded with lone surrogates passed through.
    assert conv_probe.echo_u16_holder(text) == text.encode("utf-16-le", "surrogatepass").decode(
        "utf-16-le", "surrogatepass")


def test_half_of_a_surrogate_pair_is_no_char_for_python():
    with pytest.raises(LookupError, match="unknown error handler name ''"):
        conv_probe.first_unit("\U0001F600")
    assert conv_probe.first_unit("\uffff") == "\uffff"


# ---- bytes -------------------------------------------------------------------------------

@pytest.mark.parametrize("size", [0, 1, 256, 1 << 24])
def test_byte_arrays_of_every_size(size):
    data = bytes(i & 0xFF for i in range(size)) if size <= 256 else bytes(range(256)) * (size // 256)
    for result in (conv_probe.echo_bytes(data), conv_probe.read_buffer(data)):
        assert type(result) is bytearray and len(result) == size and result == data


# ---- managed exceptions -------------------------------------------------------------------

@pytest.mark.parametrize("call, exc_type, message", [
    (lambda: conv_probe.narrow(5, 128), "System.OverflowException", "Arithmetic operation resulted in an overflow."),
    (lambda: conv_probe.narrow(12, -1), "System.OverflowException", "Arithmetic operation resulted in an overflow."),
    (lambda: conv_probe.divide(-2**63, -1), "System.OverflowException",
     "Arithmetic operation resulted in an overflow."),
    (lambda: conv_probe.divide(1, 0), "System.DivideByZeroException", "Attempted to divide by zero."),
    (lambda: conv_probe.first_unit(None), "System.NullReferenceException",
     "Object reference not set to an instance of an object."),
    (lambda: conv_probe.first_unit(""), "System.IndexOutOfRangeException",
     "Index was outside the bounds of the array."),
    (lambda: conv_probe.parse_guid("00112233"), "System.FormatException",
     "Guid should contain 32 digits with 4 dashes (xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx)."),
    (lambda: conv_probe.utf8(None), "System.ArgumentNullException",
     "String reference not set to an instance of a String.\nParameter name: s"),
], ids=["checked-narrowing", "checked-unsigned", "quotient", "divide-by-zero", "null", "index", "format",
        "argument-null"])
def test_managed_exceptions_arrive_through_the_error_bridge(call, exc_type, message):
    with pytest.raises(RuntimeError) as info:
        call()
    assert type(info.value) is RuntimeError
    assert str(info.value) == managed_error(exc_type, message)
    assert info.value.__cause__ is None and info.value.__context__ is None
    assert conv_probe.divide(7, -2) == -3  # nothing is left pending: the next call works
