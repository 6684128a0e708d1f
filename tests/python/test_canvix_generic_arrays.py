"""The drawing module's typed arrays used as Python sequences, for every
element kind: numbers, colours, points, rectangles, byte arrays, GUIDs and
wrapped classes. One table runs every list operation on a managed array and
on a plain Python list of the same items (the document module's arrays run
the same table); the cases after it are the element conversions of each
kind in both directions."""
import decimal
import sys
import uuid

import pytest

import interop_probe as p
import standin
import tovrin.canvix as canvix
from sequence_operations import OPERATIONS, check_operation

ASSEMBLY = "WrpInterop.Tovrin.Canvix"
G = canvix._wrpgen._generic


# name: (managed element, identifier, whether the managed side can order the items)
KINDS = {
    "font family": ("System.Drawing.FontFamily", "3D48B6B2", False),
    "single": ("System.Single", "FCB07591", True),
    "color": ("System.Drawing.Color", "ADFCB9C9", False),
    "point f": ("System.Drawing.PointF", "2A1D6ECF", False),
    "int32": ("System.Int32", "A4A29720", True),
    "encoder parameter": ("System.Drawing.Imaging.EncoderParameter", "91E140D8", False),
    "image codec info": ("System.Drawing.Imaging.ImageCodecInfo", "0B12C88A", False),
    "byte array": ("System.Byte[]", "8A028265", False),
    "guid": ("System.Guid", "59F49626", True),
    "property item": ("System.Drawing.Imaging.PropertyItem", "8606C0B8", False),
    "rectangle f": ("System.Drawing.RectangleF", "37056592", False),
    "region": ("System.Drawing.Region", "90ED2467", False),
    "preview page info": ("System.Drawing.Printing.PreviewPageInfo", "B0C6ACAA", False),
}


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def make(kind, count=6):
    element, eid, _ = KINDS[kind]
    return p.wrap(getattr(G, "_ArrayWrapper_" + eid), standin.new_sequence(element + "[]", element, count))


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("name", OPERATIONS)
@pytest.mark.no_cycles
def test_operation_agrees_with_a_python_list(kind, name):
    check_operation(name, make(kind), make(kind, 3), "array", KINDS[kind][2])


@pytest.mark.parametrize("kind, element_type", [
    ("single", float), ("color", canvix.Color), ("point f", canvix.PointF), ("int32", int),
    ("byte array", bytearray), ("guid", uuid.UUID), ("rectangle f", canvix.RectangleF),
    ("font family", canvix.FontFamily), ("region", canvix.Region)])
def test_elements_come_out_as_their_python_values(kind, element_type):
    x = make(kind, 2)
    items = [x[0], x[1]] + list(x) + x[:]
    assert all(type(item) is element_type for item in items)
    # Every read makes a new, independent object (small ints aside).
    assert x[0] == x[0] and x[0] != x[1]
    if element_type is not int:
        assert x[0] is not x[0]


# ---- element conversions ------------------------------------------------------------------

@pytest.mark.parametrize("kind, value, stored", [
    ("single", 0.1, 0.10000000149011612),      # narrowed to single precision
    ("single", 3, 3.0),
    ("int32", 2147483647, 2147483647),
    ("int32", -2147483648, -2147483648),
    ("int32", 2.9, 2),                          # truncated toward zero
    ("int32", -2.9, -2),
    ("int32", decimal.Decimal(7), 7),
    ("guid", uuid.UUID("00112233-4455-6677-8899-aabbccddeeff"), uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")),
    ("byte array", b"ab", bytearray(b"ab")),
    ("byte array", bytearray(b"\x00\xff"), bytearray(b"\x00\xff")),
    ("byte array", memoryview(b"xyz"), bytearray(b"xyz")),
    ("byte array", None, None),
    ("color", canvix.Color.from_argb(1, 2, 3, 4), canvix.Color.from_argb(1, 2, 3, 4)),
    ("point f", canvix.PointF(1.5, -2.5), canvix.PointF(1.5, -2.5)),
    ("rectangle f", canvix.RectangleF(1, 2, 3, 4), canvix.RectangleF(1, 2, 3, 4)),
])
def test_a_value_assigned_reads_back_converted(kind, value, stored):
    x = make(kind, 2)
    x[1] = value
    assert x[1] == stored and type(x[1]) is type(stored)
    x[:1] = [value]
    assert x[0] == stored


@pytest.mark.parametrize("kind, value, error, text", [
    ("single", True, TypeError, "can't build 'Single' from 'bool'"),
    ("single", "1", TypeError, "can't build 'Single' from 'str'"),
    ("int32", 2147483648, OverflowError, "value too big to convert to 'Int32'"),
    ("int32", -2147483649, OverflowError, "value too small to convert to 'Int32'"),
    ("int32", "1", TypeError, "can't build 'Int32' from 'str'"),
    ("guid", None, TypeError, "can't build Guid from 'NoneType'"),
    ("guid", str(uuid.UUID(int=1)), TypeError, "can't build Guid from 'str'"),
    ("byte array", "ab", TypeError, "can't build byte[] from 'str'"),
    ("byte array", memoryview(b"abcd")[::2], BufferError, "can't get internal buffer"),
    ("color", "red", TypeError, "argument should be Color, not 'str'"),
    ("color", None, TypeError, "argument should be Color, not 'NoneType'"),
    ("point f", canvix.Point(1, 2), TypeError, "argument should be PointF, not 'tovrin.canvix.Point'"),
    ("rectangle f", (1, 2, 3, 4), TypeError, "argument should be RectangleF, not 'tuple'"),
    ("font family", 5, TypeError, "can't build FontFamily value from 'int'"),
])
def test_a_value_of_the_wrong_kind_is_refused_before_any_managed_call(kind, value, error, text):
    x = make(kind, 2)
    before = x[:]
    standin.log()
    for operation in (lambda: x.__setitem__(0, value), lambda: x.__setitem__(slice(0, 1), [value]),
                      lambda: value in x, lambda: x.count(value), lambda: x.index(value)):
        with pytest.raises(error) as raised:
            operation()
        assert str(raised.value) == text
    assert [line for line in standin.log_lines() if "SiApiArray_" in line and "SqLength" not in line] == []
    assert x[:] == before


def test_a_slice_assignment_stops_at_the_first_refused_item():
    x = make("int32", 3)
    with pytest.raises(TypeError):
        x[:] = [7, "eight", 9]
    assert x[:] == [7, 1, 2]


def test_membership_of_none_in_a_byte_array_array_asks_the_managed_side():
    x = make("byte array", 2)
    assert (None in x) is False
    x[1] = None
    assert None in x and x.index(None) == 1 and x[1] is None


def test_repetition_stores_each_element_object_once_per_place():
    x = make("byte array", 2)
    r = x * 2
    assert r[0] is r[2] and r[1] is r[3] and r[0] == bytearray(b"\x00\x01\x02")


def test_guids_travel_in_managed_memory_order():
    x = make("guid", 1)
    # The stand-in's element 0 holds the bytes 0, 1, 2, ... 15 in managed order.
    assert x[0].bytes_le == bytes(range(16))


def test_concatenation_takes_the_other_items_unconverted():
    x = make("single", 1)
    assert x + ["s"] == [0.5, "s"]


def test_a_self_overlapping_slice_assignment_reads_its_source_first():
    x = make("int32", 4)
    # With the managed side declining the whole-slice copy, the items go one by one.
    standin.script_result(ASSEMBLY, "Tovrin.WrpGen.Generic.SiApiArray_A4A29720", "MpSetItems", 0)
    x[::-1] = x
    assert x[:] == [3, 2, 1, 0]


def test_a_failing_enumerator_without_an_error_raises_system_error():
    x = make("color", 2)
    standin.script_result(ASSEMBLY, "Tovrin.WrpGen.Generic.SiApiEnumerator_ADFCB9C9", "MoveNext", 7)
    with pytest.raises(SystemError):
        list(x)


def test_items_read_hold_no_reference_to_the_array():
    x = make("region", 2)
    before = sys.getrefcount(x)
    items = x[:] + list(x)
    assert sys.getrefcount(x) == before and len(items) == 4
