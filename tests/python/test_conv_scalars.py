"""Scalars, strings, bytes and Guids between Python and the managed side.

The converters are reached directly through conv_probe; the builders and the
read, write and buffer callbacks are reached through the members of the test
assembly "Tovrin.Testing.Conv", which use them as a wrapper assembly does.
"""
import array
import enum
import math
import struct
import sys
import types
import uuid
from decimal import Decimal, DecimalTuple

import pytest

import conv_probe

pytestmark = pytest.mark.clr

PYTHON_ERROR = "Proxy error(Tovrin.Testing.PythonError): "


class Int(int):
    pass


class Color(enum.IntEnum):
    RED = 7


class FailingDecimal(Decimal):
    def as_tuple(self):
        raise ZeroDivisionError("as_tuple failed")


def convert(kind, value):
    return getattr(conv_probe, "to_" + kind)(value)


# ---- integers ------------------------------------------------------------------

@pytest.mark.parametrize("kind, value, expected", [
    # bounds of every width
    ("int8", -128, -128), ("int8", 127, 127),
    ("uint8", 0, 0), ("uint8", 255, 255),
    ("int16", -32768, -32768), ("int16", 32767, 32767),
    ("uint16", 65535, 65535),
    ("int32", -2**31, -2**31), ("int32", 2**31 - 1, 2**31 - 1),
    ("uint32", 2**32 - 1, 2**32 - 1),
    ("int64", -2**63, -2**63), ("int64", 2**63 - 1, 2**63 - 1),
    ("uint64", 2**64 - 1, 2**64 - 1),
    # int subclasses, enumeration members included
    ("int32", Int(-5), -5), ("uint8", Color.RED, 7),
    # floats truncate toward zero
    ("int16", 3.9, 3), ("int16", -3.9, -3), ("uint8", -0.5, 0), ("uint8", 255.9, 255),
    ("int8", -128.7, -128), ("int64", -2.0**63, -2**63), ("uint32", 4294967295.5, 2**32 - 1),
    ("uint64", 2.0**63, 2**63), ("uint64", float(2**64 - 2048), 2**64 - 2048),
    # decimals and decimal tuples
    ("uint8", Decimal("12.7"), 12), ("int8", Decimal("-12.7"), -12), ("int8", Decimal("-0.5"), 0),
    ("uint8", Decimal("25E+1"), 250), ("uint8", Decimal("255"), 255),
    ("int8", Decimal("127"), 127), ("int8", Decimal("-128"), -128), ("int8", Decimal("-12E+1"), -120),
    ("int16", DecimalTuple(1, (3, 2, 7, 6, 8), 0), -32768),
    ("uint16", Decimal("6553.59"), 6553),
    ("int32", Decimal("-0"), 0), ("int32", Decimal("0E+1000"), 0), ("int32", Decimal("9E-1000"), 0),
    ("int64", Decimal(2**63 - 1), 2**63 - 1), ("int64", Decimal(-2**63), -2**63),
    ("uint64", Decimal(2**64 - 1), 2**64 - 1), ("uint64", Decimal("1844674407370955161.59"), 1844674407370955161),
    ("int32", DecimalTuple(0, (1,), 10**30), None),  # exponent beyond 64 bits: too large, see below
])
def test_integer_converters_accept(kind, value, expected):
    if expected is None:
        with pytest.raises(OverflowError, match="value too large for 'Int32'"):
            convert(kind, value)
        return
    result = convert(kind, value)
    assert result == expected and type(result) is int


PY_OVERFLOW = None  # CPython's own OverflowError text


@pytest.mark.parametrize("kind, value, error, text", [
    # ints out of the managed range
    ("int8", 128, OverflowError, "value too big to convert to 'SByte'"),
    ("int8", -129, OverflowError, "value too small to convert to 'SByte'"),
    ("uint8", 256, OverflowError, "value too big to convert to 'Byte'"),
    ("int16", -32769, OverflowError, "value too small to convert to 'Int16'"),
    ("uint16", 65536, OverflowError, "value too big to convert to 'UInt16'"),
    ("int32", 2**31, OverflowError, "value too big to convert to 'Int32'"),
    ("uint32", 2**32, OverflowError, "value too big to convert to 'UInt32'"),
    ("uint8", -1, OverflowError, PY_OVERFLOW), ("uint32", -1, OverflowError, PY_OVERFLOW),
    ("int64", 2**63, OverflowError, PY_OVERFLOW), ("int64", 2**64, OverflowError, PY_OVERFLOW),
    ("uint64", 2**64, OverflowError, PY_OVERFLOW), ("uint64", -1, OverflowError, PY_OVERFLOW),
    ("int32", 2**64, OverflowError, PY_OVERFLOW),
    # floats that do not fit are refused instead of wrapping
    ("uint8", 256.0, OverflowError, "value too big to convert to 'Byte'"),
    ("uint8", -1.0, OverflowError, "value too small to convert to 'Byte'"),
    ("int8", 128.0, OverflowError, "value too big to convert to 'SByte'"),
    ("int32", 2.0**31, OverflowError, "value too big to convert to 'Int32'"),
    ("int64", 2.0**63, OverflowError, "value too big to convert to 'Int64'"),
    ("uint64", 2.0**64, OverflowError, "value too big to convert to 'UInt64'"),
    ("int32", math.inf, OverflowError, "value too big to convert to 'Int32'"),
    ("int32", -math.inf, OverflowError, "value too small to convert to 'Int32'"),
    ("int16", math.nan, ValueError, "cannot convert float NaN to 'Int16'"),
    # decimals
    ("uint8", Decimal("-0.5"), OverflowError, "value too small for 'Byte'"),
    ("uint8", Decimal("26E+1"), OverflowError, "value too large for 'Byte'"),
    ("uint8", Decimal("256"), OverflowError, "value too large for 'Byte'"),
    ("int8", Decimal("128"), OverflowError, "value too large for 'SByte'"),
    ("int8", Decimal("-129"), OverflowError, "value too small for 'SByte'"),
    ("int8", Decimal("13E+1"), OverflowError, "value too large for 'SByte'"),
    ("int8", Decimal("-13E+1"), OverflowError, "value too small for 'SByte'"),
    ("uint64", Decimal(2**64), OverflowError, "value too large for 'UInt64'"),
    ("int64", Decimal(-2**63 - 1), OverflowError, "value too small for 'Int64'"),
    ("int32", Decimal("NaN"), OverflowError, "value is not a number"),
    ("int32", Decimal("sNaN"), OverflowError, "value is not a number"),
    # the exponent is tested before the sign
    ("int32", Decimal("-Infinity"), OverflowError, "value too large for .Net 'Int32'"),
    ("uint8", Decimal("-Infinity"), OverflowError, "value too large for .Net 'Byte'"),
    ("int32", DecimalTuple(0, (1,), "x"), TypeError, "can't build 'Int32' from exponent value 'x'"),
    ("int32", DecimalTuple(0, (1,), 1.0), TypeError, "unknown exponent type 'float'"),
    # hand-made tuples cannot smuggle in values a Decimal never has
    ("int32", DecimalTuple(0, (12,), 0), ValueError, "coefficient must be a tuple of digits"),
    ("int32", DecimalTuple(0, (-1,), 0), ValueError, "coefficient must be a tuple of digits"),
    ("int32", DecimalTuple(0, 5, 0), ValueError, "coefficient must be a tuple of digits"),
    ("int32", DecimalTuple(2, (1,), 0), ValueError, "sign must be an integer with the value 0 or 1"),
    ("int32", FailingDecimal("1"), ZeroDivisionError, "as_tuple failed"),
    # everything else, bool included
    ("int32", True, TypeError, "can't build 'Int32' from 'bool'"),
    ("uint8", "1", TypeError, "can't build 'Byte' from 'str'"),
    ("int64", None, TypeError, "can't build 'Int64' from 'NoneType'"),
    ("uint64", (1, 2), TypeError, "can't build 'UInt64' from 'tuple'"),
])
def test_integer_converters_refuse(kind, value, error, text):
    with pytest.raises(error) as caught:
        convert(kind, value)
    if text is not None:
        assert str(caught.value) == text
    assert type(caught.value) is error


def test_decimal_types_are_looked_up_on_every_call(monkeypatch):
    monkeypatch.setitem(sys.modules, "decimal", None)
    with pytest.raises(ImportError, match="Unable to import the specified module decimal"):
        conv_probe.to_int32("1")
    assert conv_probe.to_int32(5) == 5  # ints and floats never need the lookup


@pytest.mark.parametrize("exponent, error, text", [
    (-3, None, None),
    (True, None, None),
    ("F", OverflowError, "value too large for .Net 'Int16'"),
    ("n", OverflowError, "value is not a number"),
    ("N", OverflowError, "value is not a number"),
    ("f", TypeError, "can't build 'Int16' from exponent value 'f'"),
    (b"F", TypeError, "unknown exponent type 'bytes'"),
])
def test_is_non_convertable_py_decimal(exponent, error, text):
    if error is None:
        assert conv_probe.is_non_convertable(exponent, "Int16") is False
    else:
        with pytest.raises(error) as caught:
            conv_probe.is_non_convertable(exponent, "Int16")
        assert str(caught.value) == text


@pytest.mark.parametrize("echo, value", [
    ("echo_int32", -2**31), ("echo_int32", 2**31 - 1),
    ("echo_uint32", 0), ("echo_uint32", 2**32 - 1),
    ("echo_int64", -2**63), ("echo_int64", 2**63 - 1),
    ("echo_uint64", 2**63), ("echo_uint64", 2**64 - 1),
])
def test_integers_come_back_through_the_write_callbacks(echo, value):
    result = getattr(conv_probe, echo)(value)
    assert result == value and type(result) is int


@pytest.mark.parametrize("value, kind", [
    (0, 1), (-1, 1), (2**31 - 1, 1), (-2**31, 1), (Color.RED, 1),
    (2**31, 2), (-2**31 - 1, 2), (2**63 - 1, 2), (-2**63, 2),
    (2**63, 3), (2**64 - 1, 3),
])
def test_read_vers_long_picks_the_managed_type(value, kind):
    assert conv_probe.read_vers_long(value) == (kind, int(value))


@pytest.mark.parametrize("value", [2**64, -2**63 - 1])
def test_read_vers_long_refuses_ints_beyond_64_bits(value):
    with pytest.raises(RuntimeError) as caught:
        conv_probe.read_vers_long(value)
    assert str(caught.value) == PYTHON_ERROR + "TypeError: can't build integer value from 'int'\n"


# ---- floating point --------------------------------------------------------------

def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


@pytest.mark.parametrize("kind, value, expected", [
    ("double", 1.5, 1.5), ("double", -0.0, -0.0), ("double", math.inf, math.inf),
    ("double", type("F", (float,), {})(2.5), 2.5),
    ("double", 7, 7.0), ("double", -2**63, -2.0**63),
    ("double", 2**63, 2.0**63), ("double", 2**64 - 1, 2.0**64),  # through the unsigned read
    ("double", Color.RED, 7.0),
    ("single", 0.1, single(0.1)), ("single", 16777217, 16777216.0),
    ("single", math.inf, math.inf), ("single", -math.inf, -math.inf),
])
def test_float_converters_accept(kind, value, expected):
    result = convert(kind, value)
    assert result == expected and math.copysign(1, result) == math.copysign(1, expected)


def test_float_converters_keep_nan():
    assert math.isnan(conv_probe.to_single(math.nan))
    assert math.isnan(conv_probe.to_double(math.nan))


@pytest.mark.parametrize("kind, value, error, text", [
    ("double", 2**70, OverflowError, None), ("single", 2**70, OverflowError, None),
    # A finite value beyond single precision is refused, not made infinite.
    ("single", 1e300, OverflowError, "value too large for .Net Single"),
    ("single", -1e39, OverflowError, "value too large for .Net Single"),
    ("double", -2**63 - 1, OverflowError, None),
    ("double", True, TypeError, "can't build 'Double' from 'bool'"),
    ("single", "1.5", TypeError, "can't build 'Single' from 'str'"),
    ("double", Decimal("1.5"), TypeError, "can't build 'Double' from 'decimal.Decimal'"),
    ("single", None, TypeError, "can't build 'Single' from 'NoneType'"),
])
def test_float_converters_refuse(kind, value, error, text):
    with pytest.raises(error) as caught:
        convert(kind, value)
    if text is not None:
        assert str(caught.value) == text


@pytest.mark.parametrize("echo, value, expected", [
    ("echo_double", 1.25, 1.25), ("echo_double", -1e308, -1e308), ("echo_double", 3, 3.0),
    ("echo_single", 0.1, single(0.1)), ("echo_single", 3.4e38, single(3.4e38)),
])
def test_floats_come_back_through_the_write_callback(echo, value, expected):
    result = getattr(conv_probe, echo)(value)
    assert result == expected and type(result) is float


class WithFloat:
    def __float__(self):
        return 2.5


class WithIndex:
    def __index__(self):
        return 4


@pytest.mark.parametrize("value, expected", [
    (1.5, 1.5), (-1.0, -1.0), (3, 3.0), (WithFloat(), 2.5),
    pytest.param(WithIndex(), 4.0, marks=pytest.mark.skipif(sys.version_info < (3, 8),
                                                           reason="__index__ for float() came in 3.8")),
])
def test_read_py_double_uses_pythons_float_conversion(value, expected):
    assert conv_probe.read_double(value) == expected


def test_read_py_double_failure_reaches_the_managed_side():
    with pytest.raises(RuntimeError) as caught:
        conv_probe.read_double("1.5")
    assert str(caught.value) == PYTHON_ERROR + "TypeError: must be real number, not str\n"


# ---- bool ----------------------------------------------------------------------------

@pytest.mark.parametrize("value", [True, False])
def test_bool_round_trip(value):
    assert conv_probe.to_bool(value) is value
    # The stand-in sets bits above the low byte: only the low byte may count.
    assert conv_probe.echo_bool(value) is value
    assert conv_probe.read_bool(value) is value


@pytest.mark.parametrize("value, name", [(1, "int"), (0, "int"), (None, "NoneType"), (1.0, "float")])
def test_bool_converter_accepts_only_bool(value, name):
    with pytest.raises(TypeError, match=r"^can't build bool from '%s'$" % name):
        conv_probe.to_bool(value)


# ---- char ------------------------------------------------------------------------------

@pytest.mark.parametrize("text", ["a", "\x00", "\xe9", "\u20ac", "\ufeff", "\uffff",
                                  type("S", (str,), {})("z")])
def test_char_round_trip(text):
    assert conv_probe.to_char(text) == ord(text)
    assert conv_probe.echo_char(text) == text


@pytest.mark.parametrize("value, error, text", [
    ("", TypeError, "string must contain one UTF-16 code unit"),
    ("ab", TypeError, "string must contain one UTF-16 code unit"),
    ("\U0001F600", TypeError, "string must contain one UTF-16 code unit"),
    (None, TypeError, "can't build Char from 'NoneType'"),
    (65, TypeError, "can't build Char from 'int'"),
    (b"a", TypeError, "can't build Char from 'bytes'"),
    ("\ud800", UnicodeEncodeError, None),  # the encoder's own error
])
def test_char_converter_refuses(value, error, text):
    with pytest.raises(error) as caught:
        conv_probe.to_char(value)
    if text is not None:
        assert str(caught.value) == text


def test_char_builder_decodes_a_lone_surrogate_as_the_str_builder_does():
    with pytest.raises(LookupError, match="unknown error handler name ''"):
        conv_probe.echo_char_unit(0xD800)


# ---- strings ---------------------------------------------------------------------------

@pytest.mark.parametrize("value, length, width, data", [
    (None, -1, 0, None),
    ("", 0, 1, b""),
    ("abc", 3, 1, b"abc"),
    ("caf\xe9\xff", 5, 1, "caf\xe9\xff".encode("latin-1")),
    ("\u0100\u20ac", 2, 2, "\u0100\u20ac".encode("utf-16-le")),
    ("a\U0001F600", 2, 4, "a\U0001F600".encode("utf-32-le")),  # code points, not UTF-16 units
    (type("S", (str,), {})("sub"), 3, 1, b"sub"),
])
def test_string_converter_describes_the_storage_in_place(value, length, width, data):
    assert conv_probe.to_string(value) == (length, width, data)


@pytest.mark.parametrize("value, name", [(5, "int"), (b"abc", "bytes"), (["a"], "list")])
def test_string_converter_refuses(value, name):
    with pytest.raises(TypeError, match=r"^can't build String from '%s'$" % name):
        conv_probe.to_string(value)


STRINGS = [
    "", "abc", "caf\xe9", "\u0100\u20ac\uffff", "\U0001F600", "mixed \xe9 \u20ac \U0001F600 \U0010FFFF",
    "\ufeffa leading U+FEFF stays a character", "nul\x00inside",
    # the widest character picks the kind: at the edges of one byte and of the surrogates
    "\x7f\x80\xff", "\ud7ff\ue000",
]


@pytest.mark.parametrize("text", STRINGS)
def test_strings_come_back_through_the_str_builder(text):
    assert conv_probe.echo_string(text) == text
    assert conv_probe.read_string(text) == text
    assert conv_probe.echo_u16_holder(text) == text
    assert conv_probe.echo_unraisable(text) == text


def test_the_managed_side_sees_width_4_code_points_as_surrogate_pairs():
    assert conv_probe.utf16_length("\U0001F600") == 2
    assert conv_probe.utf16_length("a\U0010FFFFb") == 4
    assert conv_probe.utf16_length("\xe9\u20ac") == 2
    assert conv_probe.utf16_length(None) == -1
    assert conv_probe.echo_string(None) is None


def test_str_builder_refuses_a_lone_surrogate_through_the_empty_error_handler():
    with pytest.raises(LookupError, match="unknown error handler name ''"):
        conv_probe.echo_string("a\ud800b")


# ---- byte arrays ----------------------------------------------------------------------

@pytest.mark.parametrize("value, expected", [
    (None, (0, -1, None)),
    (b"", (1, 0, b"")),
    (b"abc", (1, 3, b"abc")),
    (bytearray(b"\x00\xff"), (1, 2, b"\x00\xff")),
    (memoryview(b"xyz")[1:], (1, 2, b"yz")),
    (array.array("H", [1, 2]), (1, 4, struct.pack("=HH", 1, 2))),
])
def test_bytes_converter(value, expected):
    assert conv_probe.to_bytes(value) == expected


@pytest.mark.parametrize("value, error, text", [
    ([1, 2], TypeError, "can't build byte[] from 'list'"),
    ("abc", TypeError, "can't build byte[] from 'str'"),
    (5, TypeError, "can't build byte[] from 'int'"),
    (memoryview(b"abcdef")[::2], BufferError, "can't get internal buffer"),
])
def test_bytes_converter_refuses(value, error, text):
    with pytest.raises(error) as caught:
        conv_probe.to_bytes(value)
    assert str(caught.value) == text


def test_bytes_are_passed_in_place_and_the_view_is_released():
    data = bytearray(b"in place")
    assert conv_probe.bytes_in_place(memoryview(data), data)
    assert conv_probe.to_bytes(data) == (1, 8, b"in place")
    data.extend(b"!")  # would raise BufferError while a view were still held
    assert conv_probe.read_buffer(data) == bytearray(b"in place!")
    data.extend(b"?")


@pytest.mark.parametrize("value, expected", [
    (b"abc", bytearray(b"abc")), (b"", bytearray()), (None, None),
    (memoryview(bytearray(b"\x01\x02")), bytearray(b"\x01\x02")),
])
def test_bytes_come_back_as_bytearray(value, expected):
    result = conv_probe.echo_bytes(value)
    assert result == expected and type(result) is type(expected)


def test_buffer_callbacks():
    assert conv_probe.buffer_view_size() == 80  # the buffer view record on the supported 64-bit builds
    assert conv_probe.read_buffer(array.array("b", [1, -1])) == bytearray(b"\x01\xff")
    with pytest.raises(RuntimeError) as caught:
        conv_probe.read_buffer([1])
    assert str(caught.value) == PYTHON_ERROR + "BufferError: can't get internal buffer\n"


# ---- Guid ------------------------------------------------------------------------------

SAMPLE = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")
SAMPLE_GUID = bytes.fromhex("33221100554477668899aabbccddeeff")


class SubUUID(uuid.UUID):
    pass


class ShortBytesLe(uuid.UUID):
    @property
    def bytes_le(self):
        return b"\x01"


@pytest.mark.parametrize("value", [SAMPLE, SubUUID(str(SAMPLE))])
def test_guid_round_trip(value):
    assert conv_probe.to_guid(value) == SAMPLE_GUID
    for result in (conv_probe.echo_guid(value), conv_probe.read_guid(value)):
        assert result == SAMPLE and type(result) is uuid.UUID


@pytest.mark.parametrize("value, name", [
    (str(SAMPLE), "str"), (None, "NoneType"), (SAMPLE_GUID, "bytes"),
    (types.SimpleNamespace(bytes_le=SAMPLE_GUID), "types.SimpleNamespace"),
    (ShortBytesLe(str(SAMPLE)), "ShortBytesLe"),
])
def test_guid_converter_refuses(value, name):
    with pytest.raises(TypeError) as caught:
        conv_probe.to_guid(value)
    assert str(caught.value) == "can't build Guid from '%s'" % name


def test_guid_value_converter_copies_bytes_le_without_the_type_test():
    assert conv_probe.to_guid_value(types.SimpleNamespace(bytes_le=SAMPLE_GUID)) == SAMPLE_GUID
    with pytest.raises(AttributeError):
        conv_probe.to_guid_value(object())


def test_guid_type_is_looked_up_on_every_call(monkeypatch):
    monkeypatch.setitem(sys.modules, "uuid", None)
    with pytest.raises(ImportError, match="Unable to import the specified module uuid"):
        conv_probe.to_guid(SAMPLE)
    with pytest.raises(ImportError):
        conv_probe.echo_guid(SAMPLE)
