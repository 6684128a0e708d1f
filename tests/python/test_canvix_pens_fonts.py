"""tovrin.canvix's pens, brushes, fonts and text layout, and the drawing2d
classes around them: what their members do beyond the shapes the
conformance test covers. Which overload a call reaches where numbers, None
and value structures overlap, the keywords spelt as the managed API spells
them, arrays handed over as the Python list itself and read item by item, the
by-reference tab offset, the boxed CharacterRange structure, the nested font
converters, the font collections reading their families through the base,
and integer arguments given as decimal NaN or infinity."""

import ctypes
import decimal

import pytest

import standin
import tovrin.canvix as canvix
from canvix_members import (ASSEMBLY, calls, colour, delegates_called, fresh_log, handle, host, managed_calls, single,
                            texts, wrap)

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

d2 = canvix.drawing2d
text = canvix.text
D = decimal.Decimal
P, PF, R, RF = canvix.Point, canvix.PointF, canvix.Rectangle, canvix.RectangleF
FLOATS = canvix._wrpgen._generic._ArrayWrapper_FCB07591
COLORS = canvix._wrpgen._generic._ArrayWrapper_ADFCB9C9


def assignability_asked():
    return [line for line in managed_calls("::btp_IsAssignable(")]


# ---- Pen ------------------------------------------------------------------------------------

def test_pen_constructor_tries_colours_before_brushes():
    solid = canvix.SolidBrush(colour())
    hatch = d2.HatchBrush(1, colour())
    for make, delegate, args in [
        (lambda: canvix.Pen(colour()), "ctor_000_Pen", "ptr"),
        (lambda: canvix.Pen(colour(), 2), "ctor_001_Pen", "ptr, 2"),
        (lambda: canvix.Pen(width=0.1, color=colour()), "ctor_001_Pen", "ptr, %r" % single(0.1)),
        (lambda: canvix.Pen(solid), "ctor_002_Pen", handle(solid)),
        (lambda: canvix.Pen(None), "ctor_002_Pen", "null"),       # None is a null brush, the managed side decides
        (lambda: canvix.Pen(hatch, 3), "ctor_003_Pen", handle(hatch) + ", 3"),
    ]:
        fresh_log()
        assert type(make()) is canvix.Pen
        assert delegates_called(canvix.Pen, "ctor_") == [delegate]
        assert calls(canvix.Pen, delegate) == [args]
        # A brush subclass converts by the subtype test alone.
        assert assignability_asked() == []
    for wrong in ((), ("x",)):
        with pytest.raises(TypeError) as excinfo:
            canvix.Pen(*wrong)
        entries = texts(excinfo)
        assert len(entries) == 4
        if wrong:
            assert entries[2] == "can't build Brush value from 'str'"


def test_pen_brush_reads_back_as_the_declared_type_and_casts_to_its_own():
    pen = canvix.Pen(colour())
    pen.brush = canvix.SolidBrush(colour())
    brush = pen.brush
    assert type(brush) is canvix.Brush
    result = canvix.SolidBrush._cast_to(brush)
    assert result.success is True and type(result.item) is canvix.SolidBrush
    pen.custom_end_cap = wrap(d2.AdjustableArrowCap)
    assert type(pen.custom_end_cap) is d2.CustomLineCap
    with pytest.raises(AttributeError):
        pen.pen_type = 1


TRANSFORM_OWNERS = [
    pytest.param(lambda: canvix.Pen(colour()), id="Pen"),
    pytest.param(lambda: canvix.TextureBrush(wrap(canvix.Image)), id="TextureBrush"),
    pytest.param(lambda: d2.LinearGradientBrush(PF(0, 0), PF(1, 1), colour(), colour(2)), id="LinearGradientBrush"),
    pytest.param(lambda: d2.PathGradientBrush([PF(0, 0), PF(1, 1), PF(2, 0)]), id="PathGradientBrush"),
]


@pytest.mark.parametrize("make", TRANSFORM_OWNERS)
def test_transform_groups_take_the_order_as_a_second_form(make):
    owner = make()
    cls = type(owner)
    me = handle(owner)
    fresh_log()
    owner.rotate_transform(45)
    owner.rotate_transform(45.5, 1)
    owner.rotate_transform(angle=1, order=D("1.9"))
    owner.translate_transform(1, 2)
    owner.translate_transform(dx=1, dy=2, order=0)
    owner.scale_transform(0.1, 2)
    owner.multiply_transform(None)
    owner.multiply_transform(None, 1)
    assert calls(cls, "call_000_RotateTransform") == [me + ", 45"]
    assert calls(cls, "call_001_RotateTransform") == [me + ", 45.5, 1", me + ", 1, 1"]
    assert calls(cls, "call_001_TranslateTransform") == [me + ", 1, 2, 0"]
    assert calls(cls, "call_000_ScaleTransform") == [me + ", %r, 2" % single(0.1)]
    assert calls(cls, "call_000_MultiplyTransform") == [me + ", null"]
    assert calls(cls, "call_001_MultiplyTransform") == [me + ", null, 1"]
    fresh_log()
    for wrong in (lambda: owner.rotate_transform(), lambda: owner.rotate_transform(1, 1.5j),
                  lambda: owner.multiply_transform(5)):
        with pytest.raises(TypeError) as excinfo:
            wrong()
        assert len(texts(excinfo)) == 2
    assert managed_calls("Transform(") == []


def test_set_line_cap_is_one_form_in_native_order():
    pen = canvix.Pen(colour())
    fresh_log()
    pen.set_line_cap(1, 2, 3)
    pen.set_line_cap(dash_cap=6, start_cap=4, end_cap=5.9)
    assert calls(canvix.Pen, "call_000_SetLineCap") == [handle(pen) + ", 1, 2, 3", handle(pen) + ", 4, 5, 6"]
    with pytest.raises(TypeError) as excinfo:
        pen.set_line_cap(1, 2)
    assert not isinstance(excinfo.value.args[0], list)


# ---- array properties read item by item -----------------------------------------------------

ARRAY_PROPERTIES = [
    pytest.param(lambda: canvix.Pen(colour()), "dash_pattern", FLOATS, [1, 0.1, 2.5], [1.0, single(0.1), 2.5],
                 ["x"], "can't build 'Single' from 'str'", id="Pen.dash_pattern"),
    pytest.param(lambda: canvix.Pen(colour()), "compound_array", FLOATS, (0.0, 0.3), [0.0, single(0.3)],
                 (0.5, True), "can't build 'Single' from 'bool'", id="Pen.compound_array"),
    pytest.param(d2.Blend, "factors", FLOATS, [0.0, 0.7, 1], [0.0, single(0.7), 1.0],
                 [0.5, None], "can't build 'Single' from 'NoneType'", id="Blend.factors"),
    pytest.param(d2.Blend, "positions", FLOATS, (0.2,), [single(0.2)],
                 ["0.5"], "can't build 'Single' from 'str'", id="Blend.positions"),
    pytest.param(d2.ColorBlend, "colors", COLORS, [colour(1), colour(5)], [colour(1), colour(5)],
                 [colour(1), 5], "argument should be Color, not 'int'", id="ColorBlend.colors"),
    pytest.param(d2.ColorBlend, "positions", FLOATS, [0.9], [single(0.9)],
                 [colour()], "can't build 'Single' from 'tovrin.canvix.Color'", id="ColorBlend.positions"),
    pytest.param(lambda: d2.LinearGradientBrush(PF(0, 0), PF(1, 1), colour(), colour(2)), "linear_colors", COLORS,
                 (colour(3), colour(4)), [colour(3), colour(4)], [None], "argument should be Color, not 'NoneType'",
                 id="LinearGradientBrush.linear_colors"),
    pytest.param(lambda: d2.PathGradientBrush([PF(0, 0)]), "surround_colors", COLORS, (colour(3),), [colour(3)],
                 (colour(3), PF(1, 2)), "argument should be Color, not 'tovrin.canvix.PointF'",
                 id="PathGradientBrush.surround_colors"),
]


@pytest.mark.parametrize("make, name, array_type, given, stored, wrong, text", ARRAY_PROPERTIES)
def test_an_array_property_reads_a_python_sequence_item_by_item(make, name, array_type, given, stored, wrong, text):
    owner = make()
    cls = type(owner)
    setter = "set_" + "".join(part.capitalize() for part in name.split("_"))
    fresh_log()
    setattr(owner, name, given)
    # The list itself (kind 2) or the sequence itself (kind 3) is handed over ...
    assert calls(cls, setter) == [handle(owner) + (", obj" if isinstance(given, list) else ", seq")]
    # ... and what the managed side read comes back as the typed array.
    value = getattr(owner, name)
    assert type(value) is array_type and list(value) == stored
    assert all(type(item) is type(stored[0]) for item in value)
    # A managed array of the right type passes its handle.
    setattr(owner, name, value)
    assert calls(cls, setter)[-1] == handle(owner) + ", " + handle(value)
    # An item its reader refuses fails the assignment with the element converter's error.
    with pytest.raises(TypeError) as excinfo:
        setattr(owner, name, wrong)
    assert str(excinfo.value) == text
    assert list(getattr(owner, name)) == stored
    fresh_log()
    for refused in (5, (x for x in given)):
        with pytest.raises(TypeError) as excinfo:
            setattr(owner, name, refused)
        assert str(excinfo.value) == "can't build Array value from '%s'" % type(refused).__name__
    assert calls(cls, setter) == []
    setattr(owner, name, None)
    assert calls(cls, setter) == [handle(owner) + ", null"] and getattr(owner, name) is None


def test_a_managed_array_of_another_element_type_is_refused():
    blend, colours = d2.Blend(), d2.ColorBlend()
    blend.factors = [0.5]
    with pytest.raises(TypeError) as excinfo:
        colours.colors = blend.factors
    assert str(excinfo.value) == "can't build Array value from 'tovrin.canvix._wrpgen._generic._ArrayWrapper_FCB07591'"


# ---- decimal NaN and infinities for integer kinds ---------------------------------------------

INT_MEMBERS = [
    pytest.param(lambda: canvix.Pen(colour()), lambda pen, v: setattr(pen, "start_cap", v), "set_StartCap",
                 id="Pen.start_cap"),
    pytest.param(lambda: canvix.Pen(colour()), lambda pen, v: pen.set_line_cap(0, v, 0), "call_000_SetLineCap",
                 id="Pen.set_line_cap"),
    pytest.param(lambda: canvix.CharacterRange(1, 2), lambda cr, v: setattr(cr, "length", v), "set_Length",
                 id="CharacterRange.length"),
    pytest.param(lambda: wrap(canvix.Image), lambda image, v: image.rotate_flip(v), "call_000_RotateFlip",
                 id="Image.rotate_flip"),
]


@pytest.mark.parametrize("make, call, delegate", INT_MEMBERS)
def test_decimal_nan_and_infinities_are_refused_for_integer_kinds(make, call, delegate):
    owner = make()
    cls = type(owner)
    fresh_log()
    raised = {}
    for value in (D("NaN"), D("-sNaN"), D("NaN").as_tuple(), D("Infinity"), D("-Infinity")):
        try:
            call(owner, value)
        except Exception as error:  # noqa: BLE001  (the kind of each refusal is what is compared)
            raised[str(value)] = (type(error), str(error))
    refused = calls(cls, delegate)
    call(owner, D("-7.9"))          # a finite decimal keeps its integral digits
    (line,) = calls(cls, delegate)
    del owner
    assert refused == []
    # A decimal NaN is OverflowError "value is not a number" (a float NaN for
    # an integer is ValueError), an infinity names the type.
    nan = (OverflowError, "value is not a number")
    infinity = (OverflowError, "value too large for .Net 'Int32'")
    assert raised == {"NaN": nan, "-sNaN": nan, str(D("NaN").as_tuple()): nan,
                      "Infinity": infinity, "-Infinity": infinity}
    assert ", -7" in line


# ---- Brush, SolidBrush, TextureBrush, HatchBrush ------------------------------------------------

def test_brush_is_abstract_and_solid_brush_has_one_form():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        canvix.Brush()
    for wrong in ((), (1,)):
        with pytest.raises(TypeError) as excinfo:
            canvix.SolidBrush(*wrong)
        assert not isinstance(excinfo.value.args[0], list)
    solid = canvix.SolidBrush(colour())
    fresh_log()
    assert solid.clone() is None
    assert calls(canvix.SolidBrush, "call_000_Clone") == [handle(solid)]
    assert calls(canvix.Brush, "call_000_Clone") == []


def test_texture_brush_takes_its_lone_image_as_bitmap():
    image = wrap(canvix.Image)
    attributes = wrap(canvix.imaging.ImageAttributes)
    me = handle(image)
    for make, delegate, args in [
        (lambda: canvix.TextureBrush(image), "ctor_000_TextureBrush", me),
        (lambda: canvix.TextureBrush(bitmap=image), "ctor_000_TextureBrush", me),
        (lambda: canvix.TextureBrush(None), "ctor_000_TextureBrush", "null"),
        (lambda: canvix.TextureBrush(image, 2.7), "ctor_001_TextureBrush", me + ", 2"),
        (lambda: canvix.TextureBrush(image, 1, RF(1, 2, 3, 4)), "ctor_002_TextureBrush", me + ", 1, ptr"),
        (lambda: canvix.TextureBrush(image, 1, R(1, 2, 3, 4)), "ctor_003_TextureBrush", me + ", 1, ptr"),
        (lambda: canvix.TextureBrush(image, RF(1, 2, 3, 4)), "ctor_004_TextureBrush", me + ", ptr"),
        (lambda: canvix.TextureBrush(image, RF(1, 2, 3, 4), None), "ctor_005_TextureBrush", me + ", ptr, null"),
        (lambda: canvix.TextureBrush(image, R(1, 2, 3, 4)), "ctor_006_TextureBrush", me + ", ptr"),
        (lambda: canvix.TextureBrush(image=image, dst_rect=R(1, 2, 3, 4), image_attr=attributes),
         "ctor_007_TextureBrush", me + ", ptr, " + handle(attributes)),
    ]:
        fresh_log()
        assert type(make()) is canvix.TextureBrush
        assert delegates_called(canvix.TextureBrush, "ctor_") == [delegate]
        assert calls(canvix.TextureBrush, delegate) == [args]
    with pytest.raises(TypeError) as excinfo:
        canvix.TextureBrush(image=image)
    entries = texts(excinfo)
    assert len(entries) == 8 and entries[0] == "TextureBrush() missing required argument 'bitmap' (pos 1)"
    with pytest.raises(AttributeError):
        canvix.TextureBrush(image).image = image


def test_hatch_brush_keyword_is_hatchstyle():
    fresh_log()
    d2.HatchBrush(5, colour())
    d2.HatchBrush(hatchstyle=6, fore_color=colour(), back_color=colour(2))
    assert calls(d2.HatchBrush, "ctor_000_HatchBrush") == ["5, ptr"]
    assert calls(d2.HatchBrush, "ctor_001_HatchBrush") == ["6, ptr, ptr"]
    for wrong in (lambda: d2.HatchBrush(hatch_style=1, fore_color=colour()), lambda: d2.HatchBrush(1, 2)):
        with pytest.raises(TypeError) as excinfo:
            wrong()
        assert len(texts(excinfo)) == 2
    with pytest.raises(TypeError) as excinfo:
        d2.HatchBrush(1, "red")
    assert texts(excinfo) == ["argument should be Color, not 'str'"] * 2
    brush = d2.HatchBrush(1, colour())
    with pytest.raises(AttributeError):
        brush.foreground_color = colour()


# ---- gradient brushes --------------------------------------------------------------------------

def test_linear_gradient_brush_constructor_order():
    c1, c2 = colour(1), colour(5)
    for make, delegate, tail in [
        (lambda: d2.LinearGradientBrush(PF(0, 0), PF(1, 1), c1, c2), "ctor_000_LinearGradientBrush", "ptr, ptr"),
        (lambda: d2.LinearGradientBrush(P(0, 0), P(1, 1), c1, c2), "ctor_001_LinearGradientBrush", "ptr, ptr"),
        # A fourth positional number is the mode, also a float: the angle needs its keyword.
        (lambda: d2.LinearGradientBrush(RF(0, 0, 1, 1), c1, c2, 45.0), "ctor_002_LinearGradientBrush", "45"),
        (lambda: d2.LinearGradientBrush(R(0, 0, 1, 1), c1, c2, D("2.5")), "ctor_003_LinearGradientBrush", "2"),
        (lambda: d2.LinearGradientBrush(RF(0, 0, 1, 1), c1, c2, angle=45.0), "ctor_004_LinearGradientBrush", "45"),
        (lambda: d2.LinearGradientBrush(RF(0, 0, 1, 1), c1, c2, 30.5, False), "ctor_005_LinearGradientBrush",
         "30.5, false"),
        (lambda: d2.LinearGradientBrush(R(0, 0, 1, 1), c1, c2, angle=30), "ctor_006_LinearGradientBrush", "30"),
        (lambda: d2.LinearGradientBrush(R(0, 0, 1, 1), c1, c2, 30, True), "ctor_007_LinearGradientBrush", "30, true"),
    ]:
        fresh_log()
        assert type(make()) is d2.LinearGradientBrush
        assert delegates_called(d2.LinearGradientBrush, "ctor_") == [delegate]
        assert calls(d2.LinearGradientBrush, delegate)[0].endswith(tail)
    for wrong in (lambda: d2.LinearGradientBrush(R(0, 0, 1, 1), c1, c2, 30, 1),
                  lambda: d2.LinearGradientBrush(P(0, 0), PF(1, 1), c1, c2)):
        with pytest.raises(TypeError) as excinfo:
            wrong()
        assert len(texts(excinfo)) == 8


def test_linear_gradient_brush_properties():
    brush = d2.LinearGradientBrush(PF(0, 0), PF(1, 1), colour(), colour(2))
    me = handle(brush)
    fresh_log()
    brush.gamma_correction = True
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        brush.gamma_correction = 1
    for name in ("blend", "interpolation_colors", "transform"):
        setattr(brush, name, None)
        assert getattr(brush, name) is None
    assert calls(d2.LinearGradientBrush, "set_Blend") == [me + ", null"]
    first, second = brush.rectangle, brush.rectangle
    assert type(first) is RF and first is not second
    with pytest.raises(AttributeError):
        brush.rectangle = first
    fresh_log()
    brush.set_sigma_bell_shape(0.5)
    brush.set_sigma_bell_shape(0.5, scale=1)
    brush.set_blend_triangular_shape(focus=1, scale=0.25)
    assert delegates_called(d2.LinearGradientBrush, "call_") == ["call_000_SetSigmaBellShape", "call_001_SetSigmaBellShape",
                                                        "call_001_SetBlendTriangularShape"]


def test_path_gradient_brush_lists_always_reach_the_point_f_forms():
    path = wrap(d2.GraphicsPath)
    for make, delegate, args in [
        (lambda: d2.PathGradientBrush([PF(0, 0), PF(1, 1), PF(2, 0)]), "ctor_000_PathGradientBrush", "obj"),
        (lambda: d2.PathGradientBrush((PF(0, 0),), wrap_mode=1), "ctor_001_PathGradientBrush", "seq, 1"),
        (lambda: d2.PathGradientBrush(None), "ctor_000_PathGradientBrush", "null"),
        (lambda: d2.PathGradientBrush(path), "ctor_004_PathGradientBrush", handle(path)),
        (lambda: d2.PathGradientBrush(path=None), "ctor_004_PathGradientBrush", "null"),
    ]:
        fresh_log()
        assert type(make()) is d2.PathGradientBrush
        assert delegates_called(d2.PathGradientBrush, "ctor_") == [delegate]
        assert calls(d2.PathGradientBrush, delegate) == [args]
    fresh_log()
    # Points are refused by the PointF item reader while the managed side reads them;
    # the Point-array forms are not tried.
    with pytest.raises(TypeError) as excinfo:
        d2.PathGradientBrush([P(0, 0), P(1, 1), P(2, 0)])
    assert str(excinfo.value) == "argument should be PointF, not 'tovrin.canvix.Point'"
    assert delegates_called(d2.PathGradientBrush, "ctor_") == ["ctor_000_PathGradientBrush"]
    with pytest.raises(TypeError) as excinfo:
        d2.PathGradientBrush(5)
    assert len(texts(excinfo)) == 5
    brush = d2.PathGradientBrush(None)
    with pytest.raises(TypeError, match="^argument should be PointF, not 'tovrin.canvix.Point'$"):
        brush.center_point = P(1, 2)
    assert brush.center_point is not brush.center_point and type(brush.focus_scales) is PF


# ---- Matrix ------------------------------------------------------------------------------------

def test_matrix_constructor_and_point_lists():
    fresh_log()
    assert type(d2.Matrix(1, 2, 3, 4, 5, 6.5)) is d2.Matrix
    assert calls(d2.Matrix, "ctor_001_Matrix") == ["1, 2, 3, 4, 5, 6.5"]
    d2.Matrix(RF(0, 0, 1, 1), [PF(0, 0), PF(1, 0), PF(0, 1)])
    d2.Matrix(R(0, 0, 1, 1), [P(0, 0), P(1, 0), P(0, 1)])
    assert delegates_called(d2.Matrix, "ctor_00") == ["ctor_001_Matrix", "ctor_002_Matrix", "ctor_003_Matrix"]
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        d2.Matrix(R(0, 0, 1, 1), [PF(0, 0), PF(1, 0), PF(0, 1)])
    assert str(excinfo.value) == "argument should be Point, not 'tovrin.canvix.PointF'"
    assert delegates_called(d2.Matrix, "ctor_") == ["ctor_003_Matrix"]
    with pytest.raises(TypeError) as excinfo:
        d2.Matrix(1, 2)
    assert len(texts(excinfo)) == 4


def test_matrix_point_mapping_never_copies_back():
    matrix = d2.Matrix()
    me = handle(matrix)
    points = [PF(1, 2), PF(3, 4)]
    kept = list(points)
    fresh_log()
    assert matrix.transform_points(points) is None
    assert matrix.transform_vectors(tuple(points)) is None
    assert matrix.transform_points(None) is None
    assert points == kept and all(a is b for a, b in zip(points, kept))
    assert calls(d2.Matrix, "call_000_TransformPoints") == [me + ", obj", me + ", null"]
    assert calls(d2.Matrix, "call_000_TransformVectors") == [me + ", seq"]
    fresh_log()
    for call, text in [
        (lambda: matrix.transform_points([P(1, 2)]), "argument should be PointF, not 'tovrin.canvix.Point'"),
        (lambda: matrix.transform_vectors((P(1, 2),)), "argument should be PointF, not 'tovrin.canvix.Point'"),
        (lambda: matrix.vector_transform_points([PF(1, 2)]), "argument should be Point, not 'tovrin.canvix.PointF'"),
    ]:
        with pytest.raises(TypeError) as excinfo:
            call()
        assert str(excinfo.value) == text   # the reader's error, not the group's list
    assert delegates_called(d2.Matrix, "call_001_") == []
    with pytest.raises(TypeError) as excinfo:
        matrix.transform_points(42)
    assert texts(excinfo) == ["can't build Array value from 'int'"] * 2


def test_matrix_order_forms():
    matrix = d2.Matrix()
    fresh_log()
    matrix.rotate(45)
    matrix.rotate(45, 1)
    matrix.rotate(45, order=1)
    matrix.rotate_at(45, PF(1, 2))
    assert delegates_called(d2.Matrix, "call_") == ["call_000_Rotate", "call_001_Rotate", "call_001_Rotate", "call_000_RotateAt"]
    with pytest.raises(TypeError) as excinfo:
        matrix.rotate_at(45, P(1, 2))
    assert len(texts(excinfo)) == 2
    fresh_log()
    assert matrix.clone() is None          # the stand-in makes no copy
    assert calls(d2.Matrix, "call_000_Clone") == [handle(matrix)]


# ---- Font -------------------------------------------------------------------------------------

def test_font_constructor_binds_a_third_number_as_the_unit():
    family = canvix.FontFamily("Arial")
    prototype = canvix.Font("Arial", 10)
    fam = handle(family)
    for make, delegate, args in [
        (lambda: canvix.Font("Arial", 12), "ctor_008_Font", '"Arial", 12'),
        (lambda: canvix.Font("Arial", 12, 1), "ctor_002_Font", '"Arial", 12, 1'),          # unit 1, not style 1
        (lambda: canvix.Font("Arial", 12, style=1), "ctor_009_Font", '"Arial", 12, 1'),
        (lambda: canvix.Font("Arial", 12, 1, 3), "ctor_010_Font", '"Arial", 12, 1, 3'),
        (lambda: canvix.Font("Arial", 12, 1, 3, 255, False), "ctor_012_Font", '"Arial", 12, 1, 3, 255, false'),
        (lambda: canvix.Font(family, 12), "ctor_003_Font", fam + ", 12"),
        (lambda: canvix.Font(family, 12, 1), "ctor_001_Font", fam + ", 12, 1"),
        (lambda: canvix.Font(family, 0.1, style=2), "ctor_004_Font", fam + ", %r, 2" % single(0.1)),
        (lambda: canvix.Font(prototype, 1), "ctor_000_Font", handle(prototype) + ", 1"),
        (lambda: canvix.Font(None, 12.9), "ctor_000_Font", "null, 12"),   # None is a null prototype first
    ]:
        fresh_log()
        assert type(make()) is canvix.Font
        assert delegates_called(canvix.Font, "ctor_") == [delegate]
        assert calls(canvix.Font, delegate) == [args]
    fresh_log()
    canvix.Font(family, 12)
    # The Font converter of form 1 asks the managed side about the family before form 4 takes it.
    assert len(calls(canvix.Font, "btp_IsAssignable")) == 1


@pytest.mark.parametrize("args, kwargs, check", [
    ((), {}, None),
    (("Arial", 12, 0, 3, 300), {}, None),
    (("Arial", 12, 0, 3, 1, 1), {}, None),
    ((), {"family": "Arial", "em_size": 12}, "can't build FontFamily value from 'str'"),
])
def test_font_constructor_refusals_list_thirteen_texts(args, kwargs, check):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        canvix.Font(*args, **kwargs)
    entries = texts(excinfo)
    assert len(entries) == 13
    if check:
        assert entries[1] == check
    assert delegates_called(canvix.Font, "ctor_") == []


def test_font_members():
    font = canvix.Font("Arial", 12)
    g = wrap(canvix.Graphics)
    me = handle(font)
    fresh_log()
    for value in (font.get_height(None), font.get_height(g), font.get_height(96), font.get_height()):
        assert type(value) is float
    assert delegates_called(canvix.Font, "call_") == ["call_000_GetHeight", "call_000_GetHeight", "call_001_GetHeight",
                                             "call_002_GetHeight"]
    assert calls(canvix.Font, "call_000_GetHeight") == [me + ", null", me + ", " + handle(g)]
    fresh_log()
    log_font = [1, 2]
    font.to_log_font(log_font)
    font.to_log_font(log_font, graphics=None)
    assert delegates_called(canvix.Font, "call_") == ["call_001_ToLogFont", "call_000_ToLogFont"]
    assert log_font == [1, 2]
    assert isinstance(canvix.Font.__dict__["from_log_font"], staticmethod)
    assert canvix.Font.from_log_font(5) is None and font.from_log_font(lf=5) is None
    assert calls(canvix.Font, "call_000_FromLogFont") == ["kind6", "kind6"]
    with pytest.raises(TypeError) as excinfo:
        canvix.Font.from_log_font()
    assert not isinstance(excinfo.value.args[0], list)
    assert (type(font.size), type(font.height), type(font.unit), type(font.gdi_char_set), type(font.bold)) == (
        float, int, int, int, bool)
    with pytest.raises(AttributeError):
        font.size = 3


# ---- FontFamily and the font collections ---------------------------------------------------------

def test_font_family_constructor_and_statics():
    collection = text.PrivateFontCollection()
    fresh_log()
    canvix.FontFamily("Arial")
    canvix.FontFamily(None)
    canvix.FontFamily("Arial", collection)
    canvix.FontFamily("A", text.InstalledFontCollection())
    canvix.FontFamily(text.GenericFontFamilies.SERIF)
    canvix.FontFamily(2.5)
    assert delegates_called(canvix.FontFamily, "ctor_") == ["ctor_000_FontFamily", "ctor_000_FontFamily", "ctor_001_FontFamily",
                                                   "ctor_001_FontFamily", "ctor_002_FontFamily", "ctor_002_FontFamily"]
    assert calls(canvix.FontFamily, "ctor_002_FontFamily") == [str(int(text.GenericFontFamilies.SERIF)), "2"]
    with pytest.raises(TypeError) as excinfo:
        canvix.FontFamily()
    assert len(texts(excinfo)) == 3
    fresh_log()
    first, second = canvix.FontFamily.generic_serif, canvix.FontFamily.generic_serif
    assert type(first) is canvix.FontFamily and first is not second
    canvix.FontFamily.families, canvix.FontFamily.families
    assert len(calls(canvix.FontFamily, "getsa_GenericSerif")) == 2
    assert len(calls(canvix.FontFamily, "getsa_Families")) == 2
    assert isinstance(canvix.FontFamily.__dict__["get_families"], staticmethod)
    canvix.FontFamily.get_families(None)
    assert calls(canvix.FontFamily, "call_000_GetFamilies") == ["null"]


def test_font_collections_read_families_through_the_base_host():
    installed, private = text.InstalledFontCollection(), text.PrivateFontCollection()
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        text.FontCollection()
    for wrong in (lambda: text.InstalledFontCollection(1), lambda: text.PrivateFontCollection(x=1)):
        with pytest.raises(TypeError) as excinfo:
            wrong()
        assert not isinstance(excinfo.value.args[0], list)
    fresh_log()
    assert installed.families is None and private.families is None   # the stand-in holds no array
    assert calls(text.FontCollection, "get_Families") == [handle(installed), handle(private)]
    assert "families" not in text.InstalledFontCollection.__dict__
    result = text.FontCollection._cast_as(private)
    assert result.success and type(result.item) is text.FontCollection
    fresh_log()
    assert result.item.families is None
    assert calls(text.FontCollection, "get_Families") == [handle(result.item)]
    fresh_log()
    private.add_font_file("a.ttf")
    private.add_font_file(filename=None)
    assert calls(text.PrivateFontCollection, "call_000_AddFontFile") == [handle(private) + ', "a.ttf"',
                                                                         handle(private) + ", None"]
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        private.add_font_file(b"a.ttf")


# ---- nested font converters ------------------------------------------------------------------------

def test_font_converters_nest_in_the_outer_class():
    outer = canvix.FontConverter
    for inner in ("FontNameConverter", "FontUnitConverter"):
        nested = outer.__dict__[inner]
        assert nested.__name__ == inner and nested.__module__ == "tovrin.canvix.FontConverter"
        assert not hasattr(canvix, inner)
        capsule = getattr(canvix, "_C_APIT_FontConverter+" + inner)
        assert ('"tovrin.canvix._C_APIT_FontConverter+%s"' % inner) in repr(capsule)
    fresh_log()
    name_converter = outer.FontNameConverter()
    with name_converter as bound:
        assert bound is name_converter
    assert not hasattr(outer(), "__enter__") and not hasattr(outer.FontUnitConverter(), "__enter__")
    assert delegates_called("FontNameConverter", "ctor_") == ["ctor_000_FontNameConverter"]
    with pytest.raises(TypeError) as excinfo:
        outer(1)
    assert not isinstance(excinfo.value.args[0], list)
    fresh_log()
    outer.FontUnitConverter._is_assignable(name_converter)
    assert len(calls("FontUnitConverter", "btp_IsAssignable")) == 1
    assert calls("FontNameConverter", "btp_IsAssignable") == []


# ---- StringFormat ------------------------------------------------------------------------------

def test_string_format_constructor_order():
    other = canvix.StringFormat()
    for make, delegate, args in [
        (lambda: canvix.StringFormat(), "ctor_000_StringFormat", ""),
        (lambda: canvix.StringFormat(2.9), "ctor_001_StringFormat", "2"),
        (lambda: canvix.StringFormat(options=D(4)), "ctor_001_StringFormat", "4"),
        (lambda: canvix.StringFormat(1, 2), "ctor_002_StringFormat", "1, 2"),
        (lambda: canvix.StringFormat(other), "ctor_003_StringFormat", handle(other)),
        (lambda: canvix.StringFormat(None), "ctor_003_StringFormat", "null"),
    ]:
        fresh_log()
        assert type(make()) is canvix.StringFormat
        assert delegates_called(canvix.StringFormat, "ctor_") == [delegate]
        assert calls(canvix.StringFormat, delegate) == [args]
    with pytest.raises(TypeError) as excinfo:
        canvix.StringFormat("x")
    assert len(texts(excinfo)) == 4
    with pytest.raises(TypeError) as excinfo:
        canvix.StringFormat(canvix.CharacterRange(1, 2))   # a structure is no class object
    assert texts(excinfo)[3] == "can't build StringFormat value from 'tovrin.canvix.CharacterRange'"


@pytest.mark.parametrize("given, passed, after", [
    ([], "0", [0.0]),
    ([None], "0", [0.0]),
    ([5.0, "s"], "5", [0.0, "s"]),
    ([2], "2", [0.0]),
])
def test_get_tab_stops_carries_the_first_offset_in_a_list(given, passed, after):
    layout = canvix.StringFormat()
    fresh_log()
    assert layout.get_tab_stops(first_tab_offset=given) is None   # the stand-in returns no array
    # The out value starts zeroed and the stand-in writes none: 0.0 comes back, never the input.
    assert given == after and type(given[0]) is float
    (line,) = calls(canvix.StringFormat, "call_000_GetTabStops")
    assert line == "%s, %s, ptr" % (handle(layout), passed)


def test_get_tab_stops_refusals_leave_the_list():
    layout = canvix.StringFormat()
    fresh_log()
    for wrong in ((1.0,), 1.0, type("L", (list,), {})()):
        with pytest.raises(TypeError) as excinfo:
            layout.get_tab_stops(wrong)
        assert str(excinfo.value) == ("argument should be empty list or list contains default value, not '%s'"
                                      % type(wrong).__name__)
    kept = ["1"]
    with pytest.raises(TypeError, match="^can't build 'Single' from 'str'$"):
        layout.get_tab_stops(kept)
    assert kept == ["1"] and calls(canvix.StringFormat, "call_000_GetTabStops") == []
    standin.script_raise(ASSEMBLY, host(canvix.StringFormat), "call_000_GetTabStops", "System.ArgumentException", "no")
    kept = [3.0]
    with pytest.raises(RuntimeError):
        layout.get_tab_stops(kept)
    assert kept == [3.0]


def test_string_format_arrays_and_statics():
    layout = canvix.StringFormat()
    ranges = [canvix.CharacterRange(0, 1), canvix.CharacterRange(2, 3)]
    me = handle(layout)
    fresh_log()
    layout.set_tab_stops(1, [1.0, 2])
    layout.set_tab_stops(0.5, (3,))
    layout.set_tab_stops(first_tab_offset=0, tab_stops=None)
    assert calls(canvix.StringFormat, "call_000_SetTabStops") == [me + ", 1, obj", me + ", 0.5, seq", me + ", 0, null"]
    layout.set_measurable_character_ranges(ranges)
    layout.set_measurable_character_ranges(tuple(ranges))
    assert calls(canvix.StringFormat, "call_000_SetMeasurableCharacterRanges") == [me + ", obj", me + ", seq"]
    for wrong, error in [([ranges[0], 5], "can't build CharacterRange value from 'int'"),
                         (ranges[0], "can't build Array value from 'tovrin.canvix.CharacterRange'")]:
        with pytest.raises(TypeError) as excinfo:
            layout.set_measurable_character_ranges(wrong)
        assert str(excinfo.value) == error
    layout.hotkey_prefix = text.HotkeyPrefix.SHOW
    assert type(layout.hotkey_prefix) is int and layout.hotkey_prefix == text.HotkeyPrefix.SHOW
    with pytest.raises(AttributeError):
        layout.digit_substitution_method = 1
    first, second = canvix.StringFormat.generic_default, layout.generic_default
    assert type(first) is canvix.StringFormat and first is not second and handle(first) != handle(second)


# ---- CharacterRange -----------------------------------------------------------------------------

CR = canvix.CharacterRange


def range_handle(cr):
    fresh_log()
    cr.first
    (line,) = calls(CR, "get_First")
    return line


def test_character_range_constructor():
    fresh_log()
    CR(1, 2)
    CR(length=4, first=3)
    CR()
    assert calls(CR, "ctor_000_CharacterRange") == ["1, 2", "3, 4"]
    assert calls(CR, "ctor_001_CharacterRange") == [""]
    with pytest.raises(TypeError) as excinfo:
        CR(1)
    assert len(texts(excinfo)) == 2


def test_character_range_has_value_semantics():
    a, b = CR(1, 2), CR(1, 2)
    assert a is not b and a == b and not (a != b) and hash(a) == hash(b)
    assert len({a, b}) == 1
    fresh_log()
    a.first = 5.9                       # truncated by the int32 converter
    assert calls(CR, "set_First") == [range_handle(a) + ", 5"]
    assert a.first == 5 and a != b
    # The hash is the managed hash of the current value, mutable as the structure is.
    assert hash(a) != hash(b)
    b.first = 5
    assert a == b and hash(a) == hash(b)
    b.length = 9
    assert a != b and hash(a) != hash(b)
    assert a.__eq__(1) is NotImplemented and a != 1 and not (a == 1)
    fresh_log()
    assert str(a) == repr(a)
    assert [line for line in managed_calls("ToStringOfStc(")][0].split("(")[1].startswith(range_handle(a))


def test_character_range_is_a_structure_for_converters():
    cr = CR(1, 2)
    fresh_log()
    assert CR._is_assignable(cr) is True
    assert CR._is_assignable(5) is False
    assert len(calls(CR, "btp_IsAssignable")) == 1
    with pytest.raises(TypeError):
        canvix.Pen(cr)

    class Variant(ctypes.Structure):
        _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]

    get = ctypes.pythonapi.PyCapsule_GetPointer
    get.restype, get.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
    table = ctypes.cast(get(canvix._C_APIT_CharacterRange, b"tovrin.canvix._C_APIT_CharacterRange"),
                        ctypes.POINTER(ctypes.c_void_p))
    to_clr = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.POINTER(Variant))(table[0])
    record = Variant()
    converted = to_clr(cr, ctypes.byref(record)), record.kind, hex(record.value), range_handle(cr)
    refusals = []
    for wrong in (None, 5):
        try:
            to_clr(wrong, ctypes.byref(Variant()))
        except TypeError as error:
            refusals.append(str(error))
    del cr
    # Its own type passes as a structure (kind 1) with its boxed handle.
    assert converted[:2] == (1, 1) and converted[2] == converted[3]
    assert refusals == ["can't build CharacterRange value from 'NoneType'",
                        "can't build CharacterRange value from 'int'"]


def test_a_character_range_list_item_of_none_is_refused():
    layout = canvix.StringFormat()
    refusal = None
    try:
        layout.set_measurable_character_ranges([CR(0, 1), None])
    except TypeError as error:
        refusal = str(error)
    del layout
    assert refusal == "can't build CharacterRange value from 'NoneType'"


# ---- PathData and GraphicsContainer ------------------------------------------------------------------

def test_path_data_arrays():
    data = d2.PathData()
    me = handle(data)
    with pytest.raises(TypeError) as excinfo:
        d2.PathData(1)
    assert not isinstance(excinfo.value.args[0], list)
    fresh_log()
    data.points = [PF(1, 2)]
    points = data.points
    assert type(points) is canvix._wrpgen._generic._ArrayWrapper_2A1D6ECF and list(points) == [PF(1, 2)]
    assert points is not data.points
    with pytest.raises(TypeError, match="^argument should be PointF, not 'str'$"):
        data.points = "ab"                 # a str passes the converter and fails in the reader
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        data.points = 5
    for value in (b"ab", bytearray(b"ab"), memoryview(b"ab")):
        data.types = value
        assert data.types == bytearray(b"ab") and type(data.types) is bytearray
    with pytest.raises(TypeError, match="^can't build byte\\[\\] from 'str'$"):
        data.types = "ab"
    with pytest.raises(BufferError, match="^can't get internal buffer$"):
        data.types = memoryview(b"abcd")[::2]
    assert calls(d2.PathData, "set_Points")[:1] == [me + ", obj"]
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        d2.GraphicsContainer()
