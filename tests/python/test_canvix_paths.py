"""tovrin.canvix.drawing2d's path classes: what their members do beyond the
shapes the conformance test covers. The member tables of the six classes, the
overload that a call of the path's groups reaches (ints against floats, a
Point against a PointF, Python lists against managed arrays, keywords that
differ between overloads), the by-reference lists of the path iterator and
of the custom caps, the iterator's point and type arrays with the handle the
managed side pins for the call, and the caps' derivation."""

import decimal

import pytest

import interop_probe
import standin
import tovrin.canvix as canvix
from canvix_members import (ASSEMBLY, args_after_handle, calls, failures_with_member_hidden, fresh_log, handle, host,
                            managed_calls, member_calls, texts, wrap)

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

d2 = canvix.drawing2d
Path = d2.GraphicsPath
Iterator = d2.GraphicsPathIterator
G = canvix._wrpgen._generic
Point, PointF, Rectangle, RectangleF = canvix.Point, canvix.PointF, canvix.Rectangle, canvix.RectangleF

BIG = 10 ** 20  # not a cached small int: identity shows an item was kept, not rebuilt
BYREF = "argument should be empty list or list contains default value, not '%s'"


class ListSubclass(list):
    pass


def point_f_array(count=3):
    """A managed PointF array, wrapped as the drawing module's array type."""
    Path._type_of()
    return interop_probe.wrap(G._ArrayWrapper_2A1D6ECF,
                              standin.new_sequence("System.Drawing.PointF[]", "System.Drawing.PointF", count))


# ---- the member tables ------------------------------------------------------------------------

CAST = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]
CONTEXT = ["__enter__", "__exit__"]

# Own methods and properties of each class, in the order of its tables.
TABLES = {
    Path: (CONTEXT + ["add_arc", "add_bezier", "add_beziers", "add_ellipse", "add_line", "add_lines", "add_pie",
                      "add_polygon", "add_rectangle", "add_rectangles", "add_closed_curve", "add_curve",
                      "add_string", "flatten", "get_bounds", "is_outline_visible", "is_visible", "warp", "widen",
                      "clone", "add_path", "get_last_point", "reset", "reverse", "transform", "clear_markers",
                      "close_all_figures", "close_figure", "set_markers", "start_figure"] + CAST,
           ["fill_mode", "path_data", "path_points", "path_types", "point_count"]),
    Iterator: (CONTEXT + ["next_subpath", "next_marker", "next_path_type", "has_curve", "rewind", "enumerate",
                          "copy_data"] + CAST,
               ["count", "subpath_count"]),
    d2.CustomLineCap: (CONTEXT + ["clone", "set_stroke_caps", "get_stroke_caps"] + CAST,
                       ["stroke_join", "base_cap", "base_inset", "width_scale"]),
    d2.AdjustableArrowCap: (CONTEXT + CAST, ["height", "width", "middle_inset", "filled"]),
    d2.RegionData: (CAST, ["data"]),
    d2.GraphicsState: (CAST, []),
}
MARKS = {"_additional_interfaces", "_implicit_interfaces", "_tovrin_clr_host", "_tovrin_clr_castable_obj"}


def own_members(cls):
    return [name for name in vars(cls) if name not in MARKS and (not name.startswith("__") or name in CONTEXT)]


@pytest.mark.parametrize("cls", TABLES, ids=lambda c: c.__name__)
def test_each_class_exposes_exactly_its_tables(cls):
    methods, properties = TABLES[cls]
    assert own_members(cls) == methods + properties
    for name in properties:
        assert type(vars(cls)[name]).__name__ == "getset_descriptor", name
    disposable = "__enter__" in methods
    assert ("_additional_interfaces" in vars(cls)) == disposable
    if disposable:
        assert vars(cls)["_implicit_interfaces"] == {canvix._wrpgen._interop._IDisposableWrapper}


def test_the_arrow_cap_derives_from_the_custom_cap():
    assert d2.AdjustableArrowCap.__base__ is d2.CustomLineCap
    arrow = d2.AdjustableArrowCap(3, 4)
    assert isinstance(arrow, d2.CustomLineCap)
    fresh_log()
    # The inherited members act on the arrow's handle through the custom cap's host.
    arrow.width_scale = 2
    assert arrow.width_scale == 2.0
    assert arrow.get_stroke_caps([], []) is None
    assert calls(d2.CustomLineCap, "set_WidthScale") == [handle(arrow) + ", 2"]
    assert len(calls(d2.CustomLineCap, "call_000_GetStrokeCaps")) == 1


def test_an_arrow_cap_passes_as_a_custom_cap_and_comes_back_as_one():
    pen = canvix.Pen(canvix.Color())
    arrow = d2.AdjustableArrowCap(3, 4)
    fresh_log()
    pen.custom_start_cap = arrow
    # A subtype instance gives its handle without asking the managed side.
    assert managed_calls("btp_IsAssignable") == []
    back = pen.custom_start_cap
    # The declared result type is the base: the cast protocol gives the derived wrapper.
    assert type(back) is d2.CustomLineCap
    cast = d2.AdjustableArrowCap._cast_as(back)
    assert cast.success and type(cast.item) is d2.AdjustableArrowCap


@pytest.mark.parametrize("cls", [d2.RegionData, d2.GraphicsState], ids=lambda c: c.__name__)
def test_region_data_and_graphics_state_have_no_constructor(cls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()
    obj = wrap(cls)
    assert obj.get_type().full_name == "System.Drawing.Drawing2D." + cls.__name__


def test_region_data_reads_a_new_byte_array_each_time():
    data = wrap(d2.RegionData)
    fresh_log()
    data.data = memoryview(b"xyz")
    first, second = data.data, data.data
    assert first == second == bytearray(b"xyz") and first is not second
    first[0] = 0
    assert data.data == bytearray(b"xyz")
    for value in (None, b"", bytearray(b"ab")):
        data.data = value
    with pytest.raises(BufferError, match="^can't get internal buffer$"):
        data.data = memoryview(b"abcd")[::2]
    with pytest.raises(TypeError, match="^can't build byte\\[\\] from 'str'$"):
        data.data = "ab"
    assert args_after_handle(d2.RegionData, "set_Data") == ["bytes[3]", "None", "bytes[0]", "bytes[2]"]


# ---- the path: which overload a call reaches --------------------------------------------------

PATH_CALLS = [
    # The int32 overload takes every number it can, floats truncated; the float overload
    # only what the int32 converter refuses and the float converter takes.
    ("add_line(0.9, 0.9, 10.9, 10.9)", lambda p, f: p.add_line(0.9, 0.9, 10.9, 10.9),
     "AddLine", ("call_002_AddLine", "0, 0, 10, 10")),
    ("add_line(decimal)", lambda p, f: p.add_line(decimal.Decimal("1.5"), 0, 0, 0),
     "AddLine", ("call_002_AddLine", "1, 0, 0, 0")),
    ("add_line(2 ** 40, ...)", lambda p, f: p.add_line(2 ** 40, 0, 1, 1),
     "AddLine", ("call_003_AddLine", "1099511627776, 0, 1, 1")),
    ("add_line(Point, Point)", lambda p, f: p.add_line(Point(1, 2), Point(3, 4)),
     "AddLine", ("call_000_AddLine", "ptr, ptr")),
    ("add_line(PointF, PointF)", lambda p, f: p.add_line(pt1=PointF(1, 2), pt2=PointF(3, 4)),
     "AddLine", ("call_001_AddLine", "ptr, ptr")),
    ("add_bezier(8 floats)", lambda p, f: p.add_bezier(*[i + 0.5 for i in range(8)]),
     "AddBezier", ("call_002_AddBezier", "0, 1, 2, 3, 4, 5, 6, 7")),
    # The ellipse's float overload comes first: ints reach it, a Decimal does not.
    ("add_ellipse(0, 0, 10, 10)", lambda p, f: p.add_ellipse(0, 0, 10, 10),
     "AddEllipse", ("call_001_AddEllipse", "0, 0, 10, 10")),
    ("add_ellipse(decimal, ...)", lambda p, f: p.add_ellipse(decimal.Decimal(1), 0, 1, 1),
     "AddEllipse", ("call_003_AddEllipse", "1, 0, 1, 1")),
    ("add_ellipse(RectangleF)", lambda p, f: p.add_ellipse(RectangleF(0, 0, 10, 10)),
     "AddEllipse", ("call_000_AddEllipse", "ptr")),
    ("add_ellipse(Rectangle)", lambda p, f: p.add_ellipse(Rectangle(0, 0, 10, 10)),
     "AddEllipse", ("call_002_AddEllipse", "ptr")),
    ("add_arc(Rectangle, ...)", lambda p, f: p.add_arc(Rectangle(0, 0, 1, 1), 0, 90),
     "AddArc", ("call_000_AddArc", "ptr, 0, 90")),
    ("add_arc(RectangleF, ...)", lambda p, f: p.add_arc(RectangleF(0, 0, 1, 1), 0, 90),
     "AddArc", ("call_001_AddArc", "ptr, 0, 90")),
    # x, y, width and height truncated, the two angles kept as floats.
    ("add_arc(6 floats)", lambda p, f: p.add_arc(1.5, 2.5, 3.5, 4.5, 10.5, 20.5),
     "AddArc", ("call_002_AddArc", "1, 2, 3, 4, 10.5, 20.5")),
    ("add_pie(6 ints)", lambda p, f: p.add_pie(1, 2, 3, 4, 5, 6),
     "AddPie", ("call_001_AddPie", "1, 2, 3, 4, 5, 6")),
    # A Python list or sequence reaches the Point array overload; only a managed
    # PointF array reaches the PointF one.
    ("add_lines(list)", lambda p, f: p.add_lines([Point(0, 0), Point(1, 1)]),
     "AddLines", ("call_000_AddLines", "obj")),
    ("add_lines(tuple)", lambda p, f: p.add_lines((Point(0, 0),)),
     "AddLines", ("call_000_AddLines", "seq")),
    ("add_lines(None)", lambda p, f: p.add_lines(None),
     "AddLines", ("call_000_AddLines", "null")),
    ("add_polygon(PointF array)", lambda p, f: p.add_polygon(f),
     "AddPolygon", ("call_001_AddPolygon", "{a}")),
    ("add_curve(list, 1, 2, 0.5)", lambda p, f: p.add_curve([], 1, 2, 0.5),
     "AddCurve", ("call_004_AddCurve", "obj, 1, 2, 0.5")),
    ("add_curve(PointF array, tension)", lambda p, f: p.add_curve(f, 0.5),
     "AddCurve", ("call_003_AddCurve", "{a}, 0.5")),
    ("add_rectangles([])", lambda p, f: p.add_rectangles([]),
     "AddRectangles", ("call_000_AddRectangles", "obj")),
    # The fifth argument decides add_string; its keyword is origin or layout_rect.
    ("add_string(..., PointF, None)", lambda p, f: p.add_string("s", None, 0, 12, PointF(1, 2), None),
     "AddString", ("call_001_AddString", '"s", null, 0, 12, ptr, null')),
    ("add_string(origin=Point)", lambda p, f: p.add_string("s", None, 1, 12.5, origin=Point(1, 2), format=None),
     "AddString", ("call_000_AddString", '"s", null, 1, 12.5, ptr, null')),
    ("add_string(layout_rect=Rectangle)",
     lambda p, f: p.add_string("s", None, 0, 12, layout_rect=Rectangle(1, 2, 3, 4), format=None),
     "AddString", ("call_002_AddString", '"s", null, 0, 12, ptr, null')),
    ("add_string(layout_rect=RectangleF)",
     lambda p, f: p.add_string(s="s", family=None, style=0, em_size=12, layout_rect=RectangleF(1, 2, 3, 4),
                               format=None),
     "AddString", ("call_003_AddString", '"s", null, 0, 12, ptr, null')),
    # Hit tests: a Point and a PointF reach different overloads, two numbers the
    # int32 one; `point` names the one- and two-argument forms' point, `pt` the forms with a surface.
    ("is_visible(Point)", lambda p, f: p.is_visible(Point(1, 1)),
     "IsVisible", ("call_000_IsVisible", "ptr")),
    ("is_visible(point=PointF)", lambda p, f: p.is_visible(point=PointF(1.5, 1)),
     "IsVisible", ("call_001_IsVisible", "ptr")),
    ("is_visible(1.9, 1.9)", lambda p, f: p.is_visible(1.9, 1.9),
     "IsVisible", ("call_002_IsVisible", "1, 1")),
    ("is_visible(2 ** 40, 1)", lambda p, f: p.is_visible(2 ** 40, 1),
     "IsVisible", ("call_003_IsVisible", "1099511627776, 1")),
    ("is_visible(pt=Point, graphics=None)", lambda p, f: p.is_visible(pt=Point(1, 1), graphics=None),
     "IsVisible", ("call_004_IsVisible", "ptr, null")),
    ("is_visible(PointF, None)", lambda p, f: p.is_visible(PointF(1, 1), None),
     "IsVisible", ("call_005_IsVisible", "ptr, null")),
    ("is_visible(1, 1, None)", lambda p, f: p.is_visible(1, 1, None),
     "IsVisible", ("call_006_IsVisible", "1, 1, null")),
    ("is_outline_visible(1.5, 2.5, pen)", lambda p, f: p.is_outline_visible(1.5, 2.5, None),
     "IsOutlineVisible", ("call_002_IsOutlineVisible", "1, 2, null")),
    ("is_outline_visible(PointF, pen)", lambda p, f: p.is_outline_visible(point=PointF(1.5, 2.5), pen=None),
     "IsOutlineVisible", ("call_001_IsOutlineVisible", "ptr, null")),
    ("is_outline_visible(pt=Point, pen, graphics)",
     lambda p, f: p.is_outline_visible(pt=Point(1, 2), pen=None, graphics=None),
     "IsOutlineVisible", ("call_004_IsOutlineVisible", "ptr, null, null")),
    # The shape methods: the number of arguments decides; None passes null objects.
    ("get_bounds(None)", lambda p, f: p.get_bounds(None),
     "GetBounds", ("call_001_GetBounds", None)),
    ("get_bounds(None, None)", lambda p, f: p.get_bounds(None, None),
     "GetBounds", ("call_002_GetBounds", None)),
    ("flatten(None, 1)", lambda p, f: p.flatten(None, 1),
     "Flatten", ("call_002_Flatten", "null, 1")),
    ("widen(None, None, 0.25)", lambda p, f: p.widen(None, None, 0.25),
     "Widen", ("call_002_Widen", "null, null, 0.25")),
    ("transform(None)", lambda p, f: p.transform(None),
     "Transform", ("call_000_Transform", "null")),
    # Warp has only the PointF array form: a Python list of PointF values works here.
    ("warp(list, RectangleF)", lambda p, f: p.warp([PointF(0, 0), PointF(10, 0)], RectangleF(0, 0, 5, 5)),
     "Warp", ("call_000_Warp", "obj, ptr")),
    ("warp(array, RectangleF, None, mode, 0.5)",
     lambda p, f: p.warp(f, RectangleF(0, 0, 5, 5), None, d2.WarpMode.BILINEAR, 0.5),
     "Warp", ("call_003_Warp", "{a}, ptr, null, %d, 0.5" % d2.WarpMode.BILINEAR)),
    ("add_path(None, False)", lambda p, f: p.add_path(None, False),
     "AddPath", ("call_000_AddPath", "null, false")),
]


@pytest.mark.parametrize("call, member, expected", [c[1:] for c in PATH_CALLS], ids=[c[0] for c in PATH_CALLS])
def test_path_calls_reach_their_overload(call, member, expected):
    path = Path()
    array = point_f_array()
    fresh_log()
    call(path, array)
    (got,) = member_calls(Path, member)
    delegate, args = expected
    assert got[0] == delegate
    if args is not None:
        assert got[1] == args.replace("{a}", handle(array))
    else:  # the output record's address
        assert got[1].startswith("null")


@pytest.mark.parametrize("call, count, first", [
    (lambda p: p.add_pie(RectangleF(0, 0, 10, 10), 0, 90), 3,
     "argument should be Rectangle, not 'tovrin.canvix.RectangleF'"),
    (lambda p: p.add_string("s", None, 0, 12, origin=Rectangle(1, 2, 3, 4), format=None), 4,
     "argument should be Point, not 'tovrin.canvix.Rectangle'"),
    (lambda p: p.add_string("s", None, 0, 12, layout_rect=PointF(1, 2), format=None), 4,
     "add_string() missing required argument 'origin' (pos 5)"),
    (lambda p: p.is_visible(point=Point(1, 1), graphics=None), 8, None),
    (lambda p: p.is_visible(pt=Point(1, 1)), 8, "is_visible() missing required argument 'point' (pos 1)"),
    (lambda p: p.is_visible("a", 1), 8, "is_visible() takes at most 1 argument (2 given)"),
    (lambda p: p.is_outline_visible(point=Point(1, 2), pen=None, graphics=None), 8, None),
    (lambda p: p.add_ellipse("0", 0, 1, 1), 4, None),
    (lambda p: p.add_curve("abc", "x"), 6, None),
    (lambda p: p.flatten(1), 3, None),
    (lambda p: p.warp([], RectangleF(), None, 0, 0.5, 1), 4, None),
])
def test_path_calls_that_fit_no_overload_list_every_failure(call, count, first):
    path = Path()
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call(path)
    entries = texts(excinfo)
    assert len(entries) == count
    if first is not None:
        assert entries[0] == first
    assert managed_calls(host(Path) + "::call_") == []


@pytest.mark.parametrize("call, text", [
    (lambda p: p.add_path(p, 1), "can't build bool from 'int'"),
    (lambda p: p.add_path(5, True), "can't build GraphicsPath value from 'int'"),
    (lambda p: p.transform(1), "can't build Matrix value from 'int'"),
])
def test_single_methods_raise_their_converters_error(call, text):
    path = Path()
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call(path)
    assert str(excinfo.value) == text
    assert managed_calls(host(Path) + "::call_") == []


@pytest.mark.parametrize("call, member, delegate, text", [
    # The list reaches the Point array overload, which fails while the managed side reads
    # the first item; the PointF overload is not tried.
    (lambda p: p.add_lines([PointF(1, 2)]), "AddLines", "call_000_AddLines",
     "argument should be Point, not 'tovrin.canvix.PointF'"),
    (lambda p: p.add_rectangles((RectangleF(1, 2, 3, 4),)), "AddRectangles", "call_000_AddRectangles",
     "argument should be Rectangle, not 'tovrin.canvix.RectangleF'"),
    (lambda p: p.warp([Point(0, 0)], RectangleF(0, 0, 5, 5)), "Warp", "call_000_Warp",
     "argument should be PointF, not 'tovrin.canvix.Point'"),
])
def test_an_array_item_of_the_wrong_type_fails_the_chosen_overload(call, member, delegate, text):
    path = Path()
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call(path)
    assert str(excinfo.value) == text
    assert [name for name, _ in member_calls(Path, member)] == [delegate]


def test_constructor_overloads():
    array = point_f_array()
    types = bytes([0, 1, 1])
    fresh_log()
    made = [Path(), Path(0), Path(1.9), Path(decimal.Decimal("2.5")), Path(d2.FillMode.WINDING),
            Path([Point(0, 0), Point(10, 0), Point(10, 10)], types), Path(None, None),
            Path(array, bytearray(types)), Path(pts=(Point(0, 0),), types=memoryview(types), fill_mode=1),
            Path(array, types, 1)]
    assert all(type(p) is Path for p in made)
    assert member_calls(Path, "GraphicsPath", instance=False) == [
        ("ctor_000_GraphicsPath", ""), ("ctor_001_GraphicsPath", "0"), ("ctor_001_GraphicsPath", "1"),
        ("ctor_001_GraphicsPath", "2"), ("ctor_001_GraphicsPath", str(int(d2.FillMode.WINDING))),
        ("ctor_002_GraphicsPath", "obj, bytes[3]"), ("ctor_002_GraphicsPath", "null, None"),
        # A managed PointF array is refused by the Point array overload, taken by the next.
        ("ctor_003_GraphicsPath", handle(array) + ", bytes[3]"),
        ("ctor_004_GraphicsPath", "seq, bytes[3], 1"), ("ctor_005_GraphicsPath", handle(array) + ", bytes[3], 1")]


@pytest.mark.parametrize("args, count, exception, text", [
    ((True,), 6, TypeError, "can't build 'Int32' from 'bool'"),
    (("x",), 6, TypeError, "can't build 'Int32' from 'str'"),
    (([Point(0, 0)], [0]), 6, TypeError, "can't build byte[] from 'list'"),
    # A Python list of PointF values reaches the Point array overload and fails there.
    (([PointF(0, 0)], b"\x00"), None, TypeError, "argument should be Point, not 'tovrin.canvix.PointF'"),
])
def test_constructor_refusals(args, count, exception, text):
    fresh_log()
    with pytest.raises(exception) as excinfo:
        Path(*args)
    if count is None:
        assert str(excinfo.value) == text
        assert [name for name, _ in member_calls(Path, "GraphicsPath", instance=False)] == ["ctor_002_GraphicsPath"]
    else:
        entries = texts(excinfo)
        assert len(entries) == count and text in entries
        assert member_calls(Path, "GraphicsPath", instance=False) == []


def test_path_results_are_new_objects_read_anew():
    path = Path()
    fresh_log()
    first, second = path.get_last_point(), path.get_last_point()
    assert type(first) is PointF and first is not second
    bounds = path.get_bounds()
    assert type(bounds) is RectangleF and path.get_bounds() is not bounds
    assert path.point_count == 0
    path.reset()
    assert path.point_count == 0
    assert len(calls(Path, "get_PointCount")) == 2
    path.fill_mode = 1.5
    assert path.fill_mode == 1
    with pytest.raises(TypeError, match="^can't build 'Int32' from 'str'$"):
        path.fill_mode = "x"
    assert path.fill_mode == 1
    assert args_after_handle(Path, "set_FillMode") == ["1"]


@pytest.mark.parametrize("cls, make", [
    (Path, lambda: Path()),
    (Iterator, lambda: Iterator(None)),
    (d2.CustomLineCap, lambda: d2.CustomLineCap(None, None)),
    (d2.AdjustableArrowCap, lambda: d2.AdjustableArrowCap(1, 2)),
], ids=lambda x: getattr(x, "__name__", ""))
def test_disposables_are_context_managers_that_do_not_swallow(cls, make):
    obj = make()
    fresh_log()
    with pytest.raises(ValueError, match="inside"):
        with obj as bound:
            assert bound is obj
            raise ValueError("inside")
    (disposed,) = managed_calls("::Dispose(")
    assert disposed.endswith("::Dispose(%s)" % handle(obj))
    # The handle stays with the wrapper: later calls still reach the managed object.
    assert obj.get_type().full_name == "System.Drawing.Drawing2D." + cls.__name__


# ---- the path iterator: by-reference lists ----------------------------------------------------

def test_iterator_constructor():
    fresh_log()
    Iterator(None)
    Iterator(path=Path())
    with pytest.raises(TypeError) as excinfo:
        Iterator()
    # A single constructor: the parser's own error, not a list.
    assert str(excinfo.value) == "GraphicsPathIterator() missing required argument 'path' (pos 1)"
    with pytest.raises(TypeError, match="^can't build GraphicsPath value from 'int'$"):
        Iterator(5)
    lines = calls(Iterator, "ctor_000_GraphicsPathIterator")
    assert len(lines) == 2 and lines[0] == "null"


def test_next_subpath_writes_one_item_into_each_empty_list():
    iterator = Iterator(Path())
    start, end, closed = [], [], []
    fresh_log()
    result = iterator.next_subpath(start, end, closed)
    assert type(result) is int and result == 0
    assert start == [0] and end == [0] and closed == [False]
    assert type(start[0]) is int and type(closed[0]) is bool
    assert args_after_handle(Iterator, "call_000_NextSubpath") == ["0, ptr, 0, ptr, false, ptr"]


def test_item_zero_goes_in_and_is_replaced_while_the_rest_stays():
    iterator = Iterator(Path())
    start, end, closed = [7, BIG], [None, BIG], [True, BIG]
    kept = [start[1], end[1], closed[1]]
    fresh_log()
    iterator.next_subpath(start, end, closed)
    assert args_after_handle(Iterator, "call_000_NextSubpath") == ["7, ptr, 0, ptr, true, ptr"]
    assert (start[0], end[0], closed[0]) == (0, 0, False)
    assert [start[1], end[1], closed[1]] == kept and all(a is b for a, b in zip([start[1], end[1], closed[1]], kept))


def test_the_result_comes_from_the_managed_side():
    iterator = Iterator(Path())
    fresh_log()
    standin.script_result(ASSEMBLY, host(Iterator), "call_000_NextMarker", 5)
    start, end = [], []
    assert iterator.next_marker(start, end) == 5 and start == [0] and end == [0]


def test_next_subpath_and_next_marker_choose_by_their_arguments():
    path = Path()
    iterator = Iterator(path)
    closed = [True]
    fresh_log()
    assert iterator.next_subpath(path, closed) == 0
    assert iterator.next_subpath(path=None, is_closed=[]) == 0
    assert iterator.next_subpath(start_index=[1], end_index=[2], is_closed=[False]) == 0
    assert iterator.next_marker(path) == 0
    assert iterator.next_marker([3], [4]) == 0
    assert closed == [False]
    assert member_calls(Iterator, "NextSubpath") == [
        ("call_001_NextSubpath", handle(path) + ", true, ptr"), ("call_001_NextSubpath", "null, false, ptr"),
        ("call_000_NextSubpath", "1, ptr, 2, ptr, false, ptr")]
    assert member_calls(Iterator, "NextMarker") == [
        ("call_001_NextMarker", handle(path)), ("call_000_NextMarker", "3, ptr, 4, ptr")]


@pytest.mark.parametrize("call, entries", [
    # The tuple is refused by overload 1; overload 2 takes two arguments.
    (lambda it: it.next_subpath((), [], []),
     [BYREF % "tuple", "next_subpath() takes at most 2 arguments (3 given)"]),
    # Two lists: overload 1 misses its third argument, overload 2 refuses a list as the path.
    (lambda it: it.next_subpath([], []),
     ["next_subpath() missing required argument 'is_closed' (pos 3)", "can't build GraphicsPath value from 'list'"]),
    (lambda it: it.next_marker(5),
     [BYREF % "int", "can't build GraphicsPath value from 'int'"]),
    (lambda it: it.next_subpath([], [], ["x"]),
     ["can't build bool from 'str'", "next_subpath() takes at most 2 arguments (3 given)"]),
])
def test_groups_that_fit_no_overload(call, entries):
    iterator = Iterator(Path())
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call(iterator)
    assert texts(excinfo) == entries
    assert managed_calls(host(Iterator) + "::call_") == []


def test_next_path_type_takes_an_unsigned_byte():
    iterator = Iterator(Path())
    path_type, start, end = [255], [3], [4]
    fresh_log()
    assert iterator.next_path_type(path_type, start, end) == 0
    assert iterator.next_path_type([], [], []) == 0
    # The managed side writes nothing here: each list holds the zeroed out value.
    assert (path_type, start, end) == ([0], [0], [0])
    assert args_after_handle(Iterator, "call_000_NextPathType") == [
        "255, ptr, 3, ptr, 4, ptr", "0, ptr, 0, ptr, 0, ptr"]
    for value, exception, text in [
        (256, OverflowError, "value too big to convert to 'Byte'"),
        (-1, OverflowError, "can't convert negative int to unsigned"),
        (True, TypeError, "can't build 'Byte' from 'bool'"),
    ]:
        given = [value]
        with pytest.raises(exception) as excinfo:
            iterator.next_path_type(given, [], [])
        assert str(excinfo.value) == text and given == [value]
    assert len(calls(Iterator, "call_000_NextPathType")) == 2


BYREF_CALLS = [
    ("next_subpath", lambda it, a: it.next_subpath(a, [], [])),
    ("next_subpath path form", lambda it, a: it.next_subpath(None, a)),
    ("next_marker", lambda it, a: it.next_marker([], a)),
    ("next_path_type", lambda it, a: it.next_path_type([], [], a)),
    ("enumerate", lambda it, a: it.enumerate(a, [])),
    ("copy_data", lambda it, a: it.copy_data([], a, 0, 0)),
    ("get_stroke_caps", lambda it, a: d2.CustomLineCap(None, None).get_stroke_caps([], a)),
]


@pytest.mark.parametrize("call", [c[1] for c in BYREF_CALLS], ids=[c[0] for c in BYREF_CALLS])
@pytest.mark.parametrize("value", [ListSubclass(), (), None, 0], ids=["list subclass", "tuple", "None", "int"])
def test_a_by_reference_argument_must_be_exactly_a_list(call, value):
    iterator = Iterator(Path())
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call(iterator, value)
    message = BYREF % type(value).__name__
    assert message == str(excinfo.value) or message in texts(excinfo)
    assert managed_calls("::call_") == []


FAILING_CALLS = [
    ("next_subpath", "call_000_NextSubpath", lambda it, lists: it.next_subpath(*lists[:3])),
    ("next_marker", "call_000_NextMarker", lambda it, lists: it.next_marker(*lists[:2])),
    ("next_path_type", "call_000_NextPathType", lambda it, lists: it.next_path_type(*lists[:3])),
    ("enumerate", "call_000_Enumerate", lambda it, lists: it.enumerate(*lists[:2])),
    ("copy_data", "call_000_CopyData", lambda it, lists: it.copy_data(*lists[:2], 0, 1)),
]


@pytest.mark.parametrize("name, delegate, call", FAILING_CALLS, ids=[c[0] for c in FAILING_CALLS])
def test_a_managed_exception_leaves_every_list_as_it_was(name, delegate, call):
    iterator = Iterator(Path())
    lists = [[None, BIG], [], [None]]
    before = [list(items) for items in lists]
    handles = standin.live_handles()
    standin.script_raise(ASSEMBLY, host(Iterator), delegate, "System.InvalidOperationException", "no path")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): no path$"):
        call(iterator, lists)
    assert lists == before and lists[0][1] is BIG
    assert standin.live_handles() == handles


def test_get_stroke_caps_follows_the_by_reference_protocol():
    cap = d2.CustomLineCap(None, None)
    fresh_log()
    start, end = [], []
    assert cap.get_stroke_caps(start, end) is None and start == [0] and end == [0]
    start, end = [5, 9], [None]
    assert cap.get_stroke_caps(start_cap=start, end_cap=end) is None
    assert start == [0, 9] and end == [0]
    assert args_after_handle(d2.CustomLineCap, "call_000_GetStrokeCaps") == ["0, ptr, 0, ptr", "5, ptr, 0, ptr"]
    with pytest.raises(TypeError, match="^can't build 'Int32' from 'str'$"):
        cap.get_stroke_caps(["x"], [])
    standin.script_raise(ASSEMBLY, host(d2.CustomLineCap), "call_000_GetStrokeCaps", "System.ArgumentException", "no")
    start, end = [1], [2]
    with pytest.raises(RuntimeError, match="no"):
        cap.get_stroke_caps(start, end)
    assert (start, end) == ([1], [2])


# ---- the path iterator: point and type arrays -------------------------------------------------

def test_enumerate_with_empty_lists_passes_null_arrays_and_fills_both():
    iterator = Iterator(Path())
    points, types = [], []
    handles = standin.live_handles()
    fresh_log()
    assert iterator.enumerate(points, types) == 0
    assert args_after_handle(Iterator, "call_000_Enumerate") == ["null, ptr, None, ptr, ptr"]
    assert len(points) == 1 and len(types) == 1
    assert type(points[0]) is G._ArrayWrapper_2A1D6ECF and len(points[0]) == 0
    assert type(types[0]) is bytearray and types[0] == bytearray()
    # The pinned handle was released: only the wrapper in the list holds one.
    assert standin.live_handles() == handles + 1
    del points[:]
    assert standin.live_handles() == handles


@pytest.mark.parametrize("points, token", [
    (None, "null"),
    ([PointF(1, 2)], "obj"),
    (ListSubclass([PointF(1, 2)]), "obj"),   # as item 0 a list subclass is a Python list
    ((PointF(1, 2),), "seq"),
    ("array", "handle"),
], ids=["None", "list", "list subclass", "tuple", "managed array"])
@pytest.mark.parametrize("types, token_types", [
    (None, "None"), (b"\x00\x01", "bytes[2]"), (bytearray(b""), "bytes[0]"), (memoryview(b"\x00\x01\x03"), "bytes[3]"),
], ids=["None", "bytes", "empty", "memoryview"])
def test_enumerate_converts_item_zero_of_both_lists(points, token, types, token_types):
    iterator = Iterator(Path())
    if points == "array":
        points = point_f_array()
        token = handle(points)
    given = [[points, BIG], [types]]
    fresh_log()
    count = iterator.enumerate(*given)
    assert args_after_handle(Iterator, "call_000_Enumerate") == ["%s, ptr, %s, ptr, ptr" % (token, token_types)]
    assert type(given[0][0]) is G._ArrayWrapper_2A1D6ECF and given[0][1] is BIG
    # The stand-in hands back the array it was given (a new empty one for anything else)
    # and the bytes it was given.
    assert count == len(given[0][0]) == (3 if token.startswith("0x") else 0)
    assert given[1] == [bytearray(b"" if types is None else bytes(types))]


@pytest.mark.parametrize("points, types, exception, text", [
    (5, None, TypeError, "can't build Array value from 'int'"),
    (PointF(1, 2), None, TypeError, "can't build Array value from 'tovrin.canvix.PointF'"),
    (None, "ab", TypeError, "can't build byte[] from 'str'"),
    (None, [0, 1], TypeError, "can't build byte[] from 'list'"),
    (None, memoryview(b"abcd")[::2], BufferError, "can't get internal buffer"),
])
def test_enumerate_refuses_unsuitable_items_before_the_call(points, types, exception, text):
    iterator = Iterator(Path())
    given = [[points], [types]]
    fresh_log()
    with pytest.raises(exception) as excinfo:
        iterator.enumerate(*given)
    assert str(excinfo.value) == text
    assert given == [[points], [types]]
    assert calls(Iterator, "call_000_Enumerate") == []


def test_copy_data_takes_plain_indices():
    iterator = Iterator(Path())
    array = point_f_array(5)
    points, types = [array], [None]
    handles = standin.live_handles()
    fresh_log()
    assert iterator.copy_data([None], [None], 0, 3) == 0
    assert iterator.copy_data(points=points, types=types, start_index=1.9, end_index=decimal.Decimal(2)) == 2
    assert args_after_handle(Iterator, "call_000_CopyData") == [
        "null, ptr, None, 0, 3, ptr, ptr", "%s, ptr, None, 1, 2, ptr, ptr" % handle(array)]
    assert type(points[0]) is G._ArrayWrapper_2A1D6ECF and points[0] is not array and len(points[0]) == 5
    assert types == [bytearray()]
    # One more handle: the array handed back; the pinned one was released.
    assert standin.live_handles() == handles + 1
    fresh_log()
    for index in ([0], None, "0", True):
        with pytest.raises(TypeError, match="^can't build 'Int32' from '%s'$" % type(index).__name__):
            iterator.copy_data([], [], index, 3)
    with pytest.raises(TypeError, match="copy_data\\(\\) missing required argument 'end_index' \\(pos 4\\)"):
        iterator.copy_data([], [], 0)
    assert calls(Iterator, "call_000_CopyData") == []


def test_a_copy_that_the_managed_side_refuses_leaves_the_lists_and_no_handle():
    iterator = Iterator(Path())
    array = point_f_array()
    points, types = [array], [b"\x00"]
    handles = standin.live_handles()
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.ArgumentException\): "):
        iterator.copy_data(points, types, 2, 1)
    assert points[0] is array and types == [b"\x00"]
    assert standin.live_handles() == handles


def test_repeated_calls_hold_no_handle_of_their_own():
    iterator = Iterator(Path())
    array = point_f_array()
    handles = standin.live_handles()
    for _ in range(50):
        iterator.enumerate([array], [b"ab"])
        iterator.copy_data([], [None], 0, 0)
    assert standin.live_handles() == handles


# ---- the custom caps -------------------------------------------------------------------------

def test_custom_cap_constructors_choose_by_arity_and_kind():
    fill, stroke = Path(), Path()
    fresh_log()
    d2.CustomLineCap(None, None)
    d2.CustomLineCap(fill, stroke, 2.7)
    d2.CustomLineCap(fill_path=fill, stroke_path=None, base_cap=d2.LineCap.ROUND, base_inset=1)
    d2.AdjustableArrowCap(3, 4)
    d2.AdjustableArrowCap(width=3.5, height=4, is_filled=False)
    assert member_calls(d2.CustomLineCap, "CustomLineCap", instance=False) == [
        ("ctor_000_CustomLineCap", "null, null"),
        ("ctor_001_CustomLineCap", "%s, %s, 2" % (handle(fill), handle(stroke))),
        ("ctor_002_CustomLineCap", "%s, null, %d, 1" % (handle(fill), d2.LineCap.ROUND))]
    assert member_calls(d2.AdjustableArrowCap, "AdjustableArrowCap", instance=False) == [
        ("ctor_000_AdjustableArrowCap", "3, 4"), ("ctor_001_AdjustableArrowCap", "3.5, 4, false")]


@pytest.mark.parametrize("make, entries", [
    (lambda p: d2.CustomLineCap(p, p, True),
     ["CustomLineCap() takes at most 2 arguments (3 given)", "can't build 'Int32' from 'bool'",
      "can't build 'Int32' from 'bool'"]),
    (lambda p: d2.CustomLineCap(p, 5),
     ["can't build GraphicsPath value from 'int'", "can't build GraphicsPath value from 'int'",
      "can't build GraphicsPath value from 'int'"]),
    (lambda p: d2.AdjustableArrowCap(3, 4, 1),
     ["AdjustableArrowCap() takes at most 2 arguments (3 given)", "can't build bool from 'int'"]),
])
def test_custom_cap_constructors_that_fit_nothing(make, entries):
    path = Path()
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        make(path)
    assert texts(excinfo) == entries
    assert managed_calls("::ctor_") == []


def test_cap_codes_are_plain_ints():
    arrow = d2.AdjustableArrowCap(3, 4)
    arrow.stroke_join = d2.LineJoin.ROUND
    arrow.base_cap = d2.LineCap.TRIANGLE
    assert type(arrow.stroke_join) is int and arrow.stroke_join == d2.LineJoin.ROUND
    assert type(arrow.base_cap) is int and arrow.base_cap == d2.LineCap.TRIANGLE
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        arrow.filled = 1
    with pytest.raises(TypeError, match="^can't build 'Single' from 'bool'$"):
        arrow.width = True
    assert arrow.filled is False and arrow.width == 0.0


# ---- validity through the derivation ---------------------------------------------------------

def test_the_arrow_cap_fails_with_its_base(isolated):
    lines = failures_with_member_hidden(
        isolated, d2.CustomLineCap, "set_WidthScale",
        "(lambda: c.drawing2d.CustomLineCap(None, None), lambda: c.drawing2d.AdjustableArrowCap(1, 2))",
        "c.drawing2d.GraphicsPath()")
    assert len(lines) == 3
    assert "set_WidthScale" in lines[0] and lines[0].endswith("| None")
    assert lines[1].startswith("one or more refereced type is not initialized | cause: ")
    assert "set_WidthScale" in lines[1]
    assert lines[2] == "GraphicsPath"
