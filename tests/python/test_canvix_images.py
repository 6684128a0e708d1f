"""tovrin.canvix's images, icons, regions and the classes around them: what
their members do beyond the shapes the conformance test covers. The abstract
image with its static loaders and the clone a bitmap falls back to, the
by-reference page unit of `get_bounds`, the object-valued tag the managed side
keeps, the icon and region overload orders, booleans from the low byte, the
static-only animator and buffered-graphics manager, the toolbox attribute's
type arguments, and the three converters without members."""

import io
import sys

import pytest

import registered_types
import standin
import tovrin.canvix as canvix
import tovrin.mirrox as mirrox
from canvix_members import ASSEMBLY, calls, delegates_called, fresh_log, handle, host, managed_calls, texts, wrap

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

Image = canvix.Image
Region = canvix.Region
Icon = canvix.Icon
P, PF, R, RF = canvix.Point, canvix.PointF, canvix.Rectangle, canvix.RectangleF


# ---- Image ----------------------------------------------------------------------------------

def test_image_is_abstract_but_its_static_methods_work_on_the_class():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        Image()
    for name in ("from_file", "from_stream", "is_extended_pixel_format", "is_canonical_pixel_format",
                 "get_pixel_format_size", "is_alpha_pixel_format"):
        assert isinstance(Image.__dict__[name], staticmethod), name
    fresh_log()
    assert Image.get_pixel_format_size(5) == 0
    assert Image.is_alpha_pixel_format(pixfmt=7) is False
    with pytest.raises(TypeError) as excinfo:
        Image.is_alpha_pixel_format(True)
    assert str(excinfo.value) == "can't build 'Int32' from 'bool'"
    assert calls(Image, "call_000_GetPixelFormatSize") == ["5"]
    assert calls(Image, "call_000_IsAlphaPixelFormat") == ["7"]


def test_image_loaders_and_their_overload_order():
    fresh_log()
    assert Image.from_file("a.png") is None   # the stand-in's loader gives no image
    assert Image.from_file(None) is None      # a null file name is passed on
    assert Image.from_file("a.png", True) is None
    Image.from_stream(io.BytesIO(b"x"))
    Image.from_stream(io.BytesIO(b"x"), True, False)
    assert calls(Image, "call_000_FromFile") == ['"a.png"', "None"]
    assert calls(Image, "call_001_FromFile") == ['"a.png", true']
    assert calls(Image, "call_000_FromStream") == ["obj"]
    assert calls(Image, "call_002_FromStream") == ["obj, true, false"]
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        Image.from_file("a.png", 1)
    assert texts(excinfo) == ["from_file() takes at most 1 argument (2 given)", "can't build bool from 'int'"]
    assert delegates_called(Image, "call_") == []


def test_save_binds_a_file_name_or_a_stream_by_the_first_converter_that_takes_it():
    image = wrap(Image)
    fmt = wrap(canvix.imaging.ImageFormat)
    codec = wrap(canvix.imaging.ImageCodecInfo)
    params = wrap(canvix.imaging.EncoderParameters)
    fresh_log()
    image.save("a.png", fmt)
    image.save(None, fmt)          # None is a null file name, never a null stream
    image.save(io.BytesIO(), fmt)
    image.save(stream=io.BytesIO(), encoder=codec, encoder_params=params)
    assert delegates_called(Image, "call_") == ["call_001_Save", "call_001_Save", "call_003_Save", "call_004_Save"]
    assert calls(Image, "call_003_Save") == ["%s, obj, %s" % (handle(image), handle(fmt))]
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        image.save(5)
    assert len(texts(excinfo)) == 5
    assert delegates_called(Image, "call_") == []


@pytest.mark.parametrize("given, passed, after", [
    ([], "0", [0]),
    ([None], "0", [0]),
    ([None, "x"], "0", [0, "x"]),
    ([3], "3", [0]),
    ([3.9, "keep"], "3", [0, "keep"]),
])
def test_get_bounds_carries_the_page_unit_in_a_list(given, passed, after):
    image = wrap(Image)
    fresh_log()
    bounds = image.get_bounds(given)
    # Both out values start zeroed; the stand-in writes neither, so the page unit comes
    # back 0 (never the input) and the rectangle is empty.
    assert type(bounds) is RF and bounds == RF()
    assert given == after and type(given[0]) is int
    (line,) = calls(Image, "call_000_GetBounds")
    assert line.split(", ")[:3] == [handle(image), passed, "ptr"]


def test_get_bounds_refuses_what_is_no_list_and_leaves_the_list_on_failure():
    image = wrap(Image)
    fresh_log()
    for wrong in ((0,), None, 0, type("L", (list,), {})([1])):
        with pytest.raises(TypeError) as excinfo:
            image.get_bounds(wrong)
        assert str(excinfo.value) == ("argument should be empty list or list contains default value, not '%s'"
                                      % type(wrong).__name__)
    with pytest.raises(TypeError, match="^can't build 'Int32' from 'str'$"):
        image.get_bounds(["1"])
    assert calls(Image, "call_000_GetBounds") == []
    standin.script_raise(ASSEMBLY, host(Image), "call_000_GetBounds", "System.ArgumentException", "bad unit")
    kept = [7]
    with pytest.raises(RuntimeError, match="bad unit"):
        image.get_bounds(kept)
    assert kept == [7]


def test_the_tag_is_held_as_long_as_the_managed_side_keeps_it():
    image = wrap(Image)
    tag = ["kept"]
    before = sys.getrefcount(tag)
    fresh_log()
    image.tag = tag
    assert sys.getrefcount(tag) == before + 1
    assert image.tag is tag and image.tag is tag
    assert sys.getrefcount(tag) == before + 1
    image.tag = 5
    assert sys.getrefcount(tag) == before and image.tag == 5
    image.tag = tag
    assert calls(Image, "set_Tag") == [handle(image) + ", kind15", handle(image) + ", kind6",
                                       handle(image) + ", kind15"]
    with pytest.raises(TypeError, match="^unknown variant type$"):
        image.tag = object()
    assert image.tag is tag
    # Releasing the managed image lets go of what it kept.
    del image
    assert sys.getrefcount(tag) == before


def test_bitmap_clone_without_arguments_falls_back_to_the_image_clone():
    bitmap = wrap(canvix.Bitmap)
    fresh_log()
    assert bitmap.clone() is None
    assert calls(Image, "call_000_Clone") == [handle(bitmap)]
    with pytest.raises(TypeError) as excinfo:
        bitmap.clone(1)
    assert texts(excinfo) == ["argument should be RectangleF, not 'int'", "argument should be Rectangle, not 'int'",
                              "clone() takes at most 0 arguments (1 given)"]
    assert calls(Image, "call_000_Clone") == [handle(bitmap)]
    # The clone of an image of its own is the one-form method of the class.
    with pytest.raises(TypeError):
        wrap(Image).clone(1)


# ---- Icon -----------------------------------------------------------------------------------

def test_icon_constructor_order():
    original = wrap(Icon)
    fresh_log()
    for make, delegate, args in [
        (lambda: Icon(None), "ctor_002_Icon", "null"),                 # the stream form comes before the file name
        (lambda: Icon("a.ico"), "ctor_004_Icon", '"a.ico"'),
        (lambda: Icon("a.ico", 16, 32), "ctor_007_Icon", '"a.ico", 16, 32'),
        (lambda: Icon("a.ico", canvix.Size(8, 8)), "ctor_008_Icon", '"a.ico", ptr'),
        (lambda: Icon(original, 16, 32), "ctor_000_Icon", "%s, 16, 32" % handle(original)),
        (lambda: Icon(original, canvix.Size(16, 16)), "ctor_001_Icon", handle(original) + ", ptr"),
        (lambda: Icon(io.BytesIO(b"i"), canvix.Size(32, 32)), "ctor_006_Icon", "obj, ptr"),
        (lambda: Icon(io.BytesIO(b"i"), 32, 31.9), "ctor_003_Icon", "obj, 32, 31"),
    ]:
        fresh_log()
        assert type(make()) is Icon
        assert delegates_called(Icon, "ctor_") == [delegate]
        assert calls(Icon, delegate) == [args]


def test_icon_from_a_type_and_a_resource_name():
    fresh_log()
    Icon(canvix.Pen, "pen.ico")
    (line,) = calls(Icon, "ctor_005_Icon")
    assert line.endswith(', "pen.ico"') and line != 'null, "pen.ico"'
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        Icon(5)
    entries = texts(excinfo)
    assert len(entries) == 9 and entries[4] == "can't build String from 'int'"
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        Icon("a.ico", 16)
    assert texts(excinfo)[0] == "can't build Icon value from 'str'"
    assert delegates_called(Icon, "ctor_") == []


def test_icon_static_and_results():
    assert isinstance(Icon.__dict__["extract_associated_icon"], staticmethod)
    fresh_log()
    assert Icon.extract_associated_icon("a.exe") is None
    assert calls(Icon, "call_000_ExtractAssociatedIcon") == ['"a.exe"']
    icon = wrap(Icon)
    assert icon.to_bitmap() is None
    assert calls(Icon, "call_000_ToBitmap") == [handle(icon)]
    with pytest.raises(TypeError, match="^can't build Stream from 'int'$"):
        icon.save(5)


# ---- the three converters without members -----------------------------------------------------

@pytest.mark.parametrize("cls", [canvix.IconConverter, canvix.ImageConverter, canvix.ImageFormatConverter])
def test_image_type_converters(cls):
    fresh_log()
    made = cls()
    assert type(made) is cls
    assert len(calls(cls, "ctor_000_" + cls.__name__)) == 1
    fresh_log()
    for wrong in (lambda: cls(1), lambda: cls(x=1)):
        with pytest.raises(TypeError):
            wrong()
    assert managed_calls("ctor_") == []
    assert cls._is_assignable(object()) is False
    assert not hasattr(made, "convert_to") and not hasattr(made, "__enter__")
    assert [k for k in cls.__dict__ if not k.startswith("_") or k in registered_types.CAST_MEMBERS] == list(
        registered_types.CAST_MEMBERS)


# ---- ImageAnimator and BufferedGraphicsManager --------------------------------------------------

def test_image_animator_has_static_methods_and_a_capsule():
    A = canvix.ImageAnimator
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        A()
    assert isinstance(A.__dict__["update_frames"], staticmethod)
    assert isinstance(A.__dict__["can_animate"], staticmethod)
    assert type(canvix._C_APIT_ImageAnimator).__name__ == "PyCapsule"
    bitmap = wrap(canvix.Bitmap)
    fresh_log()
    assert A.update_frames() is None
    assert A.update_frames(None) is None
    assert A.update_frames(image=bitmap) is None
    assert A.can_animate(bitmap) is False
    assert delegates_called(A, "call_") == ["call_000_UpdateFrames", "call_001_UpdateFrames", "call_001_UpdateFrames",
                                   "call_000_CanAnimate"]
    assert calls(A, "call_001_UpdateFrames") == ["null", handle(bitmap)]
    with pytest.raises(TypeError) as excinfo:
        A.update_frames(5)
    assert texts(excinfo) == ["update_frames() takes at most 0 arguments (1 given)",
                              "can't build Image value from 'int'"]


def test_buffered_graphics_manager_answers_its_casts_without_the_managed_side():
    B = canvix.BufferedGraphicsManager
    assert not hasattr(canvix, "_C_APIT_BufferedGraphicsManager")
    pen = canvix.Pen(canvix.Color(1, 2, 3, 4))
    fresh_log()
    first, second = B.current, B.current
    assert type(first) is canvix.BufferedGraphicsContext and first is not second
    assert len(calls(B, "getsa_Current")) == 2
    fresh_log()
    for value in (1, None, pen, first):
        assert B._is_assignable(value) is False
        for cast in (B._cast_to, B._cast_as):
            result = cast(value)
            assert result.success is False and result.item is None
        with pytest.raises(TypeError) as excinfo:
            B._reinterpret_obj(value)
        name = type(value).__name__ if type(value).__module__ == "builtins" else type(value).__module__ + "." + \
            type(value).__name__
        assert str(excinfo.value) == "cannot convert from  '%s' to 'tovrin.canvix.BufferedGraphicsManager'" % name
    assert managed_calls(host(B)) == []
    assert isinstance(B._type_of(), mirrox.Type)


def test_buffered_graphics_manager_binds_only_its_getter_and_type(isolated):
    lines = registered_types.output_lines(isolated("""
        import standin
        import tovrin.canvix as canvix
        standin.log()
        B = canvix.BufferedGraphicsManager
        B.current
        B._is_assignable(1)
        B._cast_to(1)
        B._type_of()
        for line in standin.log_lines():
            if line.startswith("bind ") and "%s::" in line:
                print(line.split("::")[1])
    """ % host(canvix.BufferedGraphicsManager)))
    assert lines == ["getsa_Current -> 0", "btp_TypeOf -> 0"]


# ---- Region ---------------------------------------------------------------------------------

def test_region_constructor_order():
    path = wrap(canvix.drawing2d.GraphicsPath)
    data = wrap(canvix.drawing2d.RegionData)
    for make, delegate, args in [
        (lambda: Region(), "ctor_000_Region", ""),
        (lambda: Region(RF(1, 2, 3, 4)), "ctor_001_Region", "ptr"),
        (lambda: Region(R(1, 2, 3, 4)), "ctor_002_Region", "ptr"),
        (lambda: Region(None), "ctor_003_Region", "null"),   # None takes the first class form
        (lambda: Region(path), "ctor_003_Region", handle(path)),
        (lambda: Region(rgn_data=data), "ctor_004_Region", handle(data)),
        (lambda: Region(rgn_data=None), "ctor_004_Region", "null"),
    ]:
        fresh_log()
        assert type(make()) is Region
        assert delegates_called(Region, "ctor_") == [delegate]
        assert calls(Region, delegate) == [args]
    with pytest.raises(TypeError) as excinfo:
        Region(5)
    entries = texts(excinfo)
    assert len(entries) == 5 and entries[1:] == [
        "argument should be RectangleF, not 'int'", "argument should be Rectangle, not 'int'",
        "can't build GraphicsPath value from 'int'", "can't build RegionData value from 'int'"]


@pytest.mark.parametrize("op", ["intersect", "union", "xor", "exclude", "complement"])
def test_region_combine_order(op):
    region, other = Region(), Region()
    name = op.capitalize()
    fresh_log()
    getattr(region, op)(RF(1, 2, 3, 4))
    getattr(region, op)(R(1, 2, 3, 4))
    getattr(region, op)(None)                 # the path form, with a null path
    getattr(region, op)(other)
    getattr(region, op)(region=None)
    assert delegates_called(Region, "call_") == ["call_000_" + name, "call_001_" + name, "call_002_" + name,
                                        "call_003_" + name, "call_003_" + name]
    assert calls(Region, "call_002_" + name) == [handle(region) + ", null"]
    assert calls(Region, "call_003_" + name) == [handle(region) + ", " + handle(other), handle(region) + ", null"]
    with pytest.raises(TypeError) as excinfo:
        getattr(region, op)(5)
    assert len(texts(excinfo)) == 4


def test_region_numbers_take_the_float_forms_first():
    from decimal import Decimal
    region = Region()
    g = wrap(canvix.Graphics)
    fresh_log()
    region.translate(1, 2)
    region.translate(1.5, 2)
    region.translate(Decimal(1), 2)           # refused by the float converter, taken by the int twin
    assert calls(Region, "call_000_Translate") == [handle(region) + ", 1, 2", handle(region) + ", 1.5, 2"]
    assert calls(Region, "call_001_Translate") == [handle(region) + ", 1, 2"]
    with pytest.raises(TypeError) as excinfo:
        region.translate(True, 2)
    assert texts(excinfo) == ["can't build 'Single' from 'bool'", "can't build 'Int32' from 'bool'"]
    fresh_log()
    for call, delegate in [
        (lambda: region.is_visible(1, 2), "call_000_IsVisible"),
        (lambda: region.is_visible(PF(1, 2)), "call_001_IsVisible"),
        (lambda: region.is_visible(1, 2, g), "call_002_IsVisible"),
        (lambda: region.is_visible(1, 2, 3, 4), "call_004_IsVisible"),
        (lambda: region.is_visible(RF(1, 2, 3, 4), None), "call_007_IsVisible"),
        (lambda: region.is_visible(Decimal(1), 2, g), "call_008_IsVisible"),
        (lambda: region.is_visible(point=P(1, 2)), "call_009_IsVisible"),
        (lambda: region.is_visible(P(1, 2), g), "call_010_IsVisible"),
        (lambda: region.is_visible(Decimal(1), 2, 3, 4), "call_011_IsVisible"),
        (lambda: region.is_visible(R(1, 2, 3, 4)), "call_012_IsVisible"),
        (lambda: region.is_visible(R(1, 2, 3, 4), g), "call_014_IsVisible"),
    ]:
        fresh_log()
        assert call() is False
        assert delegates_called(Region, "call_") == [delegate]
    with pytest.raises(TypeError) as excinfo:
        region.is_visible("x")
    assert len(texts(excinfo)) == 15


@pytest.mark.parametrize("delegate, call", [
    ("call_000_IsVisible", lambda region: region.is_visible(1, 2)),
    ("call_000_IsEmpty", lambda region: region.is_empty(None)),
    ("call_000_Equals", lambda region: region.equals(region, None)),
])
def test_region_booleans_come_from_the_low_byte(delegate, call):
    region = Region()
    read = {}
    for value in (1, 0x100, 0x101, 0x7F00, 0):
        standin.script_result(ASSEMBLY, host(Region), delegate, value)
        read[hex(value)] = call(region)
    del region
    assert read == {"0x1": True, "0x100": False, "0x101": True, "0x7f00": False, "0x0": False}


def test_region_results():
    region = Region()
    fresh_log()
    assert region.clone() is None                      # the stand-in makes no copy
    assert calls(Region, "call_000_Clone") == [handle(region)]
    first, second = region.get_bounds(None), region.get_bounds(g=None)
    assert type(first) is RF and first is not second
    assert region.get_region_scans(None) is None       # the stand-in has no scans
    assert calls(Region, "call_000_GetRegionScans") == [handle(region) + ", null"]
    with region as bound:
        assert bound is region
    assert handle(region) != "0x0"


# ---- ToolboxBitmapAttribute -----------------------------------------------------------------------

T = canvix.ToolboxBitmapAttribute


def test_toolbox_attribute_constructor_takes_a_file_name_or_a_type():
    fresh_log()
    T("a.bmp")
    T(None)
    T(canvix.Pen)
    T(canvix.Pen, "pen.bmp")
    assert delegates_called(T, "ctor_") == ["ctor_000_ToolboxBitmapAttribute", "ctor_000_ToolboxBitmapAttribute",
                                   "ctor_001_ToolboxBitmapAttribute", "ctor_002_ToolboxBitmapAttribute"]
    assert calls(T, "ctor_000_ToolboxBitmapAttribute") == ['"a.bmp"', "None"]
    (type_handle,) = calls(T, "ctor_001_ToolboxBitmapAttribute")
    assert type_handle != "null"
    with pytest.raises(TypeError) as excinfo:
        T(5)
    assert texts(excinfo) == ["can't build String from 'int'", "can't build Type value from 'int'",
                              "can't build Type value from 'int'"]


def test_get_image_forms_and_their_keywords():
    attribute = T("a.bmp")
    pen = canvix.Pen(canvix.Color(1, 2, 3, 4))
    pen_type = canvix.Pen._type_of()
    me = handle(attribute)
    fresh_log()
    for call, delegate, args in [
        (lambda: attribute.get_image(pen), "call_000_GetImage", handle(pen)),
        (lambda: attribute.get_image(pen_type), "call_000_GetImage", handle(pen_type)),  # a wrapper is a component
        (lambda: attribute.get_image(pen, False), "call_001_GetImage", handle(pen) + ", false"),
        (lambda: attribute.get_image(type=pen_type), "call_002_GetImage", handle(pen_type)),
        (lambda: attribute.get_image(canvix.Pen), "call_002_GetImage", None),   # a class falls through to the type
        (lambda: attribute.get_image(canvix.Pen, True), "call_003_GetImage", None),
        (lambda: attribute.get_image(pen_type, "n", True), "call_004_GetImage", handle(pen_type) + ', "n", true'),
        (lambda: attribute.get_image(type=pen_type, img_name="n", large=False), "call_004_GetImage",
         handle(pen_type) + ', "n", false'),
    ]:
        fresh_log()
        assert call() is None
        assert delegates_called(T, "call_") == [delegate]
        if args is not None:
            assert calls(T, delegate) == [me + ", " + args]
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        attribute.get_image(canvix.Pen, 1)
    assert texts(excinfo) == ["get_image() takes at most 1 argument (2 given)", "unknown variant type",
                              "get_image() takes at most 1 argument (2 given)", "can't build bool from 'int'",
                              "can't build String from 'int'"]
    with pytest.raises(TypeError) as excinfo:
        attribute.get_image(type=pen_type, image_name="n", large=False)   # the method's keyword is img_name
    assert len(texts(excinfo)) == 5
    assert delegates_called(T, "call_") == []


def test_get_image_from_resource_is_static_with_the_keyword_image_name():
    pen_type = canvix.Pen._type_of()
    assert isinstance(T.__dict__["get_image_from_resource"], staticmethod)
    fresh_log()
    assert T.get_image_from_resource(pen_type, "n", False) is None
    assert T.get_image_from_resource(t=pen_type, image_name="m", large=True) is None
    assert calls(T, "call_000_GetImageFromResource") == [handle(pen_type) + ', "n", false',
                                                         handle(pen_type) + ', "m", true']
    fresh_log()
    for wrong, text in [
        (lambda: T.get_image_from_resource(canvix.Pen, "n"),
         "get_image_from_resource() missing required argument 'large' (pos 3)"),
        (lambda: T.get_image_from_resource(t=pen_type, img_name="n", large=False),
         "get_image_from_resource() missing required argument 'image_name' (pos 2)"),
    ]:
        with pytest.raises(TypeError) as excinfo:
            wrong()
        assert str(excinfo.value) == text   # a single form: the parser's own error, no list
    assert calls(T, "call_000_GetImageFromResource") == []


def test_toolbox_default_is_a_static_field_read_anew():
    attribute = T("a.bmp")
    fresh_log()
    first, second, third = T.DEFAULT, T.DEFAULT, attribute.DEFAULT
    assert all(type(x) is T for x in (first, second, third))
    assert len({id(first), id(second), id(third)}) == 3
    assert len(calls(T, "getsa_Default")) == 3
    with pytest.raises((AttributeError, TypeError)):
        T.DEFAULT = first
