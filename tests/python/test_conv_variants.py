"""Open-typed (System.Object), nullable and by-reference arguments.

`variant_probe` parses its arguments with the runtime's converters as
generated wrappers do; the assembly "Tovrin.Testing.Variant" reads the records
with its own declaration of their layout and the module's read and buffer
callbacks, and builds what it read back through the write callbacks.
"""

import array
import enum
import re
import sys
import uuid
from datetime import date, datetime, time, timedelta, timezone, tzinfo
from decimal import Decimal

import pytest

import standin

ASSEMBLY = "Tovrin.Testing.Variant"
RECEIVER = "Tovrin.Testing.Variant.Receiver"


@pytest.fixture(scope="module")
def probe():
    import variant_probe
    variant_probe.start()
    return variant_probe


@pytest.fixture
def handles(platform):
    """Makes new managed objects; the wrappers made over them own the handles."""
    start = platform.live_handles()
    yield platform.new_object
    assert platform.live_handles() == start


def ticks(value):
    """Ticks since 0001-01-01 of a naive datetime."""
    return (value - datetime(1, 1, 1)) // timedelta(microseconds=1) * 10


class Color(enum.IntEnum):
    RED = 2


PLUS_ONE = timezone(timedelta(hours=1))
HOUR = 36000000000
AWARE = datetime(2020, 1, 2, 3, 4, 5, 6, tzinfo=PLUS_ONE)
A_UUID = uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")

# id, value, kind, what the managed side read, what it built back (SAME: the
# very object). Wrappers are made per test: the value is a factory then.
SAME = object()
KINDS = [
    ("none", None, 0, "None", None),
    ("class", lambda p, new: p.wrap(new("Tovrin.Testing.Variant.Sample")), 1,
     "class Tovrin.Testing.Variant.Sample", None),
    ("structure", lambda p, new: p.wrap(new("Tovrin.Testing.Variant.Point"), True), 2,
     "structure Tovrin.Testing.Variant.Point", None),
    ("str", "h\xe9llo", 3, "String(1):h\xe9llo", "h\xe9llo"),
    ("str-astral", "a\U0001F600", 3, "String(4):a\U0001F600", "a\U0001F600"),
    ("str-subclass", type("S", (str,), {})("ab"), 3, "String(1):ab", "ab"),
    ("bytes", b"\x00\xff", 4, "Bytes(2):00ff", bytearray(b"\x00\xff")),
    ("bytearray", bytearray(b"ab"), 4, "Bytes(2):6162", bytearray(b"ab")),
    ("memoryview", memoryview(b"xyz")[1:], 4, "Bytes(2):797a", bytearray(b"yz")),
    ("bool", True, 5, "Boolean:true", True),
    ("int", 1, 6, "Int32:1", 1),
    ("int64", 2**31, 6, "Int64:2147483648", 2**31),
    ("uint64", 2**63, 6, "UInt64:9223372036854775808", 2**63),
    ("intenum", Color.RED, 6, "Int32:2", 2),
    ("float", 1.5, 7, "Double:1.5", 1.5),
    ("decimal", Decimal("-1.25"), 8, "Decimal:125,0,0,80020000", Decimal("-1.25")),
    ("decimal-tuple", Decimal("12.5").as_tuple(), 9, "Decimal:125,0,0,00010000", Decimal("12.5")),
    ("datetime", datetime(2020, 1, 2, 3, 4, 5, 6), 10,
     "DateTime:%d" % ticks(datetime(2020, 1, 2, 3, 4, 5, 6)), datetime(2020, 1, 2, 3, 4, 5, 6)),
    ("datetime-aware", AWARE, 10,
     "DateTimeOffset:%d,%d" % (ticks(AWARE.replace(tzinfo=None)), HOUR), AWARE),
    ("date", date(2020, 1, 2), 11, "DateTime:%d" % ticks(datetime(2020, 1, 2)), datetime(2020, 1, 2)),
    ("time", time(1, 2, 3), 12, "DateTime:%d" % ticks(datetime(1, 1, 1, 1, 2, 3)), datetime(1, 1, 1, 1, 2, 3)),
    ("time-aware", time(1, 30, tzinfo=PLUS_ONE), 12, "DateTimeOffset:%d,%d" % (3 * HOUR // 2, HOUR),
     datetime(1, 1, 1, 1, 30, tzinfo=PLUS_ONE)),
    ("timedelta", timedelta(microseconds=-1), 13, "TimeSpan:-10", timedelta(microseconds=-1)),
    ("uuid", A_UUID, 14, "Guid:33221100554477668899aabbccddeeff", A_UUID),
    ("list", [1, "a"], 15, "List", SAME),
    ("tuple", (1, 2), 16, "Tuple", SAME),
]


@pytest.mark.clr
@pytest.mark.parametrize("value, kind, text, rebuilt", [k[1:] for k in KINDS], ids=[k[0] for k in KINDS])
def test_variant_kinds(probe, handles, value, kind, text, rebuilt):
    made = callable(value)
    if made:
        value = value(probe, handles)
    got_kind, field = probe.classify(value)
    assert got_kind == kind
    if kind in (1, 2):
        assert field != 0  # the managed handle, not the object
        assert field != id(value)
    else:
        assert field is value
    got_kind, got_text, got_value = probe.decode(value)
    assert (got_kind, got_text) == (kind, text)
    if rebuilt is SAME:
        assert got_value is value
    else:
        assert got_value == rebuilt
        assert type(got_value) is type(rebuilt)
    if made:
        del value  # releases the handle; the fixture checks that none is left


@pytest.mark.clr
def test_wrapped_handle_is_what_the_managed_side_receives(probe, platform):
    handle = platform.new_object("Tovrin.Testing.Variant.Sample")
    wrapper = probe.wrap(handle)
    assert probe.classify(wrapper) == (1, handle)
    del wrapper  # the wrapper owned the handle and releases it


class ListSubclass(list):
    pass


class TupleSubclass(tuple):
    pass


class ForgedWrapper:
    """Copies the host mark; its instances hold no managed handle."""
    _tovrin_clr_host = None


class ForgedStructure:
    _tovrin_clr_host = Ellipsis


UNKNOWN = [
    ("list-subclass", lambda p: ListSubclass([1])),
    ("tuple-subclass", lambda p: TupleSubclass((1,))),
    ("set", lambda p: {1}),
    ("dict", lambda p: {1: 2}),
    ("array", lambda p: array.array("b", [1])),
    ("object", lambda p: object()),
    ("complex", lambda p: 1j),
    ("forged-class", lambda p: ForgedWrapper()),
    ("forged-structure", lambda p: ForgedStructure()),
    ("null-handle", lambda p: p.wrap(0)),
]


@pytest.mark.clr
@pytest.mark.parametrize("make", [u[1] for u in UNKNOWN], ids=[u[0] for u in UNKNOWN])
def test_unknown_variant_type(probe, make):
    with pytest.raises(TypeError, match="^unknown variant type$"):
        probe.classify(make(probe))


def test_wrapper_of_another_module_passes_with_its_handle(probe):
    wrapper_probe = pytest.importorskip("wrapper_probe")
    handle = standin.new_object("Tovrin.Testing.Variant.Sample")
    other = wrapper_probe.wrap(handle)
    assert type(other).__module__ != probe.__name__
    assert probe.classify(other) == (1, handle)
    assert probe.decode(other)[:2] == (1, "class Tovrin.Testing.Variant.Sample")


class BrokenZone(tzinfo):
    def utcoffset(self, dt):
        raise ZeroDivisionError("no offset")


@pytest.mark.clr
@pytest.mark.parametrize("value, error, message", [
    (2**64, TypeError, "can't build integer value from 'int'"),
    (-2**63 - 1, TypeError, "can't build integer value from 'int'"),
    (datetime(2020, 1, 1, tzinfo=BrokenZone()), ZeroDivisionError, "no offset"),
    (timedelta(days=999999999), OverflowError, "value too large or too small for .Net TimeSpan"),
], ids=["int-too-big", "int-too-small", "utcoffset-raises", "timespan-overflow"])
def test_managed_read_failure_reaches_the_caller(probe, value, error, message):
    # The value is classified; reading it on the managed side fails, and that
    # call's Python error is what the caller gets.
    probe.classify(value)
    with pytest.raises(error, match="^%s$" % re.escape(message)):
        probe.decode(value)


@pytest.mark.clr
def test_failed_type_lookup_fails_the_conversion(probe, monkeypatch):
    monkeypatch.setitem(sys.modules, "decimal", None)
    assert probe.classify(1.5)[0] == 7  # decided before any lookup
    with pytest.raises(ImportError):
        probe.classify("text")


# A zone-aware value becomes a DateTimeOffset, which holds only UTC times within
# the calendar (test_conv_dates has the other limits).
@pytest.mark.clr
def test_datetimeoffset_the_managed_side_cannot_hold(probe):
    with pytest.raises(RuntimeError) as info:
        probe.decode(time(0, 30, tzinfo=PLUS_ONE))
    assert str(info.value) == (
        "Proxy error(System.ArgumentOutOfRangeException): The UTC time represented when the offset is applied "
        "must be between year 0 and 10,000.\nParameter name: offset")


def test_managed_exception_while_decoding(probe):
    standin.script_raise(ASSEMBLY, RECEIVER, "Decode", "System.InvalidCastException", "no")
    with pytest.raises(RuntimeError, match="InvalidCastException"):
        probe.decode("x")


def test_failure_status_without_error_is_a_system_error(probe):
    standin.script_result(ASSEMBLY, RECEIVER, "Decode", 0)
    with pytest.raises(SystemError, match="^Decode failed without an error$"):
        probe.decode("x")


# ---- nullable ------------------------------------------------------------------

NULLABLE = [
    ("Int32", None, (0, None)),
    ("Int32", 5, (1, 5)),
    ("Int32", 0, (1, 0)),
    ("Double", 1.5, (1, 1.5)),
    ("Boolean", False, (1, False)),
    ("DateTime", datetime(2020, 1, 2), (1, ticks(datetime(2020, 1, 2)))),
    ("Guid", A_UUID, (1, A_UUID.bytes_le)),
    ("Object", None, (0, None)),
    ("Object", "x", (1, (3, "x"))),
]


@pytest.mark.clr
@pytest.mark.parametrize("element, value, expected", NULLABLE)
def test_nullable(probe, element, value, expected):
    assert probe.nullable(element, value) == expected


@pytest.mark.clr
@pytest.mark.parametrize("element, value, error, message", [
    ("Int32", "5", TypeError, "can't build 'Int32' from 'str'"),
    ("Int32", 2**31, OverflowError, "value too big to convert to 'Int32'"),
    ("Boolean", 0, TypeError, "can't build bool from 'int'"),
    ("Object", {1}, TypeError, "unknown variant type"),
])
def test_nullable_element_errors_stand(probe, element, value, error, message):
    with pytest.raises(error) as info:
        probe.nullable(element, value)
    assert str(info.value) == message


@pytest.mark.clr
def test_nullable_property_through_the_managed_side(probe, standin_control):
    if standin_control:
        standin_control.log()
    probe.set_nullable_int32(None)
    assert probe.get_nullable_int32() is None
    probe.set_nullable_int32(5)
    assert probe.get_nullable_int32() == 5
    if standin_control:  # the stand-in's log shows the has-value flag crossing beside the value
        calls = [line.split("::", 1)[1] for line in standin_control.log_lines() if "NullableInt32" in line]
        assert calls == ["SetNullableInt32(0, 0)", "GetNullableInt32()", "SetNullableInt32(1, 5)", "GetNullableInt32()"]
    with pytest.raises(TypeError, match="can't build 'Int32' from 'str'"):
        probe.set_nullable_int32("5")


# ---- by reference --------------------------------------------------------------

BYREF = [
    ("Int32", [], -7),
    ("Int32", [None], -7),
    ("Int32", [5], 5),
    ("Int32", [5, "ignored"], 5),
    ("Object", [], (0, None)),
    ("Object", [None], (0, None)),
    ("Object", ["s", 7], (3, "s")),
    ("Object", [[1]], (15, [1])),
]


@pytest.mark.clr
@pytest.mark.parametrize("element, value, expected", BYREF)
def test_byref_input(probe, element, value, expected):
    assert probe.byref(element, value) == expected


@pytest.mark.clr
@pytest.mark.parametrize("element, value, error, message", [
    ("Int32", (5,), TypeError, "argument should be empty list or list contains default value, not 'tuple'"),
    ("Int32", ListSubclass([5]), TypeError,
     "argument should be empty list or list contains default value, not 'ListSubclass'"),
    ("Int32", None, TypeError, "argument should be empty list or list contains default value, not 'NoneType'"),
    ("Int32", ["5"], TypeError, "can't build 'Int32' from 'str'"),
    ("Object", [{1}], TypeError, "unknown variant type"),
])
def test_byref_errors(probe, element, value, error, message):
    with pytest.raises(error) as info:
        probe.byref(element, value)
    assert str(info.value) == message


@pytest.mark.clr
@pytest.mark.parametrize("field_value, seen, after", [
    ([], "default", ["f=default"]),
    ([None], "default", ["f=default"]),
    (["s", 7], "String(1):s", ["f=String(1):s", 7]),
    ([2.5], "Double:2.5", ["f=Double:2.5"]),
], ids=["empty", "none", "str-and-more", "float"])
def test_out_value_through_the_managed_side(probe, standin_control, field_value, seen, after):
    if standin_control:
        standin_control.log()
    assert probe.get_value(field_name="f", field_value=field_value) is True
    assert field_value == after
    if standin_control:
        assert [line.split("::", 1)[1] for line in standin_control.log_lines() if "GetValue" in line] == \
            ["GetValue('f', %s)" % seen]


@pytest.mark.clr
def test_out_value_when_not_found(probe):
    out = ["old"]
    assert probe.get_value("", out) is False
    assert out == [None]


def test_out_value_failure_leaves_the_list(probe):
    standin.script_raise(ASSEMBLY, RECEIVER, "GetValue", "System.Exception", "boom")
    out = ["in"]
    with pytest.raises(RuntimeError, match="boom"):
        probe.get_value("f", out)
    assert out == ["in"]
    with pytest.raises(TypeError, match="not 'tuple'"):
        probe.get_value("f", ("in",))


@pytest.mark.clr
def test_push_out_value_references(probe):
    value = object()
    before = sys.getrefcount(value)
    empty, full = [], ["old", 2]
    probe.push_out(empty, value)
    probe.push_out(full, value)
    assert empty == [value] and full == [value, 2]
    assert sys.getrefcount(value) == before + 2  # exactly one per list
    del empty, full
    assert sys.getrefcount(value) == before


@pytest.mark.clr
@pytest.mark.parametrize("handed", [0, 1, 3])
def test_out_object_guard_releases_what_was_not_handed_over(probe, handed):
    objects = (object(), object(), object())
    before = [sys.getrefcount(o) for o in objects]
    passed = probe.objstack(objects, handed)
    assert passed == list(objects[:handed])
    del passed
    assert [sys.getrefcount(o) for o in objects] == before


# ---- positional-argument helpers -------------------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("given, name, low, high, message", [
    (0, None, 1, 1, "function takes exactly 1 argument (0 given)"),
    (3, "read", 0, 1, "read() takes at most 1 argument (3 given)"),
    (2, "pop", 0, 1, "pop() takes at most 1 argument (2 given)"),
    (0, "f", 2, 3, "f() takes at least 2 arguments (0 given)"),
    (4, "f", 2, 2, "f() takes exactly 2 arguments (4 given)"),
])
def test_args_count_out_of_range(probe, given, name, low, high, message):
    with pytest.raises(TypeError) as info:
        probe.args_count(given, name, low, high)
    assert str(info.value) == message


@pytest.mark.clr
@pytest.mark.parametrize("given", [0, 1])
def test_args_count_in_range(probe, given):
    assert probe.args_count(given, "pop", 0, 1) is False


class Index:
    def __index__(self):
        return 4


@pytest.mark.clr
@pytest.mark.parametrize("arguments, expected", [
    ((None,), 9),
    ((3,), 3),
    ((-2, "ignored"), -2),
    ((Index(),), 4),
    ((True,), 1),
    ((), 9),
])
def test_optional_ssize(probe, arguments, expected):
    assert probe.optional_ssize(arguments, 9) == expected


@pytest.mark.clr
@pytest.mark.parametrize("arguments, error, message", [
    ((2**70,), OverflowError, None),
    (("1",), TypeError, "argument should be integer or None, not 'str'"),
    ((1.0,), TypeError, "argument should be integer or None, not 'float'"),
])
def test_optional_ssize_errors(probe, arguments, error, message):
    with pytest.raises(error) as info:
        probe.optional_ssize(arguments, 9)
    if message:
        assert str(info.value) == message
