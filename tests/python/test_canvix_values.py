"""The drawing value structures (Color, Point, PointF, Size, SizeF, Rectangle,
RectangleF): construction, fields, equality, the named colours, the members
that ask the managed side, the cast protocol, and the capsules through which
another module converts the values.

The test module canvix_values_probe registers the seven types and their
capsules as the drawing module's root builder does, over the drawing module's wrapper
assembly "WrpInterop.Tovrin.Canvix"; its helpers use the capsules as an importing module
would.
"""
import math
import struct
import weakref

import pytest

import standin
import canvix_values_probe as cv
import tovrin.mirrox as mirrox

ASM = "WrpInterop.Tovrin.Canvix"
WRP = "WrpNs_System.WrpNs_Drawing."
HOSTS = {
    "Color": WRP + "WrpCs_Color_ADFCB9C9",
    "Point": WRP + "WrpCs_Point_DC6A195F",
    "PointF": WRP + "WrpCs_PointF_2A1D6ECF",
    "Size": WRP + "WrpCs_Size_CD3898A9",
    "SizeF": WRP + "WrpCs_SizeF_036F772D",
    "Rectangle": WRP + "WrpCs_Rectangl_D94E3781",
    "RectangleF": WRP + "WrpCs_Rectangl_37056592",
}

Color, Point, PointF, Size, SizeF, Rectangle, RectangleF = (
    cv.Color, cv.Point, cv.PointF, cv.Size, cv.SizeF, cv.Rectangle, cv.RectangleF)
ALL_TYPES = [Color, Point, PointF, Size, SizeF, Rectangle, RectangleF]
NAN = float("nan")

# Record layouts as the managed side reads them (little-endian, no padding).
LAYOUTS = {"Color": "<BBBBi", "Point": "<ii", "PointF": "<dd", "Size": "<ii", "SizeF": "<dd",
           "Rectangle": "<iiii", "RectangleF": "<dddd"}


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def fresh_log():
    standin.reset()
    standin.log()


def calls(member, structure=None):
    prefix = HOSTS[structure] + "::" if structure else "::"
    return [line for line in standin.log_lines() if (prefix + member + "(") in line]


def fields(value):
    names = {Color: "a r g b", Point: "x y", PointF: "x y", Size: "width height", SizeF: "width height",
             Rectangle: "x y width height", RectangleF: "x y width height"}[type(value)]
    return tuple(getattr(value, name) for name in names.split())


def type_error_texts(excinfo):
    """The texts of an overload group's TypeError, whose single argument is their list."""
    (texts,) = excinfo.value.args
    assert isinstance(texts, list)
    return texts


# ---- construction -----------------------------------------------------------------

@pytest.mark.parametrize("make, expected", [
    (lambda: Point(), (0, 0)),
    (lambda: Point(7), (7, 7)),
    (lambda: Point(True), (1, 1)),
    (lambda: Point(2**32 + 3), (3, 3)),
    (lambda: Point(-1), (-1, -1)),
    (lambda: Point(Size(3, 4)), (3, 4)),
    (lambda: Point(1, -2), (1, -2)),
    (lambda: Point(x=1, y=2), (0, 0)),          # keyword arguments are never read
    (lambda: PointF(), (0.0, 0.0)),
    (lambda: PointF(1, 2.5), (1.0, 2.5)),
    (lambda: Size(Point(3, 4)), (3, 4)),
    (lambda: Size(width=1, height=2), (0, 0)),
    (lambda: SizeF(PointF(1, 2)), (1.0, 2.0)),
    (lambda: SizeF(SizeF(1.5, 2.5)), (1.5, 2.5)),
    (lambda: SizeF(3, 4), (3.0, 4.0)),
    (lambda: Rectangle(Point(1, 2), Size(3, 4)), (1, 2, 3, 4)),
    (lambda: Rectangle(1, 2, 3, 4), (1, 2, 3, 4)),
    (lambda: RectangleF(PointF(0, 0.5), SizeF(1, 1)), (0.0, 0.5, 1.0, 1.0)),
    (lambda: RectangleF(0.5, 1, 2, 3), (0.5, 1.0, 2.0, 3.0)),
    (lambda: Color(), (0, 0, 0, 0)),
    (lambda: Color(1, 2, 3), (255, 1, 2, 3)),
    (lambda: Color(4, 1, 2, 3), (4, 1, 2, 3)),
    (lambda: Color(red=1, green=2, blue=3), (0, 0, 0, 0)),
])
def test_construction(make, expected):
    value = make()
    assert fields(value) == expected
    assert all(type(a) is type(b) for a, b in zip(fields(value), expected))


@pytest.mark.parametrize("make, error, text", [
    (lambda: Point(1, 2, 3), AttributeError, "0, 1 or 2 arguments is required (3 given)"),
    (lambda: Point(1.5), TypeError, "integer or \"Size\" is required (got type 'float')"),
    (lambda: Point(PointF(1, 2)), TypeError, "integer or \"Size\" is required (got type 'tovrin.canvix.PointF')"),
    (lambda: Point(2**63), OverflowError, None),
    (lambda: Point(2**31, 0), OverflowError, None),
    (lambda: Point(1.5, 0), TypeError, None),
    (lambda: PointF(1), AttributeError, "0 or 2 arguments is required (1 given)"),
    (lambda: Size(3), TypeError, "\"Point\" is required (got type 'int')"),
    (lambda: Size(Size(1, 2)), TypeError, "\"Point\" is required (got type 'tovrin.canvix.Size')"),
    (lambda: Size(1, 2, 3), AttributeError, "0, 1 or 2 arguments is required (3 given)"),
    (lambda: SizeF(Size(1, 2)), TypeError,
     "\"SizeF\" or \"PointF\" is required (got type 'tovrin.canvix.Size')"),
    (lambda: SizeF(3), TypeError, "\"SizeF\" or \"PointF\" is required (got type 'int')"),
    (lambda: SizeF(1, 2, 3), AttributeError, "0, 1 or 2 arguments is required (3 given)"),
    (lambda: Rectangle(1, 2, 3), AttributeError, "0, 2 or 4 arguments is required (3 given)"),
    (lambda: Rectangle(Point(1, 2), Point(3, 4)), TypeError,
     "\"Point\" and \"Size\" is required (got type 'tovrin.canvix.Point and tovrin.canvix.Point')"),
    (lambda: RectangleF(1, 2, 3), AttributeError,
     "function takes 0 () or 4 (x y width height) arguments (3 given)"),
    (lambda: RectangleF(Point(1, 2), Size(3, 4)), TypeError,
     "\"PointF\" and \"SizeF\" is required (got type 'tovrin.canvix.Point and tovrin.canvix.Size')"),
    (lambda: Color(1, 2), AttributeError, "0, 3 or 4 arguments is required (2 given)"),
    (lambda: Color(1, 2, 3, 4, 5), AttributeError, "0, 3 or 4 arguments is required (5 given)"),
    (lambda: Color(256, 0, 0), OverflowError, None),
    (lambda: Color(-1, 0, 0), OverflowError, None),
    (lambda: Color(1.0, 2, 3), TypeError, None),
])
def test_construction_errors(make, error, text):
    with pytest.raises(error) as excinfo:
        make()
    if text is not None:
        assert str(excinfo.value) == text


def test_init_again_rewrites_only_what_the_arguments_give():
    colour = Color.from_argb(5, 6, 7, 8)
    state = cv.record_of("Color", colour)[4:]
    colour.__init__(1, 2, 3)
    assert fields(colour) == (255, 1, 2, 3)
    assert cv.record_of("Color", colour)[4:] == state
    point = Point(1, 2)
    point.__init__()
    assert fields(point) == (1, 2)
    # A channel that fails to parse leaves every channel as it was.
    with pytest.raises(OverflowError):
        colour.__init__(9, 300, 9)
    assert fields(colour) == (255, 1, 2, 3)


@pytest.mark.parametrize("cls", ALL_TYPES)
def test_value_types_are_closed(cls):
    value = cls()
    with pytest.raises(TypeError):
        hash(value)
    with pytest.raises(AttributeError):
        value.undefined = 1
    with pytest.raises(TypeError):
        weakref.ref(value)
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    assert repr(value).startswith("<tovrin.canvix.%s object at 0x" % cls.__name__)


# ---- fields ---------------------------------------------------------------------------

@pytest.mark.parametrize("cls, name, value, expected", [
    (Point, "x", 2**32 + 5, 5),
    (Point, "x", 2**31, -2**31),
    (Point, "y", True, 1),
    (Point, "y", -7, -7),
    (Size, "height", 2**33 - 1, -1),
    (Rectangle, "width", 3, 3),
    (PointF, "x", 1, 1.0),
    (PointF, "y", 0.1, 0.1),            # kept as a double, not narrowed to 32 bits
    (SizeF, "width", True, 1.0),
    (RectangleF, "height", 2.5, 2.5),
])
def test_setters(cls, name, value, expected):
    target = cls()
    setattr(target, name, value)
    got = getattr(target, name)
    assert got == expected and type(got) is type(expected)


@pytest.mark.parametrize("cls, name, value, error, text", [
    (Point, "x", 2**63, OverflowError, None),
    (Point, "x", 1.5, TypeError, "integer is required (got type 'float')"),
    (Rectangle, "height", "1", TypeError, "integer is required (got type 'str')"),
    (PointF, "x", "a", TypeError, "real is required (got type 'str')"),
    (SizeF, "width", None, TypeError, "real is required (got type 'NoneType')"),
    (RectangleF, "x", 10**400, OverflowError, None),
])
def test_setter_errors_leave_the_field(cls, name, value, error, text):
    target = cls()
    setattr(target, name, 3)
    with pytest.raises(error) as excinfo:
        setattr(target, name, value)
    if text:
        assert str(excinfo.value) == text
    assert getattr(target, name) == 3


@pytest.mark.parametrize("cls, name", [(Point, "x"), (SizeF, "height"), (Rectangle, "width"),
                                       (Rectangle, "location"), (RectangleF, "size")])
def test_deleting_a_field_fails_and_keeps_it(cls, name):
    target = cls()
    before = getattr(target, name)
    with pytest.raises((AttributeError, TypeError)):
        delattr(target, name)
    assert getattr(target, name) == before


@pytest.mark.parametrize("cls, name", [(Color, "a"), (Color, "name"), (Rectangle, "left"), (Rectangle, "bottom"),
                                       (RectangleF, "right"), (Point, "is_empty")])
def test_read_only_attributes(cls, name):
    with pytest.raises(AttributeError):
        setattr(cls(), name, 1)


def test_rectangle_edges_views_and_wrap():
    r = Rectangle(Point(1, 2), Size(3, 4))
    assert (r.left, r.top, r.right, r.bottom) == (1, 2, 4, 6)
    assert Rectangle(2**31 - 1, 0, 1, 0).right == -2**31
    assert RectangleF(0.5, 0, 0.25, 0).right == 0.75
    location = r.location
    assert type(location) is Point and fields(location) == (1, 2)
    assert type(RectangleF().size) is SizeF
    location.x = 100                           # an independent copy
    assert r.x == 1
    r.location = Point(5, 6)
    r.size = Size(7, 8)
    assert fields(r) == (5, 6, 7, 8)


@pytest.mark.parametrize("target, name, value, text", [
    (Rectangle(), "location", PointF(1, 2), "\"Point\" is required (got type 'tovrin.canvix.PointF')"),
    (Rectangle(), "size", (1, 2), "\"Size\" is required (got type 'tuple')"),
    (RectangleF(), "location", Point(1, 2), "\"PointF\" is required (got type 'tovrin.canvix.Point')"),
    (RectangleF(), "size", Size(1, 2), "\"SizeF\" is required (got type 'tovrin.canvix.Size')"),
])
def test_rectangle_view_setters_take_their_type_only(target, name, value, text):
    with pytest.raises(TypeError) as excinfo:
        setattr(target, name, value)
    assert str(excinfo.value) == text
    assert fields(target) == fields(type(target)())


# ---- equality -------------------------------------------------------------------------

@pytest.mark.parametrize("a, b, equal", [
    (Point(1, 2), Point(1, 2), True),
    (Point(1, 2), Point(2, 1), False),
    (Point(1, 2), (1, 2), False),
    (Point(1, 2), PointF(1, 2), False),
    (Point.empty(), Point(), True),
    (Point.empty(), PointF.empty(), False),
    (PointF(NAN, 0), PointF(NAN, 0), False),
    (PointF(0.0, 1), PointF(-0.0, 1), True),
    (SizeF(NAN, 1), SizeF(NAN, 1), False),
    (Size.empty(), Size(), True),
    (Rectangle(), Rectangle.empty(), True),
    (RectangleF(NAN, 0, 0, 0), RectangleF(NAN, 0, 0, 0), False),
    (RectangleF(1, 2, 3, 4), RectangleF(1, 2, 3, 4), True),
    (Color(), Color.empty(), True),
    (Color(), Color(0, 0, 0, 0), False),        # the empty colour's state differs
    (Color(1, 2, 3), Color(255, 1, 2, 3), True),
    (Color(1, 2, 3), 1, False),
    (Color(1, 2, 3), "red", False),
])
def test_equality(a, b, equal):
    assert (a == b) is equal
    assert (a != b) is (not equal)
    assert (b == a) is equal


@pytest.mark.parametrize("a, b", [(Point(1, 2), Point(2, 3)), (Color(), Color()), (SizeF(), SizeF())])
def test_ordering_is_not_defined(a, b):
    with pytest.raises(TypeError):
        a < b


# ---- members that ask the managed side ---------------------------------------------------

@pytest.mark.parametrize("structure, call, delegate, expected", [
    ("Point", lambda: Point.add(Point(1, 2), Size(3, 4)), "call_000_Add", Point(4, 6)),
    ("Point", lambda: Point.subtract(pt=Point(1, 2), sz=Size(3, 4)), "call_000_Subtract", Point(-2, -2)),
    ("Point", lambda: Point.ceiling(PointF(1.2, -1.2)), "call_000_Ceiling", Point(2, -1)),
    ("Point", lambda: Point.truncate(PointF(1.7, -1.7)), "call_000_Truncate", Point(1, -1)),
    ("Point", lambda: Point.round(PointF(1.5, 2.5)), "call_000_Round", Point(2, 2)),
    ("PointF", lambda: PointF.add(PointF(1, 2), Size(1, 1)), "call_000_Add", PointF(2, 3)),
    ("PointF", lambda: PointF.add(PointF(1, 2), SizeF(0.5, 1)), "call_001_Add", PointF(1.5, 3)),
    ("PointF", lambda: PointF.subtract(PointF(1, 2), Size(1, 1)), "call_000_Subtract", PointF(0, 1)),
    ("PointF", lambda: PointF.subtract(PointF(1, 2), SizeF(0.5, 1)), "call_001_Subtract", PointF(0.5, 1)),
    ("Size", lambda: Size.add(Size(1, 2), Size(3, 4)), "call_000_Add", Size(4, 6)),
    ("Size", lambda: Size.subtract(sz1=Size(1, 2), sz2=Size(3, 4)), "call_000_Subtract", Size(-2, -2)),
    ("Size", lambda: Size.round(SizeF(1.5, 2.5)), "call_000_Round", Size(2, 2)),
    ("Size", lambda: Size.ceiling(SizeF(1.1, 2)), "call_000_Ceiling", Size(2, 2)),
    ("Size", lambda: Size.truncate(value=SizeF(1.9, 2)), "call_000_Truncate", Size(1, 2)),
    ("SizeF", lambda: SizeF.add(SizeF(1, 2), SizeF(0.5, 0.5)), "call_000_Add", SizeF(1.5, 2.5)),
    ("SizeF", lambda: SizeF.subtract(SizeF(1, 2), SizeF(0.5, 0.5)), "call_000_Subtract", SizeF(0.5, 1.5)),
    ("SizeF", lambda: SizeF(1.5, 2.5).to_point_f(), "call_000_ToPointF", PointF(1.5, 2.5)),
    ("SizeF", lambda: SizeF(1.5, 2.5).to_size(), "call_000_ToSize", Size(1, 2)),
    ("Rectangle", lambda: Rectangle.from_ltrb(1, 2, 3, 5), "call_000_FromLTRB", Rectangle(1, 2, 2, 3)),
    ("Rectangle", lambda: Rectangle.union(Rectangle(0, 0, 1, 1), Rectangle(2, 2, 1, 1)), "call_000_Union",
     Rectangle(0, 0, 3, 3)),
    ("Rectangle", lambda: Rectangle.round(RectangleF(0.4, 0.6, 1.5, 2.5)), "call_000_Round", Rectangle(0, 1, 2, 2)),
    ("Rectangle", lambda: Rectangle.ceiling(RectangleF(0.4, 0.6, 1.5, 2.5)), "call_000_Ceiling",
     Rectangle(1, 1, 2, 3)),
    ("Rectangle", lambda: Rectangle.truncate(RectangleF(0.4, 0.6, 1.5, 2.5)), "call_000_Truncate",
     Rectangle(0, 0, 1, 2)),
    ("Rectangle", lambda: Rectangle.inflate(Rectangle(1, 1, 2, 2), 1, 2), "call_002_Inflate", Rectangle(0, -1, 4, 6)),
    ("Rectangle", lambda: Rectangle.intersect(Rectangle(0, 0, 4, 4), Rectangle(2, 2, 4, 4)), "call_001_Intersect",
     Rectangle(2, 2, 2, 2)),
    ("RectangleF", lambda: RectangleF.from_ltrb(0.5, 1, 2, 3), "call_000_FromLTRB", RectangleF(0.5, 1, 1.5, 2)),
    ("RectangleF", lambda: RectangleF.inflate(RectangleF(1, 1, 2, 2), 0.5, 0.5), "call_002_Inflate",
     RectangleF(0.5, 0.5, 3, 3)),
    ("RectangleF", lambda: RectangleF.union(RectangleF(0, 0, 1, 1), RectangleF(1, 1, 1, 1)), "call_000_Union",
     RectangleF(0, 0, 2, 2)),
    ("Rectangle", lambda: Rectangle(0, 0, 2, 2).contains(1, 1), "call_000_Contains", True),
    ("Rectangle", lambda: Rectangle(0, 0, 2, 2).contains(Point(2, 1)), "call_001_Contains", False),
    ("Rectangle", lambda: Rectangle(0, 0, 2, 2).contains(Rectangle(0, 0, 1, 1)), "call_002_Contains", True),
    ("RectangleF", lambda: RectangleF(0, 0, 2, 2).contains(x=1.5, y=0.5), "call_000_Contains", True),
    ("Rectangle", lambda: Rectangle(0, 0, 2, 2).intersects_with(Rectangle(1, 1, 2, 2)), "call_000_IntersectsWith",
     True),
    ("Point", lambda: Point().is_empty, "get_IsEmpty", True),
    ("PointF", lambda: PointF(1, 0).is_empty, "get_IsEmpty", False),
    ("Size", lambda: Size(1, 0).is_empty, "get_IsEmpty", False),
    ("SizeF", lambda: SizeF().is_empty, "get_IsEmpty", True),
    ("Rectangle", lambda: Rectangle().is_empty, "get_IsEmpty", True),
    ("RectangleF", lambda: RectangleF(0, 0, 1, 0).is_empty, "get_IsEmpty", False),
    ("Color", lambda: Color.empty().is_empty, "get_IsEmpty", True),
])
def test_delegate_members(structure, call, delegate, expected):
    fresh_log()
    result = call()
    assert len(calls(delegate, structure)) == 1
    assert result == expected and type(result) is type(expected)


def test_the_managed_side_gets_a_copy_and_results_are_new_objects():
    pt = Point(1, 2)
    result = Point.add(pt, Size(0, 0))
    assert result == pt and result is not pt
    sf = SizeF(1, 2)
    assert sf.to_point_f() is not sf.to_point_f()


def test_float_scalars_of_rectangle_f_members_are_32_bit():
    fresh_log()
    rect = RectangleF(0, 0, 1, 1)
    rect.offset(0.1, 0)
    (line,) = calls("call_001_Offset", "RectangleF")
    assert repr(struct.unpack("f", struct.pack("f", 0.1))[0]) in line
    assert rect.x == struct.unpack("f", struct.pack("f", 0.1))[0]


@pytest.mark.parametrize("call, count, text", [
    (lambda: Point(1, 2).offset("a"), 2, "argument should be Point, not 'str'"),
    (lambda: PointF.add(PointF(1, 2), 5), 2, "argument should be SizeF, not 'int'"),
    (lambda: Rectangle(0, 0, 1, 1).contains("a"), 3, "argument should be Rectangle, not 'str'"),
    (lambda: Rectangle(0, 0, 1, 1).offset(PointF(1, 2)), 2, None),
    (lambda: RectangleF(0, 0, 1, 1).inflate(width=1, height=2), 2, None),
    (lambda: Color.from_argb(), 4, None),
    (lambda: Color.from_argb(1, 2), 4, "argument should be Color, not 'int'"),
])
def test_overload_groups_report_every_failure(call, count, text):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call()
    texts = type_error_texts(excinfo)
    assert len(texts) == count and all(isinstance(t, str) for t in texts)
    if text:
        assert text in texts
    assert standin.log_lines() == []


@pytest.mark.parametrize("call, text", [
    (lambda: Point.add(Point(1, 2), PointF(3, 4)), "argument should be Size, not 'tovrin.canvix.PointF'"),
    (lambda: Point.round(Point(1, 2)), "argument should be PointF, not 'tovrin.canvix.Point'"),
    (lambda: Size.add(Size(1, 2), SizeF(1, 1)), "argument should be Size, not 'tovrin.canvix.SizeF'"),
    (lambda: SizeF.add(SizeF(1, 2), Size(1, 1)), "argument should be SizeF, not 'tovrin.canvix.Size'"),
    (lambda: Rectangle.inflate(1, 2), "argument should be Rectangle, not 'int'"),
    (lambda: Rectangle.union(Rectangle(), None), "argument should be Rectangle, not 'NoneType'"),
])
def test_arguments_convert_from_their_own_structure_only(call, text):
    with pytest.raises(TypeError) as excinfo:
        call()
    assert str(excinfo.value) == text


# ---- instance members that move or resize the value ---------------------------------------

@pytest.mark.parametrize("make, change, delegate, expected", [
    (lambda: Point(1, 2), lambda v: v.offset(3, 4), "call_000_Offset", (4, 6)),
    (lambda: Point(1, 2), lambda v: v.offset(dx=-1, dy=-2), "call_000_Offset", (0, 0)),
    (lambda: Point(1, 2), lambda v: v.offset(Point(3, 4)), "call_001_Offset", (4, 6)),
    (lambda: Point(2**31 - 1, 0), lambda v: v.offset(1, 0), "call_000_Offset", (-2**31, 0)),
    (lambda: Rectangle(1, 2, 3, 4), lambda v: v.offset(Point(1, 1)), "call_000_Offset", (2, 3, 3, 4)),
    (lambda: Rectangle(1, 2, 3, 4), lambda v: v.offset(1, 1), "call_001_Offset", (2, 3, 3, 4)),
    (lambda: Rectangle(1, 2, 3, 4), lambda v: v.inflate(1, 2), "call_000_Inflate", (0, 0, 5, 8)),
    (lambda: Rectangle(1, 2, 3, 4), lambda v: v.inflate(width=1, height=2), "call_000_Inflate", (0, 0, 5, 8)),
    (lambda: Rectangle(1, 2, 3, 4), lambda v: v.inflate(Size(1, 2)), "call_001_Inflate", (0, 0, 5, 8)),
    (lambda: Rectangle(0, 0, 4, 4), lambda v: v.intersect(Rectangle(2, 2, 4, 4)), "call_000_Intersect",
     (2, 2, 2, 2)),
    (lambda: RectangleF(1, 2, 3, 4), lambda v: v.offset(PointF(0.5, 0.5)), "call_000_Offset", (1.5, 2.5, 3, 4)),
    (lambda: RectangleF(1, 2, 3, 4), lambda v: v.inflate(x=1, y=2), "call_000_Inflate", (0, 0, 5, 8)),
    (lambda: RectangleF(1, 2, 3, 4), lambda v: v.inflate(SizeF(1, 2)), "call_001_Inflate", (0, 0, 5, 8)),
    (lambda: RectangleF(0, 0, 4, 4), lambda v: v.intersect(RectangleF(2, 2, 4, 4)), "call_000_Intersect",
     (2, 2, 2, 2)),
])
def test_instance_forms_update_the_value(make, change, delegate, expected):
    value = make()
    fresh_log()
    assert change(value) is None
    assert len(calls(delegate, type(value).__name__)) == 1
    assert fields(value) == expected


def test_static_forms_leave_their_argument_and_instance_forms_keep_it_on_failure():
    r = Rectangle(1, 1, 2, 2)
    assert Rectangle.inflate(r, 1, 1) == Rectangle(0, 0, 4, 4)
    assert Rectangle.intersect(r, Rectangle()) == Rectangle()
    assert fields(r) == (1, 1, 2, 2)
    standin.script_raise(ASM, HOSTS["Rectangle"], "call_000_Inflate", "System.OverflowException", "too big")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.OverflowException\): too big"):
        r.inflate(1, 1)
    assert fields(r) == (1, 1, 2, 2)
    # The mixed methods: static through the class, bound through an instance.
    assert type(vars(Rectangle)["inflate"]).__name__ == "_MixMethodDescrType"
    assert set(vars(RectangleF)) >= {"inflate", "intersect"}


def test_managed_exceptions_pass_through_and_build_nothing():
    standin.script_raise(ASM, HOSTS["Point"], "call_000_Add", "System.OverflowException", "overflow")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.OverflowException\): overflow"):
        Point.add(Point(), Size())
    standin.script_raise(ASM, HOSTS["Color"], "get_Name", "System.Exception", "no name")
    with pytest.raises(RuntimeError, match="no name"):
        Color.red.name


# ---- Color --------------------------------------------------------------------------------

@pytest.mark.parametrize("args, kwargs, delegate, expected", [
    ((0x01020304,), {}, "call_000_FromArgb", (1, 2, 3, 4)),
    ((-1,), {}, "call_000_FromArgb", (255, 255, 255, 255)),
    ((1, 2, 3, 4), {}, "call_001_FromArgb", (1, 2, 3, 4)),
    ((9, Color(1, 2, 3)), {}, "call_002_FromArgb", (9, 1, 2, 3)),
    ((), {"alpha": 9, "base_color": Color(1, 2, 3)}, "call_002_FromArgb", (9, 1, 2, 3)),
    ((1, 2, 3), {}, "call_003_FromArgb", (255, 1, 2, 3)),
    ((), {"red": 1, "green": 2, "blue": 3}, "call_003_FromArgb", (255, 1, 2, 3)),
    ((), {"argb": 5}, "call_000_FromArgb", (0, 0, 0, 5)),
])
def test_from_argb_overloads(args, kwargs, delegate, expected):
    fresh_log()
    colour = Color.from_argb(*args, **kwargs)
    assert [line.split("::")[1].split("(")[0] for line in standin.log_lines()] == [delegate]
    assert fields(colour) == expected


def test_from_argb_reports_the_managed_range_check():
    with pytest.raises(RuntimeError, match="Value of '256' is not valid for 'red'"):
        Color.from_argb(1, 256, 0, 0)


def test_colour_queries():
    orange = Color.from_argb(255, 255, 128, 0)
    assert orange.to_argb() == -32768                    # the top bit set: negative
    assert orange.get_hue() == pytest.approx(30.1176, abs=1e-3)
    assert orange.get_saturation() == 1.0
    assert orange.get_brightness() == pytest.approx(0.5)
    assert type(orange.get_hue()) is float
    assert orange.name == "ffff8000"
    assert not orange.is_known_color and not orange.is_named_color and not orange.is_system_color
    assert Color.empty().name == "0" and Color.empty().is_empty
    assert not Color(0, 0, 0, 0).is_empty
    assert orange.to_known_color() == 0


def test_from_name_and_known_colour():
    fresh_log()
    assert Color.from_name("AliceBlue") == Color.alice_blue
    assert Color.from_name(name="aliceblue") == Color.alice_blue
    assert Color.from_known_color(Color.red.to_known_color()) == Color.red
    assert Color.from_name(None) == Color.from_argb(0)
    assert calls("call_000_FromName")[-1].endswith("(None, 0)")
    with pytest.raises(TypeError):
        Color.from_name(5)


def test_out_records_start_zeroed():
    fresh_log()
    Color.red
    Color.from_argb(1, 2, 3)
    Point.add(Point(1, 2), Size(3, 4))
    Rectangle.union(Rectangle(1, 2, 3, 4), Rectangle(1, 2, 3, 4))
    lines = standin.log_lines()
    assert len(lines) == 4
    assert all(line.endswith(", 0)") or line.endswith("(0)") for line in lines)


# ---- the named colours --------------------------------------------------------------------

NAMED = [
    "transparent", "alice_blue", "antique_white", "aqua", "aquamarine", "azure", "beige", "bisque", "black",
    "blanched_almond", "blue", "blue_violet", "brown", "burly_wood", "cadet_blue", "chartreuse", "chocolate",
    "coral", "cornflower_blue", "cornsilk", "crimson", "cyan", "dark_blue", "dark_cyan", "dark_goldenrod",
    "dark_gray", "dark_green", "dark_khaki", "dark_magenta", "dark_olive_green", "dark_orange", "dark_orchid",
    "dark_red", "dark_salmon", "dark_sea_green", "dark_slate_blue", "dark_slate_gray", "dark_turquoise",
    "dark_violet", "deep_pink", "deep_sky_blue", "dim_gray", "dodger_blue", "firebrick", "floral_white",
    "forest_green", "fuchsia", "gainsboro", "ghost_white", "gold", "goldenrod", "gray", "green", "green_yellow",
    "honeydew", "hot_pink", "indian_red", "indigo", "ivory", "khaki", "lavender", "lavender_blush", "lawn_green",
    "lemon_chiffon", "light_blue", "light_coral", "light_cyan", "light_goldenrod_yellow", "light_green",
    "light_gray", "light_pink", "light_salmon", "light_sea_green", "light_sky_blue", "light_slate_gray",
    "light_steel_blue", "light_yellow", "lime", "lime_green", "linen", "magenta", "maroon", "medium_aquamarine",
    "medium_blue", "medium_orchid", "medium_purple", "medium_sea_green", "medium_slate_blue",
    "medium_spring_green", "medium_turquoise", "medium_violet_red", "midnight_blue", "mint_cream", "misty_rose",
    "moccasin", "navajo_white", "navy", "old_lace", "olive", "olive_drab", "orange", "orange_red", "orchid",
    "pale_goldenrod", "pale_green", "pale_turquoise", "pale_violet_red", "papaya_whip", "peach_puff", "peru",
    "pink", "plum", "powder_blue", "purple", "red", "rosy_brown", "royal_blue", "saddle_brown", "salmon",
    "sandy_brown", "sea_green", "sea_shell", "sienna", "silver", "sky_blue", "slate_blue", "slate_gray", "snow",
    "spring_green", "steel_blue", "tan", "teal", "thistle", "tomato", "turquoise", "violet", "wheat", "white",
    "white_smoke", "yellow", "yellow_green",
]


def test_named_colours_are_static_fields_in_list_order():
    installed = [name for name, value in vars(Color).items() if type(value).__name__ == "_FieldDescrType"]
    assert installed == NAMED
    fresh_log()
    for name in NAMED:
        colour = getattr(Color, name)
        managed = "".join(part.capitalize() for part in name.split("_"))
        assert type(colour) is Color and colour.name == managed
        assert colour.is_known_color and colour.is_named_color
    read = [line.split("::")[1].split("(")[0] for line in standin.log_lines() if "::getsa_" in line]
    assert read == ["getsa_" + "".join(p.capitalize() for p in n.split("_")) for n in NAMED]
    assert len({getattr(Color, name).to_known_color() for name in NAMED}) == len(NAMED)


@pytest.mark.parametrize("name, channels", [
    ("transparent", (0, 255, 255, 255)), ("red", (255, 255, 0, 0)), ("yellow_green", (255, 154, 205, 50)),
])
def test_named_colour_values(name, channels):
    assert fields(getattr(Color, name)) == channels


def test_named_colours_are_new_and_read_only():
    assert Color.red is not Color.red
    assert Color.red == Color.red == Color().red
    with pytest.raises((AttributeError, TypeError)):   # a static type refuses new class attributes
        Color.red = Color()
    with pytest.raises(AttributeError):
        Color().red = Color()
    assert Color.red == Color.from_name("Red")
    # A known colour and the same channels from ARGB differ in their state.
    assert Color.red.to_argb() == Color.from_argb(255, 255, 0, 0).to_argb()
    assert Color.red != Color.from_argb(255, 255, 0, 0)


# ---- cast protocol ---------------------------------------------------------------------------

SAMPLES = [Color.from_argb(1, 2, 3, 4), Point(1, 2), PointF(1.5, 2), Size(3, 4), SizeF(0.5, 1), Rectangle(1, 2, 3, 4),
           RectangleF(0.5, 1, 2, 3)]


@pytest.mark.parametrize("value", SAMPLES, ids=lambda v: type(v).__name__)
def test_cast_protocol_round_trip(value):
    cls = type(value)
    managed = "System.Drawing." + cls.__name__
    assert type(cls._type_of()) is mirrox.Type and cls._type_of().full_name == managed
    assert value.get_type().full_name == managed
    boxed = value._as_uni_obj()
    assert type(boxed) is mirrox.Object
    assert cls._reinterpret_obj(boxed) == value
    assert cls._reinterpret_obj(boxed) is not value
    for cast in (cls._cast_to, cls._cast_as):
        result = cast(boxed)
        assert result.success and type(result.item) is cls and result.item == value
    assert cls._is_assignable(boxed) is True
    other = Point(1, 2)._as_uni_obj() if cls is not Point else Size(1, 2)._as_uni_obj()
    assert not cls._cast_to(other).success and cls._cast_to(other).item is None
    assert cls._is_assignable(other) is False


@pytest.mark.parametrize("cls", ALL_TYPES)
def test_cast_protocol_refusals(cls):
    fresh_log()
    assert not cls._cast_to(Point(1, 2)).success          # a value object has no handle
    assert not cls._cast_as(5).success
    assert not cls._cast_to(5).success
    assert cls._is_assignable(5) is False
    with pytest.raises(TypeError) as excinfo:
        cls._reinterpret_obj(5)
    assert str(excinfo.value) == "_reinterpret_obj() expects a .Net Object argument, got a int object"
    assert standin.log_lines() == []


@pytest.mark.parametrize("cls", [Point, Size, SizeF])
def test_cast_from_with_a_delegate(cls):
    value = cls(1, 2)
    result = value._cast_from(mirrox.Object._type_of())
    assert result.success and type(result.item) is mirrox.Object
    assert cls._reinterpret_obj(result.item) == value
    assert not value._cast_from(PointF._type_of() if cls is not PointF else Point._type_of()).success
    with pytest.raises(TypeError) as excinfo:
        value._cast_from(5)
    assert str(excinfo.value) == "_cast_from() expects a .Net Type argument, got a int object"
    fresh_log()
    with pytest.raises(RuntimeError, match="ArgumentNullException"):
        value._cast_from(None)
    assert calls("btp_CastFrom")[0].count("null") >= 1


@pytest.mark.parametrize("cls", [PointF, Rectangle, RectangleF, Color])
def test_cast_from_without_a_delegate(cls):
    fresh_log()
    for argument in (5, None, Point._type_of()):
        result = cls()._cast_from(argument)
        assert result.success is False and result.item is None
    assert [line for line in standin.log_lines() if "btp_CastFrom" in line] == []


def test_cast_status_without_error_counts_as_success():
    boxed = Point(1, 2)._as_uni_obj()
    standin.script_result(ASM, HOSTS["Point"], "btp_CastTo", -1)
    assert Point._cast_to(boxed).success
    standin.script_result(ASM, HOSTS["Point"], "btp_CastTo", 0)
    assert not Point._cast_to(boxed).success


# ---- capsules ------------------------------------------------------------------------------

@pytest.mark.parametrize("value", SAMPLES, ids=lambda v: type(v).__name__)
def test_capsules_copy_and_build_records(value):
    name = type(value).__name__
    for prefix in ("_C_APITV1_", "_C_APIT_"):
        capsule = getattr(cv, prefix + name)
        assert type(capsule).__name__ == "PyCapsule"
        assert ("canvix_values_probe." + prefix + name) in repr(capsule)
    record = cv.record_of(name, value)
    assert struct.unpack(LAYOUTS[name], record)[:len(fields(value))] == fields(value)
    copy = cv.value_of(name, record)
    assert type(copy) is type(value) and copy == value and copy is not value
    assert cv.record_of(name, copy) == record
    # The pointer converter hands out the object's own bytes, right after its header.
    assert cv.address_of(name, value) == id(value) + 16


def test_colour_records_carry_the_state():
    record = cv.record_of("Color", Color.red)
    a, r, g, b, state = struct.unpack(LAYOUTS["Color"], record)
    assert (a, r, g, b) == (255, 255, 0, 0) and state != 0
    assert cv.value_of("Color", record) == Color.red
    assert cv.record_of("Color", Color.empty()) == struct.pack(LAYOUTS["Color"], 0, 0, 0, 0, 1)
    assert cv.record_of("Color", Color(1, 2, 3)) == struct.pack(LAYOUTS["Color"], 255, 1, 2, 3, 0)


def test_writes_through_the_pointer_reach_the_object_and_copies_do_not():
    point = Point(1, 2)
    copy = bytearray(cv.record_of("Point", point))
    copy[0] = 9
    assert fields(point) == (1, 2)
    cv.write_through("Point", point, struct.pack("<ii", 7, 8))
    assert fields(point) == (7, 8)
    colour = Color(1, 2, 3)
    cv.write_through("Color", colour, struct.pack(LAYOUTS["Color"], 0, 0, 0, 0, 1))
    assert colour == Color.empty()


class Impostor:
    """Claims to be a Point through __class__, but is none."""
    __class__ = Point


@pytest.mark.parametrize("name, value, shown", [
    ("Point", None, "NoneType"),
    ("Point", PointF(1, 2), "tovrin.canvix.PointF"),
    ("Point", (1, 2), "tuple"),
    ("Point", Impostor(), "Impostor"),
    ("Color", 0xFF0000, "int"),
    ("Rectangle", RectangleF(), "tovrin.canvix.RectangleF"),
    ("SizeF", Size(), "tovrin.canvix.Size"),
])
def test_converters_take_exactly_their_type(name, value, shown):
    assert isinstance(value, Point) == (type(value) is Impostor)
    for convert in (cv.record_of, cv.address_of):
        with pytest.raises(TypeError) as excinfo:
            convert(name, value)
        assert str(excinfo.value) == "argument should be %s, not '%s'" % (name, shown)


# ---- the pin stack ------------------------------------------------------------------------

@pytest.mark.parametrize("handed_over", [False, True])
def test_pin_stack_releases_a_handle_not_handed_over(handed_over):
    before = standin.live_handles()
    handle = standin.new_object("System.Object")
    cv.pin_stack(handle, handed_over)
    assert standin.live_handles() == before + (1 if handed_over else 0)
    if handed_over:
        standin.free_handle(handle)
    cv.pin_stack(0, False)                       # a null slot releases nothing


# ---- a host that did not bind -------------------------------------------------------------

def test_structures_whose_host_did_not_bind(isolated):
    result = isolated("""
        import standin
        standin.hide("WrpInterop.Tovrin.Canvix", "WrpNs_System.WrpNs_Drawing.WrpCs_Point_DC6A195F", "btp_GetType")
        standin.hide("WrpInterop.Tovrin.Canvix", "WrpNs_System.WrpNs_Drawing.WrpCs_Color_ADFCB9C9", "getsa_Red")
        import canvix_values_probe as cv

        def error(call):
            try:
                call()
            except TypeError as e:
                return str(e)
            return "no error"

        binding = ("While initializing the host for the 'WrpNs_System.WrpNs_Drawing.WrpCs_Point_DC6A195F "
                   "(Assembly=WrpInterop.Tovrin.Canvix)' type, an error occurred - Method 'btp_GetType' not found")
        for call in (lambda: cv.Point(1, 2), lambda: cv.Point.add(cv.Point.empty(), cv.Size()),
                     lambda: cv.Point.empty().is_empty, lambda: cv.Point.empty().offset(1, 1),
                     lambda: cv.Point._type_of()):
            assert error(call).startswith(binding), error(call)
        empty = cv.Point.empty()
        assert empty.x == 0
        empty.x = 5
        assert empty.x == 5 and empty != cv.Point.empty()
        assert not cv.PointF.empty()._cast_from(5).success
        flag, message = cv.is_not_valid("Point")
        assert flag and message.startswith(binding)
        assert cv.is_not_valid("Size") == (False, "")
        assert cv.Size(1, 2).width == 1

        for call in (lambda: cv.Color.transparent, lambda: cv.Color.empty().name, lambda: cv.Color(1, 2, 3),
                     lambda: cv.Color.from_argb(1)):
            assert "Method 'getsa_Red' not found" in error(call), error(call)
        assert cv.Color.empty().r == 0
        assert not cv.Color.empty()._cast_from(5).success
        assert cv.Color.empty() == cv.Color.empty()
        print("ok")
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "ok"
