"""tovrin.canvix's drawing surface beyond what the conformance test sees: the
order in which each overload group tries its forms (integer forms before float
forms or the other way round, value structures that never convert into one
another, keyword names that pick a form), the arrays whose items the managed
side reads one by one during the call, the by-reference lists of the measuring
call, the value records that go in and come out, the attributes, the type
itself (no constructor, the static factory, disposal, the converter and the
casts) and the named brushes and pens handed to it."""

import collections
import decimal
import re
import sys

import pytest

import interop_probe
import standin
import tovrin.canvix as canvix
from canvix_members import ASSEMBLY, fresh_log, handle, host, managed_calls, texts, wrap

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

d2 = canvix.drawing2d
Graphics, Point, PointF, Size, SizeF = canvix.Graphics, canvix.Point, canvix.PointF, canvix.Size, canvix.SizeF
Rectangle, RectangleF, Color = canvix.Rectangle, canvix.RectangleF, canvix.Color
D = decimal.Decimal
G_HOST = host(Graphics)

# Stand-ins for the managed objects of the kit below, usable in case tables.
K = collections.namedtuple("K", "name")
PEN, BRUSH, FONT, FMT, IMAGE, ICON = K("pen"), K("brush"), K("font"), K("fmt"), K("image"), K("icon")
REGION, PATH, MATRIX, ATTRS, OTHER = K("region"), K("path"), K("matrix"), K("attrs"), K("other")

PTS = [PointF(0, 0), PointF(5, 0), PointF(0, 5)]
IPTS = [Point(0, 0), Point(5, 0), Point(0, 5)]
R, RF = Rectangle(0, 0, 5, 5), RectangleF(0, 0, 5, 5)
BIG = 2 ** 63   # refused by the Int32 converter, taken by the Single converter
BIG_TEXT = "9.2233720368547758e+18"


class Kit:
    """A surface and one managed object of every kind its members take. The
    calls of the surface's host read back with these objects named."""

    def __init__(self):
        self.g = wrap(Graphics)
        self.objects = dict(
            pen=wrap(canvix.Pen), brush=wrap(canvix.SolidBrush), font=wrap(canvix.Font),
            fmt=wrap(canvix.StringFormat), image=wrap(canvix.Bitmap), icon=wrap(canvix.Icon),
            region=wrap(canvix.Region), path=wrap(d2.GraphicsPath), matrix=wrap(d2.Matrix),
            attrs=wrap(canvix.imaging.ImageAttributes), other=wrap(Graphics))
        self.labels = {handle(v): k for k, v in self.objects.items()}
        self.labels[handle(self.g)] = "g"

    def value(self, v):
        return self.objects[v.name] if isinstance(v, K) else v

    def calls(self):
        """The surface host's calls since the log was cleared, as "<delegate>(<args>)"
        with the kit's handles named and any other address (an out record) as "out"."""
        marker = G_HOST + "::"
        return [re.sub(r"0x[0-9a-f]+", lambda m: self.labels.get(m.group(0), "out"), line.split(marker, 1)[1])
                for line in managed_calls(marker)]

    def invoke(self, method, *args, **kwargs):
        return getattr(self.g, method)(*[self.value(a) for a in args],
                                       **{k: self.value(v) for k, v in kwargs.items()})

    def call(self, method, *args, **kwargs):
        """Invokes the surface's method with the log cleared (scripts too)."""
        fresh_log()
        return self.invoke(method, *args, **kwargs)


@pytest.fixture
def kit():
    made = Kit()
    yield made
    # Torn down before the leak check: the test's own reference to the kit outlives it.
    made.__dict__.clear()


def check_reach(kit, method, args, kwargs, expected):
    """A string: the one delegate called; a list: the surface host's calls in
    order; an int: no form parses and the TypeError lists that many texts."""
    if isinstance(expected, int):
        with pytest.raises(TypeError) as excinfo:
            kit.call(method, *args, **kwargs)
        assert len(texts(excinfo)) == expected
        assert [c for c in kit.calls() if c.startswith("call_")] == []
    else:
        kit.call(method, *args, **kwargs)
        assert kit.calls() == ([expected] if isinstance(expected, str) else expected)


# ---- clipping and visibility --------------------------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    ("set_clip", [OTHER], {}, ["call_000_SetClip(g, other)"]),
    ("set_clip", [OTHER, 1], {}, "call_001_SetClip(g, other, 1)"),
    ("set_clip", [None], {}, "call_000_SetClip(g, null)"),
    ("set_clip", [None, d2.CombineMode.UNION], {}, "call_001_SetClip(g, null, 2)"),
    ("set_clip", [R], {}, "call_002_SetClip(g, ptr)"),
    ("set_clip", [RF, d2.CombineMode.XOR], {}, "call_005_SetClip(g, ptr, 3)"),
    # A path is first offered to the surface converter of the one-argument
    # surface form; the two-argument forms are passed over without converting.
    ("set_clip", [PATH], {}, ["btp_IsAssignable(path)", "call_006_SetClip(g, path)"]),
    ("set_clip", [], {"path": PATH, "combine_mode": 4}, "call_007_SetClip(g, path, 4)"),
    # Two arguments are too many for the first form: only the second converts the region.
    ("set_clip", [REGION, d2.CombineMode.XOR], {}, ["btp_IsAssignable(region)", "call_008_SetClip(g, region, 3)"]),
    ("set_clip", [REGION], {}, 9),      # no form takes a region alone
    ("intersect_clip", [R], {}, "call_000_IntersectClip(g, ptr)"),
    ("intersect_clip", [RF], {}, "call_001_IntersectClip(g, ptr)"),
    ("intersect_clip", [None], {}, "call_002_IntersectClip(g, null)"),
    ("intersect_clip", [(0, 0, 5, 5)], {}, 3),
    ("exclude_clip", [R], {}, "call_000_ExcludeClip(g, ptr)"),
    ("exclude_clip", [None], {}, "call_001_ExcludeClip(g, null)"),
    ("exclude_clip", [RF], {}, 2),
    # The float form comes first: plain numbers go there; decimals reach the int form.
    ("translate_clip", [1, 2], {}, "call_000_TranslateClip(g, 1, 2)"),
    ("translate_clip", [0.5, -1.5], {}, "call_000_TranslateClip(g, 0.5, -1.5)"),
    ("translate_clip", [D(1), 2.5], {}, "call_001_TranslateClip(g, 1, 2)"),
    ("translate_clip", [True, 2], {}, 2),
    # The int forms come first: floats are truncated, only huge ints reach the float forms.
    ("is_visible", [3.7, 4.2], {}, "call_000_IsVisible(g, 3, 4)"),
    ("is_visible", [Point(1, 2)], {}, "call_001_IsVisible(g, ptr)"),
    ("is_visible", [BIG, 0.5], {}, "call_002_IsVisible(g, %s, 0.5)" % BIG_TEXT),
    ("is_visible", [PointF(1, 2)], {}, "call_003_IsVisible(g, ptr)"),
    ("is_visible", [1.5, 2.5, 3.5, 4.5], {}, "call_004_IsVisible(g, 1, 2, 3, 4)"),
    ("is_visible", [R], {}, "call_005_IsVisible(g, ptr)"),
    ("is_visible", [BIG, 0, 0, 0], {}, "call_006_IsVisible(g, %s, 0, 0, 0)" % BIG_TEXT),
    ("is_visible", [], {"rect": RF}, "call_007_IsVisible(g, ptr)"),
    ("is_visible", [True, 0], {}, 8),
    ("is_visible", [], {"x": 1, "y": 2, "width": 3}, 8),
])
def test_clipping_and_visibility_forms(kit, method, args, kwargs, expected):
    check_reach(kit, method, args, kwargs, expected)


def test_is_visible_returns_a_bool_and_exclude_clip_names_both_refusals(kit):
    assert kit.call("is_visible", 1, 2) is False
    standin.script_result(ASSEMBLY, G_HOST, "call_007_IsVisible", 1)
    assert kit.invoke("is_visible", RF) is True
    with pytest.raises(TypeError) as excinfo:
        kit.call("exclude_clip", RF)
    assert texts(excinfo) == ["argument should be Rectangle, not 'tovrin.canvix.RectangleF'",
                              "can't build Region value from 'tovrin.canvix.RectangleF'"]
    with pytest.raises(TypeError, match=r"reset_clip\(\) takes no arguments"):
        kit.call("reset_clip", 1)


# ---- transforms, containers and saved states -------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    ("rotate_transform", [90], {}, "call_000_RotateTransform(g, 90)"),
    ("rotate_transform", [90, d2.MatrixOrder.APPEND], {}, "call_001_RotateTransform(g, 90, 1)"),
    ("rotate_transform", [True], {}, 2),
    ("rotate_transform", [D(1)], {}, 2),           # every coordinate is a float: decimals are refused
    ("scale_transform", [2, 3, 1.5], {}, "call_001_ScaleTransform(g, 2, 3, 1)"),
    ("translate_transform", [], {"dx": 0.5, "dy": 1}, "call_000_TranslateTransform(g, 0.5, 1)"),
    ("multiply_transform", [None], {}, "call_000_MultiplyTransform(g, null)"),
    ("multiply_transform", [MATRIX, d2.MatrixOrder.APPEND], {}, "call_001_MultiplyTransform(g, matrix, 1)"),
    ("begin_container", [], {}, "call_000_BeginContainer(g)"),
    ("begin_container", [R, R, canvix.GraphicsUnit.POINT], {}, "call_001_BeginContainer(g, ptr, ptr, 3)"),
    ("begin_container", [], {"dstrect": RF, "srcrect": RF, "unit": 2}, "call_002_BeginContainer(g, ptr, ptr, 2)"),
    ("begin_container", [R, RF, 2], {}, 3),
    ("end_container", [None], {}, "call_000_EndContainer(g, null)"),
    # Any list or sequence binds to the PointF form.
    ("transform_points", [0, 1, PTS], {}, "call_000_TransformPoints(g, 0, 1, obj)"),
    ("transform_points", [0, 1, tuple(PTS)], {}, "call_000_TransformPoints(g, 0, 1, seq)"),
    ("transform_points", [0, 1, []], {}, "call_000_TransformPoints(g, 0, 1, obj)"),
    ("transform_points", [0.9, 1, None], {}, "call_000_TransformPoints(g, 0, 1, null)"),
    ("transform_points", [0, 1, 5], {}, 2),
])
def test_transform_forms(kit, method, args, kwargs, expected):
    check_reach(kit, method, args, kwargs, expected)


def test_transform_points_reads_a_python_list_and_writes_nothing_back(kit):
    points = [PointF(1.5, 2.5), PointF(-3, 4)]
    before = list(points)
    assert kit.call("transform_points", 0, 1, points) is None
    assert points == [PointF(1.5, 2.5), PointF(-3, 4)]
    assert all(a is b for a, b in zip(points, before)) and len(points) == 2


def test_containers_and_saved_states_travel_by_handle(kit):
    container, state = wrap(d2.GraphicsContainer), wrap(d2.GraphicsState)
    kit.labels.update({handle(container): "container", handle(state): "state"})
    kit.call("end_container", container)
    kit.g.restore(state)
    kit.g.restore(gstate=None)
    # The stand-in hands out no container or state: a null handle reads as None.
    assert kit.g.save() is None and kit.g.begin_container() is None
    assert kit.calls() == ["call_000_EndContainer(g, container)", "call_000_Restore(g, state)",
                           "call_000_Restore(g, null)", "call_000_Save(g)", "call_000_BeginContainer(g)"]
    with pytest.raises(TypeError, match=r"^can't build GraphicsContainer value from 'tovrin\.canvix\.drawing2d"
                                        r"\.GraphicsState'$"):
        kit.g.end_container(state)
    with pytest.raises(TypeError) as excinfo:
        kit.call("multiply_transform", REGION)
    assert texts(excinfo) == ["can't build Matrix value from 'tovrin.canvix.Region'"] * 2
    with pytest.raises(TypeError, match=r"save\(\) takes no arguments"):
        kit.g.save(1)


# ---- attributes and state methods ---------------------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    ("flush", [], {}, "call_000_Flush(g)"),
    ("flush", [1.0], {}, "call_001_Flush(g, 1)"),
    ("flush", [], {"intention": d2.FlushIntention.SYNC}, "call_001_Flush(g, 1)"),
    ("copy_from_screen", [Point(1, 2), Point(3, 4), Size(5, 6)], {}, "call_000_CopyFromScreen(g, ptr, ptr, ptr)"),
    ("copy_from_screen", [0, 0, 10, 10, Size(1, 1)], {}, "call_001_CopyFromScreen(g, 0, 0, 10, 10, ptr)"),
    ("copy_from_screen", [Point(1, 2), Point(3, 4), Size(5, 6), 0], {}, "call_002_CopyFromScreen(g, ptr, ptr, ptr, 0)"),
    ("copy_from_screen", [1.9, 2.9, 3, 4, Size(1, 1), 7], {}, "call_003_CopyFromScreen(g, 1, 2, 3, 4, ptr, 7)"),
    ("copy_from_screen", [], {"upper_left_source": Point(), "upper_left_destination": Point(),
                              "block_region_size": Size(), "copy_pixel_operation": 5},
     "call_002_CopyFromScreen(g, ptr, ptr, ptr, 5)"),
    ("copy_from_screen", [Point(1, 2), Point(3, 4), SizeF(5, 6)], {}, 4),
    ("copy_from_screen", [PointF(1, 2), PointF(3, 4), Size(5, 6)], {}, 4),
])
def test_state_method_forms(kit, method, args, kwargs, expected):
    check_reach(kit, method, args, kwargs, expected)


def test_flush_refusal_lists_the_parser_text_then_the_converter_text(kit):
    with pytest.raises(TypeError) as excinfo:
        kit.call("flush", intention=None)
    entries = texts(excinfo)
    assert len(entries) == 2 and "keyword" in entries[0]
    assert entries[1] == "can't build 'Int32' from 'NoneType'"


@pytest.mark.parametrize("name, value, logged, read", [
    ("page_unit", canvix.GraphicsUnit.POINT, "3", 3),
    ("compositing_quality", 2.9, "2", 2),
    ("smoothing_mode", -7, "-7", -7),            # passed on unchecked
    ("page_scale", 2, "2", 2.0),
    ("page_scale", 0.1, "0.10000000149011612", 0.10000000149011612),   # narrowed to single precision
])
def test_number_attributes(kit, name, value, logged, read):
    fresh_log()
    setattr(kit.g, name, value)
    got = getattr(kit.g, name)
    assert type(got) is type(read) and got == read    # a plain int, never an enumeration member
    setter = "set_" + "".join(p.capitalize() for p in name.split("_"))
    assert kit.calls()[0] == "%s(g, %s)" % (setter, logged)


def test_attribute_refusals_call_no_setter(kit):
    fresh_log()
    for name, value, error, text in [
        ("page_scale", True, TypeError, "can't build 'Single' from 'bool'"),
        ("text_contrast", "1", TypeError, "can't build 'Int32' from 'str'"),
        ("rendering_origin", PointF(1, 2), TypeError, "argument should be Point, not 'tovrin.canvix.PointF'"),
        ("transform", kit.objects["region"], TypeError, "can't build Matrix value from 'tovrin.canvix.Region'"),
        ("clip", 5, TypeError, "can't build Region value from 'int'"),
    ]:
        with pytest.raises(error) as excinfo:
            setattr(kit.g, name, value)
        assert str(excinfo.value) == text
    for name in ("dpi_x", "clip_bounds", "is_clip_empty", "visible_clip_bounds"):
        with pytest.raises(AttributeError):
            setattr(kit.g, name, 1)
    for name in ("page_scale", "rendering_origin", "clip", "smoothing_mode"):
        with pytest.raises((TypeError, AttributeError)):
            delattr(kit.g, name)
    assert [c for c in kit.calls() if c.startswith("set_")] == []


def test_handle_attributes_take_none_and_objects(kit):
    fresh_log()
    kit.g.clip = None
    kit.g.transform = None
    kit.g.clip = kit.objects["region"]
    kit.g.transform = kit.objects["matrix"]
    assert kit.calls() == ["set_Clip(g, null)", "set_Transform(g, null)", "set_Clip(g, region)",
                           "set_Transform(g, matrix)"]
    # The stand-in keeps what was set; every read is a new wrapper of its own handle.
    first, second = kit.g.clip, kit.g.clip
    assert type(first) is canvix.Region and first is not second and handle(first) != handle(second)
    assert type(kit.g.transform) is d2.Matrix


def test_value_records_in_and_out(kit):
    fresh_log()
    kit.g.rendering_origin = Point(3, -4)
    first, second = kit.g.rendering_origin, kit.g.rendering_origin
    assert type(first) is Point and first == Point(3, -4) and first is not second
    first.x = 99        # a result is a copy: changing it leaves the surface alone
    assert kit.g.rendering_origin == Point(3, -4)
    for name in ("clip_bounds", "visible_clip_bounds"):
        a, b = getattr(kit.g, name), getattr(kit.g, name)
        assert type(a) is RectangleF and a is not b
    red = Color.red
    nearest = kit.g.get_nearest_color(red)
    assert type(nearest) is Color and nearest is not red and kit.g.get_nearest_color(color=red) is not nearest
    assert kit.calls()[-2:] == ["call_000_GetNearestColor(g, ptr, out)"] * 2
    for method, wrong, text in [("get_nearest_color", 0xFF0000, "argument should be Color, not 'int'"),
                                ("clear", (255, 0, 0), "argument should be Color, not 'tuple'")]:
        with pytest.raises(TypeError) as excinfo:
            kit.call(method, wrong)
        assert str(excinfo.value) == text
    kit.call("clear", red)
    assert kit.calls() == ["call_000_Clear(g, ptr)"]


def test_add_metafile_comment_takes_contiguous_buffers(kit):
    for data, logged in [(b"abc", "bytes[3]"), (bytearray(b"ab"), "bytes[2]"), (memoryview(b"abcd"), "bytes[4]"),
                         (None, "None")]:
        kit.call("add_metafile_comment", data)
        assert kit.calls() == ["call_000_AddMetafileComment(g, %s)" % logged]
    for data, error, text in [(memoryview(b"abcd")[::2], BufferError, "can't get internal buffer"),
                              ("abc", TypeError, "can't build byte[] from 'str'")]:
        with pytest.raises(error) as excinfo:
            kit.call("add_metafile_comment", data)
        assert str(excinfo.value) == text
        assert kit.calls() == []


def test_get_context_info_hands_back_the_ready_object(kit):
    assert kit.call("get_context_info") is None
    assert kit.calls() == ["call_000_GetContextInfo(g)"]
    # The object changes hands once: no reference to it is gained or lost.
    before = sys.getrefcount(None)
    for _ in range(2000):
        kit.g.get_context_info()
    assert abs(sys.getrefcount(None) - before) < 100
    with pytest.raises(TypeError):
        kit.g.get_context_info(1)
    standin.script_raise(ASSEMBLY, G_HOST, "call_000_GetContextInfo", "System.InvalidOperationException", "no dc")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.InvalidOperationException\): no dc"):
        kit.g.get_context_info()
    assert kit.call("release_hdc") is None and kit.calls() == ["call_000_ReleaseHdc(g)"]


# ---- images and icons ------------------------------------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    ("draw_image", [IMAGE, PointF(1.5, 2.5)], {}, "call_000_DrawImage(g, image, ptr)"),
    ("draw_image", [IMAGE, 10, 20], {}, "call_001_DrawImage(g, image, 10, 20)"),
    ("draw_image", [IMAGE, RF], {}, "call_002_DrawImage(g, image, ptr)"),
    ("draw_image", [IMAGE, 0, 0.5, 50, 50], {}, "call_003_DrawImage(g, image, 0, 0.5, 50, 50)"),
    ("draw_image", [IMAGE, Point(1, 2)], {}, "call_004_DrawImage(g, image, ptr)"),
    ("draw_image", [IMAGE, D(10), 20.7], {}, "call_005_DrawImage(g, image, 10, 20)"),
    ("draw_image", [IMAGE, R], {}, "call_006_DrawImage(g, image, ptr)"),
    ("draw_image", [IMAGE, 0, D(0), 5.9, 5], {}, "call_007_DrawImage(g, image, 0, 0, 5, 5)"),
    ("draw_image", [IMAGE, PTS], {}, "call_008_DrawImage(g, image, obj)"),
    ("draw_image", [IMAGE, tuple(PTS)], {}, "call_008_DrawImage(g, image, seq)"),
    ("draw_image", [IMAGE, None], {}, "call_008_DrawImage(g, image, null)"),
    ("draw_image", [None, PointF(0, 0)], {}, "call_000_DrawImage(g, null, ptr)"),
    # The source rectangle decides between the float and the int forms.
    ("draw_image", [IMAGE, 1, 2, RF, 2], {}, "call_010_DrawImage(g, image, 1, 2, ptr, 2)"),
    ("draw_image", [IMAGE, 1.5, 2.5, R, 2], {}, "call_011_DrawImage(g, image, 1, 2, ptr, 2)"),
    ("draw_image", [IMAGE, RF, RF, 2], {}, "call_012_DrawImage(g, image, ptr, ptr, 2)"),
    ("draw_image", [IMAGE, R, R, 2], {}, "call_013_DrawImage(g, image, ptr, ptr, 2)"),
    ("draw_image", [IMAGE, PTS, RF, 2], {}, "call_014_DrawImage(g, image, obj, ptr, 2)"),
    ("draw_image", [IMAGE, PTS, RF, 2, None], {}, "call_015_DrawImage(g, image, obj, ptr, 2, null)"),
    ("draw_image", [IMAGE, IPTS, R, 2], {}, "call_016_DrawImage(g, image, obj, ptr, 2)"),
    ("draw_image", [IMAGE, IPTS, R, 2, ATTRS], {}, "call_017_DrawImage(g, image, obj, ptr, 2, attrs)"),
    ("draw_image", [IMAGE, R, 0, 0, 4.5, 4.5, 2], {}, "call_018_DrawImage(g, image, ptr, 0, 0, 4.5, 4.5, 2)"),
    ("draw_image", [IMAGE, R, 0, 0, 4.5, 4.5, 2, ATTRS], {},
     "call_019_DrawImage(g, image, ptr, 0, 0, 4.5, 4.5, 2, attrs)"),
    ("draw_image", [IMAGE, R, D(0), 0, 4.5, 4.5, 2], {}, "call_020_DrawImage(g, image, ptr, 0, 0, 4, 4, 2)"),
    # "image_attrs" only fits the float form, "image_attr" only the int form.
    ("draw_image", [], dict(image=IMAGE, dest_rect=R, src_x=0, src_y=0, src_width=4.5, src_height=4.5, src_unit=2,
                            image_attrs=ATTRS), "call_019_DrawImage(g, image, ptr, 0, 0, 4.5, 4.5, 2, attrs)"),
    ("draw_image", [], dict(image=IMAGE, dest_rect=R, src_x=0, src_y=0, src_width=4.5, src_height=4.5, src_unit=2,
                            image_attr=ATTRS), "call_021_DrawImage(g, image, ptr, 0, 0, 4, 4, 2, attrs)"),
    ("draw_image", [IMAGE, RF, 0, 0, 4.5, 4.5, 2], {}, 22),
    ("draw_image", [IMAGE, RF, R, 2], {}, 22),
    ("draw_image", [IMAGE, True, 0], {}, 22),
    ("draw_image", [IMAGE, 5], {}, 22),
    ("draw_image", [IMAGE], {}, 22),
    ("draw_image_unscaled", [IMAGE, Point(1, 2)], {}, "call_000_DrawImageUnscaled(g, image, ptr)"),
    ("draw_image_unscaled", [IMAGE, 1.9, 2.9], {}, "call_001_DrawImageUnscaled(g, image, 1, 2)"),
    ("draw_image_unscaled", [IMAGE, R], {}, "call_002_DrawImageUnscaled(g, image, ptr)"),
    ("draw_image_unscaled", [IMAGE, 1, 2, 3, 4.5], {}, "call_003_DrawImageUnscaled(g, image, 1, 2, 3, 4)"),
    ("draw_image_unscaled", [IMAGE, PointF(0, 0)], {}, 4),
    ("draw_icon", [ICON, R], {}, "call_000_DrawIcon(g, icon, ptr)"),
    ("draw_icon", [ICON, 1.9, -2.9], {}, "call_001_DrawIcon(g, icon, 1, -2)"),
    ("draw_icon", [ICON, RF], {}, 2),
    ("draw_icon_unstretched", [ICON, R], {}, "call_000_DrawIconUnstretched(g, icon, ptr)"),
    ("draw_image_unscaled_and_clipped", [None, R], {}, "call_000_DrawImageUnscaledAndClipped(g, null, ptr)"),
])
def test_image_and_icon_forms(kit, method, args, kwargs, expected):
    check_reach(kit, method, args, kwargs, expected)


@pytest.mark.parametrize("method, args, text", [
    ("draw_image_unscaled_and_clipped", [IMAGE, RF], "argument should be Rectangle, not 'tovrin.canvix.RectangleF'"),
    ("draw_icon_unstretched", [IMAGE, R], "can't build Icon value from 'tovrin.canvix.Bitmap'"),
    ("measure_character_ranges", ["t", FONT, R, FMT], "argument should be RectangleF, not 'tovrin.canvix.Rectangle'"),
    ("draw_path", [PEN, REGION], "can't build GraphicsPath value from 'tovrin.canvix.Region'"),
    ("fill_region", [BRUSH, 5], "can't build Region value from 'int'"),
    ("fill_path", [PEN, PATH], "can't build Brush value from 'tovrin.canvix.Pen'"),
])
def test_single_form_methods_raise_the_converter_error_itself(kit, method, args, text):
    with pytest.raises(TypeError) as excinfo:
        kit.call(method, *args)
    assert excinfo.value.args == (text,)
    assert [c for c in kit.calls() if c.startswith("call_")] == []


# ---- text -----------------------------------------------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    ("draw_string", ["t", FONT, BRUSH, 1, 2], {}, 'call_000_DrawString(g, "t", font, brush, 1, 2)'),
    ("draw_string", ["t", FONT, BRUSH, PointF(1, 2)], {}, 'call_001_DrawString(g, "t", font, brush, ptr)'),
    ("draw_string", ["t", FONT, BRUSH, 0.5, 0, None], {}, 'call_002_DrawString(g, "t", font, brush, 0.5, 0, null)'),
    ("draw_string", ["t", FONT, BRUSH, PointF(1, 2), FMT], {}, 'call_003_DrawString(g, "t", font, brush, ptr, fmt)'),
    ("draw_string", ["t", FONT, BRUSH, RF], {}, 'call_004_DrawString(g, "t", font, brush, ptr)'),
    ("draw_string", ["t", FONT, BRUSH, RF, FMT], {}, 'call_005_DrawString(g, "t", font, brush, ptr, fmt)'),
    ("draw_string", [None, None, None, 0, 0], {}, "call_000_DrawString(g, None, null, null, 0, 0)"),
    ("draw_string", ["t", FONT, BRUSH, Point(1, 2)], {}, 6),
    ("draw_string", ["t", FONT, BRUSH, R], {}, 6),
    ("draw_string", [b"t", FONT, BRUSH, 0, 0], {}, 6),
    ("measure_string", ["t", FONT], {}, 'call_004_MeasureString(g, "t", font, out)'),
    ("measure_string", ["t", FONT, 100.9], {}, 'call_005_MeasureString(g, "t", font, 100, out)'),
    ("measure_string", ["t", FONT, SizeF(100, 50)], {}, 'call_002_MeasureString(g, "t", font, ptr, out)'),
    ("measure_string", ["t", FONT, SizeF(100, 50), FMT], {}, 'call_003_MeasureString(g, "t", font, ptr, fmt, out)'),
    ("measure_string", ["t", FONT, PointF(0, 0), None], {}, 'call_001_MeasureString(g, "t", font, ptr, null, out)'),
    ("measure_string", ["t", FONT], {"width": 10, "format": FMT}, 'call_006_MeasureString(g, "t", font, 10, fmt, out)'),
    ("measure_string", ["t", FONT], {"width": 10, "string_format": FMT}, 7),
    ("measure_string", ["t", FONT, PointF(0, 0)], {}, 7),      # the origin form needs the format
    ("measure_string", ["t", FONT, Size(1, 1)], {}, 7),
])
def test_text_forms(kit, method, args, kwargs, expected):
    check_reach(kit, method, args, kwargs, expected)


def test_measure_string_returns_a_new_size_each_call(kit):
    a, b = kit.call("measure_string", "t", None), kit.call("measure_string", "t", None)
    assert type(a) is SizeF and a is not b


def test_measure_string_by_reference_lists(kit):
    fitted, lines = [], []
    size = kit.call("measure_string", "abc", FONT, SizeF(100, 50), FMT, fitted, lines)
    assert type(size) is SizeF
    assert kit.calls() == ['call_000_MeasureString(g, "abc", font, ptr, fmt, 0, ptr, 0, ptr, out)']
    # The stand-in writes no out-value: the zeroed ones come back, appended to the empty lists.
    assert fitted == [0] and lines == [0] and type(fitted[0]) is int
    # Item 0 is the in-value and is replaced; the other items stay.
    fitted, lines = [7, "keep"], [None]
    kit.call("measure_string", text="abc", font=FONT, layout_area=SizeF(1, 1), string_format=None,
             characters_fitted=fitted, lines_filled=lines)
    assert kit.calls() == ['call_000_MeasureString(g, "abc", font, ptr, null, 7, ptr, 0, ptr, out)']
    assert fitted == [0, "keep"] and lines == [0]


@pytest.mark.parametrize("fitted, text", [
    ((), "argument should be empty list or list contains default value, not 'tuple'"),
    (type("Sub", (list,), {})(), "argument should be empty list or list contains default value, not 'Sub'"),
    (["x"], "can't build 'Int32' from 'str'"),
])
def test_measure_string_refuses_a_by_reference_value(kit, fitted, text):
    with pytest.raises(TypeError) as excinfo:
        kit.call("measure_string", "abc", FONT, SizeF(1, 1), FMT, fitted, [])
    entries = texts(excinfo)
    assert len(entries) == 7 and entries[0] == text
    assert kit.calls() == []


def test_a_managed_failure_in_measure_string_leaves_the_lists_alone(kit):
    fresh_log()
    standin.script_raise(ASSEMBLY, G_HOST, "call_000_MeasureString", "System.ArgumentException", "bad font")
    fitted, lines = [3], []
    with pytest.raises(RuntimeError, match="bad font"):
        kit.invoke("measure_string", "abc", FONT, SizeF(1, 1), FMT, fitted, lines)
    assert fitted == [3] and lines == []
    # The failure is final: no later form was tried.
    assert kit.calls() == ['call_000_MeasureString(g, "abc", font, ptr, fmt, 3, ptr, 0, ptr, out)']


def test_measure_character_ranges(kit):
    # The stand-in hands back no region array: a null handle reads as None.
    assert kit.call("measure_character_ranges", "abc", FONT, RF, FMT) is None
    assert kit.calls() == ['call_000_MeasureCharacterRanges(g, "abc", font, ptr, fmt)']
    kit.call("measure_character_ranges", text=None, font=None, layout_rect=RF, string_format=None)
    assert kit.calls() == ["call_000_MeasureCharacterRanges(g, None, null, ptr, null)"]


# ---- outlines -----------------------------------------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    # The int form of draw_line comes first: floats are truncated.
    ("draw_line", [PEN, 1.9, -1.9, 10.5, 20.0], {}, "call_001_DrawLine(g, pen, 1, -1, 10, 20)"),
    ("draw_line", [PEN, 1, 2, 3, 4], {}, "call_001_DrawLine(g, pen, 1, 2, 3, 4)"),
    ("draw_line", [PEN, D(1), 2, 3, 4], {}, "call_001_DrawLine(g, pen, 1, 2, 3, 4)"),
    ("draw_line", [PEN, BIG, 0, 0.5, 0], {}, "call_003_DrawLine(g, pen, %s, 0, 0.5, 0)" % BIG_TEXT),
    ("draw_line", [PEN, PointF(0, 0), PointF(5, 5)], {}, "call_000_DrawLine(g, pen, ptr, ptr)"),
    ("draw_line", [PEN, Point(0, 0), Point(5, 5)], {}, "call_002_DrawLine(g, pen, ptr, ptr)"),
    ("draw_line", [PEN, PointF(0, 0), Point(5, 5)], {}, 4),
    ("draw_line", [PEN, True, 0, 1, 1], {}, 4),
    # The float forms come first in the rectangle, ellipse, pie and arc groups.
    ("draw_rectangle", [PEN, R], {}, "call_000_DrawRectangle(g, pen, ptr)"),
    ("draw_rectangle", [PEN, 1.5, 2, 3, 4], {}, "call_001_DrawRectangle(g, pen, 1.5, 2, 3, 4)"),
    ("draw_rectangle", [PEN, D(1), 2.5, 3, 4], {}, "call_002_DrawRectangle(g, pen, 1, 2, 3, 4)"),
    ("draw_rectangle", [PEN, RF], {}, 3),
    ("draw_ellipse", [PEN, RF], {}, "call_000_DrawEllipse(g, pen, ptr)"),
    ("draw_ellipse", [PEN, 0.5, 1, 2, 3], {}, "call_001_DrawEllipse(g, pen, 0.5, 1, 2, 3)"),
    ("draw_ellipse", [PEN, R], {}, "call_002_DrawEllipse(g, pen, ptr)"),
    ("draw_ellipse", [PEN, D(1), 1.5, 2, 3], {}, "call_003_DrawEllipse(g, pen, 1, 1, 2, 3)"),
    ("draw_pie", [PEN, RF, 0, 90.5], {}, "call_000_DrawPie(g, pen, ptr, 0, 90.5)"),
    ("draw_pie", [PEN, 0.5, 1, 2, 3, 4, 5], {}, "call_001_DrawPie(g, pen, 0.5, 1, 2, 3, 4, 5)"),
    ("draw_pie", [PEN, R, 0, 90.5], {}, "call_002_DrawPie(g, pen, ptr, 0, 90.5)"),
    ("draw_pie", [PEN, D(0), 1, 2, 3, 4, 5.5], {}, "call_003_DrawPie(g, pen, 0, 1, 2, 3, 4, 5)"),
    ("draw_arc", [PEN, 0.5, 1, 2, 3, 4, 5], {}, "call_000_DrawArc(g, pen, 0.5, 1, 2, 3, 4, 5)"),
    ("draw_arc", [PEN], {"rect": RF, "start_angle": 0, "sweep_angle": 90}, "call_001_DrawArc(g, pen, ptr, 0, 90)"),
    ("draw_arc", [PEN, D(0), 1, 2, 3, 4, 5.5], {}, "call_002_DrawArc(g, pen, 0, 1, 2, 3, 4, 5)"),
    ("draw_arc", [PEN, R, 0, 90.5], {}, "call_003_DrawArc(g, pen, ptr, 0, 90.5)"),
    ("draw_bezier", [PEN, 0.5, 1, 2, 3, 4, 5, 6, 7], {}, "call_000_DrawBezier(g, pen, 0.5, 1, 2, 3, 4, 5, 6, 7)"),
    ("draw_bezier", [PEN] + PTS + [PointF()], {}, "call_001_DrawBezier(g, pen, ptr, ptr, ptr, ptr)"),
    ("draw_bezier", [PEN] + IPTS + [Point()], {}, "call_002_DrawBezier(g, pen, ptr, ptr, ptr, ptr)"),
    # Any list or sequence binds to the first array form.
    ("draw_lines", [PEN, PTS], {}, "call_000_DrawLines(g, pen, obj)"),
    ("draw_lines", [PEN, tuple(PTS)], {}, "call_000_DrawLines(g, pen, seq)"),
    ("draw_lines", [PEN, []], {}, "call_000_DrawLines(g, pen, obj)"),
    ("draw_lines", [None, PTS], {}, "call_000_DrawLines(g, null, obj)"),
    ("draw_lines", [PEN, None], {}, "call_000_DrawLines(g, pen, null)"),
    ("draw_polygon", [PEN, PTS], {}, "call_000_DrawPolygon(g, pen, obj)"),
    ("draw_rectangles", [PEN, [RF]], {}, "call_000_DrawRectangles(g, pen, obj)"),
    ("draw_beziers", [PEN, IPTS + [Point()]], {}, "call_000_DrawBeziers(g, pen, obj)"),
    ("draw_curve", [PEN, PTS], {}, "call_000_DrawCurve(g, pen, obj)"),
    ("draw_curve", [PEN, PTS, 2], {}, "call_001_DrawCurve(g, pen, obj, 2)"),
    ("draw_curve", [PEN, PTS, 0, 2], {}, "call_002_DrawCurve(g, pen, obj, 0, 2)"),
    ("draw_curve", [PEN, PTS, 0.5, 2], {}, "call_002_DrawCurve(g, pen, obj, 0, 2)"),
    ("draw_curve", [PEN, PTS], {"offset": 1, "number_of_segments": 2, "tension": 0.5},
     "call_003_DrawCurve(g, pen, obj, 1, 2, 0.5)"),
    ("draw_closed_curve", [PEN, PTS], {}, "call_000_DrawClosedCurve(g, pen, obj)"),
    ("draw_closed_curve", [PEN, PTS, 0.5, 1.9], {}, "call_001_DrawClosedCurve(g, pen, obj, 0.5, 1)"),
    ("draw_closed_curve", [PEN, PTS], {"tension": 0.5, "fillmode": 1}, "call_001_DrawClosedCurve(g, pen, obj, 0.5, 1)"),
    ("draw_closed_curve", [PEN, PTS, 0.5], {}, 4),     # the tension needs the fill mode
    ("draw_path", [PEN, PATH], {}, "call_000_DrawPath(g, pen, path)"),
])
def test_outline_forms(kit, method, args, kwargs, expected):
    check_reach(kit, method, args, kwargs, expected)


@pytest.mark.parametrize("points, name", [(5, "int"), (iter(PTS), "list_iterator"), ((p for p in PTS), "generator")])
def test_an_array_argument_needs_a_length(kit, points, name):
    with pytest.raises(TypeError) as excinfo:
        kit.call("draw_lines", PEN, points)
    assert texts(excinfo) == ["can't build Array value from '%s'" % name] * 2


# ---- fills --------------------------------------------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    ("fill_rectangle", [BRUSH, RF], {}, "call_000_FillRectangle(g, brush, ptr)"),
    ("fill_rectangle", [BRUSH, 0, 0, 10, 10], {}, "call_001_FillRectangle(g, brush, 0, 0, 10, 10)"),
    ("fill_rectangle", [BRUSH, R], {}, "call_002_FillRectangle(g, brush, ptr)"),
    ("fill_rectangle", [BRUSH, D(0), 0.5, 10, 10], {}, "call_003_FillRectangle(g, brush, 0, 0, 10, 10)"),
    ("fill_ellipse", [BRUSH, 0.5, 1, 2, 3], {}, "call_001_FillEllipse(g, brush, 0.5, 1, 2, 3)"),
    ("fill_ellipse", [BRUSH, R], {}, "call_002_FillEllipse(g, brush, ptr)"),
    ("fill_ellipse", [BRUSH, D(1), 1.5, 2, 3], {}, "call_003_FillEllipse(g, brush, 1, 1, 2, 3)"),
    ("fill_pie", [BRUSH, R, 0, 90.5], {}, "call_000_FillPie(g, brush, ptr, 0, 90.5)"),
    ("fill_pie", [BRUSH, 0.5, 1, 2, 3, 4, 5], {}, "call_001_FillPie(g, brush, 0.5, 1, 2, 3, 4, 5)"),
    ("fill_pie", [BRUSH, D(0), 1, 2, 3, 4, 5.5], {}, "call_002_FillPie(g, brush, 0, 1, 2, 3, 4, 5)"),
    ("fill_pie", [BRUSH, RF, 0, 90], {}, 3),
    ("fill_polygon", [BRUSH, PTS], {}, "call_000_FillPolygon(g, brush, obj)"),
    ("fill_polygon", [BRUSH, PTS, 1.9], {}, "call_001_FillPolygon(g, brush, obj, 1)"),
    ("fill_polygon", [BRUSH, PTS], {"fill_mode": 1}, "call_001_FillPolygon(g, brush, obj, 1)"),
    ("fill_polygon", [BRUSH, PTS], {"fillmode": 1}, 4),
    # The fill mode comes before the tension here: a lone third number is the fill mode.
    ("fill_closed_curve", [BRUSH, PTS], {}, "call_000_FillClosedCurve(g, brush, obj)"),
    ("fill_closed_curve", [BRUSH, PTS, 0.5], {}, "call_001_FillClosedCurve(g, brush, obj, 0)"),
    ("fill_closed_curve", [BRUSH, PTS, 1, 0.5], {}, "call_002_FillClosedCurve(g, brush, obj, 1, 0.5)"),
    ("fill_closed_curve", [BRUSH, PTS], {"fillmode": 1}, "call_001_FillClosedCurve(g, brush, obj, 1)"),
    ("fill_closed_curve", [BRUSH, PTS], {"fill_mode": 1}, 6),
    ("fill_rectangles", [BRUSH, [RF]], {}, "call_000_FillRectangles(g, brush, obj)"),
    ("fill_region", [None, REGION], {}, "call_000_FillRegion(g, null, region)"),
    ("fill_path", [BRUSH, None], {}, "call_000_FillPath(g, brush, null)"),
])
def test_fill_forms(kit, method, args, kwargs, expected):
    check_reach(kit, method, args, kwargs, expected)


def test_a_brush_subtype_passes_without_asking_the_managed_side(kit):
    kit.call("fill_rectangle", BRUSH, R)
    assert [line for line in managed_calls("::") if "btp_" in line] == []


# ---- arrays read item by item ----------------------------------------------------------------

@pytest.mark.parametrize("method, args, delegate, text", [
    ("draw_lines", [PEN, [Point(1, 2), "x"]], "call_000_DrawLines(g, pen, obj)",
     "argument should be PointF, not 'tovrin.canvix.Point'"),
    ("draw_lines", [PEN, [PointF(1, 2), "x"]], "call_000_DrawLines(g, pen, obj)",
     "argument should be PointF, not 'str'"),
    ("draw_lines", [PEN, "ab"], "call_000_DrawLines(g, pen, seq)", "argument should be PointF, not 'str'"),
    ("draw_beziers", [PEN, PTS], "call_000_DrawBeziers(g, pen, obj)",
     "argument should be Point, not 'tovrin.canvix.PointF'"),
    ("draw_rectangles", [PEN, (R,)], "call_000_DrawRectangles(g, pen, seq)",
     "argument should be RectangleF, not 'tovrin.canvix.Rectangle'"),
    ("fill_polygon", [BRUSH, IPTS], "call_000_FillPolygon(g, brush, obj)",
     "argument should be PointF, not 'tovrin.canvix.Point'"),
    ("fill_rectangles", [BRUSH, [R]], "call_000_FillRectangles(g, brush, obj)",
     "argument should be RectangleF, not 'tovrin.canvix.Rectangle'"),
    ("draw_image", [IMAGE, IPTS], "call_008_DrawImage(g, image, obj)",
     "argument should be PointF, not 'tovrin.canvix.Point'"),
    ("draw_image", [IMAGE, PTS, R, 2], "call_016_DrawImage(g, image, obj, ptr, 2)",
     "argument should be Point, not 'tovrin.canvix.PointF'"),
    ("transform_points", [0, 1, [PointF(), Point(1, 2)]], "call_000_TransformPoints(g, 0, 1, obj)",
     "argument should be PointF, not 'tovrin.canvix.Point'"),
])
def test_a_wrong_item_fails_the_call_after_the_delegate_is_reached(kit, method, args, delegate, text):
    with pytest.raises(TypeError) as excinfo:
        kit.call(method, *args)
    assert excinfo.value.args == (text,)
    # The group does not fall back to a later form.
    assert kit.calls() == [delegate]


def test_later_array_forms_take_a_managed_array(kit):
    array = canvix._wrpgen._generic._ArrayWrapper_2A1D6ECF
    points = interop_probe.wrap(array, standin.new_sequence("System.Drawing.PointF[]", "System.Drawing.PointF", 2))
    kit.labels[handle(points)] = "points"
    kit.call("draw_beziers", PEN, points)
    assert kit.calls() == ["call_001_DrawBeziers(g, pen, points)"]
    kit.call("draw_lines", PEN, points)
    assert kit.calls() == ["call_000_DrawLines(g, pen, points)"]


def test_a_managed_failure_ends_the_group(kit):
    fresh_log()
    standin.script_raise(ASSEMBLY, G_HOST, "call_001_DrawLine", "System.OutOfMemoryException", "no room")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.OutOfMemoryException\): no room"):
        kit.invoke("draw_line", PEN, 0, 0, 1, 1)
    assert kit.calls() == ["call_001_DrawLine(g, pen, 0, 0, 1, 1)"]


# ---- the type -------------------------------------------------------------------------------

METHODS = [
    "__enter__", "__exit__", "flush", "set_clip", "intersect_clip", "exclude_clip", "translate_clip", "is_visible",
    "multiply_transform", "translate_transform", "scale_transform", "rotate_transform", "draw_arc", "draw_bezier",
    "draw_rectangle", "draw_rectangles", "draw_ellipse", "draw_pie", "draw_polygon", "draw_curve",
    "draw_closed_curve", "fill_rectangle", "fill_rectangles", "fill_polygon", "fill_ellipse", "fill_pie",
    "fill_closed_curve", "draw_string", "measure_string", "draw_image", "draw_image_unscaled", "draw_line",
    "draw_lines", "copy_from_screen", "transform_points", "begin_container", "draw_beziers", "draw_icon",
    "release_hdc", "reset_clip", "reset_transform", "draw_path", "clear", "measure_character_ranges",
    "draw_image_unscaled_and_clipped", "add_metafile_comment", "draw_icon_unstretched", "end_container",
    "fill_path", "fill_region", "from_image", "get_nearest_color", "restore", "save", "get_context_info",
    "get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable",
]
ATTRIBUTES = [
    "clip", "clip_bounds", "compositing_mode", "compositing_quality", "dpi_x", "dpi_y", "interpolation_mode",
    "is_clip_empty", "is_visible_clip_empty", "page_scale", "page_unit", "pixel_offset_mode", "rendering_origin",
    "smoothing_mode", "text_contrast", "text_rendering_hint", "transform", "visible_clip_bounds",
]


def test_method_and_attribute_tables_in_order():
    own = [name for name in vars(Graphics) if name in METHODS or name in ATTRIBUTES or not name.startswith("_")]
    assert own == METHODS + ATTRIBUTES
    assert Graphics.__doc__ is None and Graphics.draw_line.__doc__ is None
    with pytest.raises(TypeError):
        type("Sub", (Graphics,), {})


def test_no_constructor_and_a_static_factory(kit):
    for make in (lambda: Graphics(), lambda: Graphics(1, x=2)):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            make()
    bitmap = kit.objects["image"]
    fresh_log()
    # The stand-in hands out no surface: a null handle reads as None.
    assert Graphics.from_image(bitmap) is None
    assert kit.g.from_image(image=None) is None       # static: the instance is not passed
    assert kit.calls() == ["call_000_FromImage(image)", "call_000_FromImage(null)"]
    with pytest.raises(TypeError, match=r"^can't build Image value from 'int'$"):
        Graphics.from_image(5)
    standin.script_raise(ASSEMBLY, G_HOST, "call_000_FromImage", "System.ArgumentException", "indexed format")
    with pytest.raises(RuntimeError, match="indexed format"):
        Graphics.from_image(bitmap)


def test_a_with_block_disposes_and_keeps_the_handle(kit):
    before = handle(kit.g)
    fresh_log()
    with kit.g as inside:
        assert inside is kit.g
    assert managed_calls("::Dispose(") and len(managed_calls("::Dispose(")) == 1
    assert managed_calls("::Dispose(")[0].endswith("Dispose(%s)" % before)
    kit.call("reset_transform")
    assert handle(kit.g) == before and kit.calls() == ["call_000_ResetTransform(g)"]
    with pytest.raises(ZeroDivisionError):       # an error inside the block is not suppressed
        with kit.g:
            1 / 0


def test_the_surface_converter(kit):
    context = canvix.BufferedGraphicsContext()
    fresh_log()
    context.allocate(None, R)
    context.allocate(kit.g, R)
    assert [line.split("(", 1)[1] for line in managed_calls("call_000_Allocate(")] == [
        "%s, null, ptr)" % handle(context), "%s, %s, ptr)" % (handle(context), handle(kit.g))]
    bitmap = kit.objects["image"]
    for value, name in [(5, "int"), (Point(1, 2), "tovrin.canvix.Point"), (bitmap, "tovrin.canvix.Bitmap")]:
        fresh_log()
        with pytest.raises(TypeError) as excinfo:
            context.allocate(value, R)
        assert str(excinfo.value) == "can't build Graphics value from '%s'" % name
        # Only a wrapped managed object is offered to the managed side.
        assert kit.calls() == (["btp_IsAssignable(image)"] if value is bitmap else [])


def test_equality_and_casts(kit):
    g = kit.g
    fresh_log()
    assert g == g and not (g != g) and g != 3 and not (g == 3)
    assert managed_calls("::") == []
    result = Graphics._cast_to(g)
    assert result.success and type(result.item) is Graphics and result.item is not g
    assert result.item == g and managed_calls("IsEqualsOfObj(")       # the managed side's answer
    for x in (g, None, 3):
        failed = g._cast_from(x)
        assert (failed.success, failed.item) == (False, None)
    assert Graphics._is_assignable(3) is False and Graphics._is_assignable(g) is True
    assert Graphics._is_assignable(kit.objects["image"]) is False
    failed = Graphics._cast_as(None)
    assert (failed.success, failed.item) == (False, None)
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a \.Net Object argument, got a int object$"):
        Graphics._reinterpret_obj(3)
    assert Graphics._type_of().full_name == "System.Drawing.Graphics"


def test_a_missing_delegate_stops_the_binding_and_every_check(isolated):
    result = isolated("""
        import standin
        standin.hide(%r, %r, "call_002_DrawArc")
        standin.log()
        import tovrin.canvix as canvix
        for attempt in (lambda: canvix.Graphics.from_image(None), lambda: canvix.Graphics._type_of(),
                        lambda: canvix.Graphics()):
            try:
                attempt()
            except TypeError as error:
                print("call_002_DrawArc" in str(error), "WrpCs_Graphics_8D427901" in str(error))
        bound = [l for l in standin.log_lines() if l.startswith("bind ") and "WrpCs_Graphics_8D427901" in l]
        print(len(bound), bound[-1].split("::")[1])
        print(type(canvix.Pens.red).__name__)
    """ % (ASSEMBLY, G_HOST))
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[:3] == ["True True"] * 3
    assert lines[3].startswith("37 call_002_DrawArc -> ") and not lines[3].endswith("-> 0")
    assert lines[4] == "Pen"


# ---- named brushes and pens ----------------------------------------------------------------

def fields(cls):
    return [name for name, value in vars(cls).items() if type(value).__name__ == "_FieldDescrType"]


def test_brushes_and_pens_list_the_named_colours_in_colour_order():
    named = fields(Color)
    assert len(named) == 141
    assert fields(canvix.Brushes) == named and fields(canvix.Pens) == named
    assert named.index("light_green") + 1 == named.index("light_gray")
    fresh_log()
    assert type(canvix.Brushes.light_gray) is canvix.Brush and type(canvix.Pens.light_green) is canvix.Pen
    assert [line.split("::")[1].split("(")[0] for line in managed_calls("::getsa_")] == [
        "getsa_LightGray", "getsa_LightGreen"]


def test_a_named_colour_is_the_known_colour_of_its_name():
    assert Color.transparent.to_known_color() == canvix.KnownColor.TRANSPARENT == 27
    wrong = [name for name in fields(Color)
             if getattr(Color, name).to_known_color() != getattr(canvix.KnownColor, name.upper())]
    assert wrong == []
    for name in ("light_green", "light_gray", "yellow_green"):
        assert Color.from_known_color(getattr(canvix.KnownColor, name.upper())) == getattr(Color, name)
