"""tovrin.scrivel's drawing objects, digital signatures, building blocks and
compare options: what their members do beyond the shapes the conformance test
covers. The unsigned-byte markup language, the shape attribute table and the
two-record geometry methods, which overload a call reaches (file names,
streams and bytes), the static overload groups and the static class, the
gradient stops that can be assigned by index, the class-typed text-box link,
and the collections of signatures and building blocks."""

import io
import os
import sys

import pytest

import standin
import tovrin.canvix as canvix
import tovrin.scrivel as scrivel
from scrivel_members import (ASSEMBLY, calls, check_items_read_only, collection, colour, fresh_log, handle, host,
                             managed_calls, texts, wrap)

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

drawing = scrivel.drawing
signatures = scrivel.digitalsignatures
blocks = scrivel.buildingblocks
Util = signatures.DigitalSignatureUtil


def logged(prefix):
    """The logged calls of every type whose delegate name starts with the prefix, as
    "<delegate>(<args>)"; the binding lines of a first use are left out."""
    return [line.split("::", 1)[1] for line in managed_calls("::" + prefix)]


def only_call(prefix, expected):
    """The one logged call whose delegate starts with the prefix is `expected`."""
    assert logged(prefix) == [expected]


# ---- the shape base ---------------------------------------------------------------------

@pytest.mark.parametrize("cls", [drawing.ShapeBase, drawing.Shape])
def test_markup_language_is_an_unsigned_byte(cls):
    shape = wrap(cls)
    assert shape.markup_language == 0
    for value in (127, 128, 200, 255):
        standin.script_result(ASSEMBLY, host(drawing.ShapeBase), "get_MarkupLanguage", value)
        # The byte is widened without its sign: no value reads negative.
        read = shape.markup_language
        assert type(read) is int and read == value


@pytest.mark.parametrize("method, delegate", [
    ("get_direct_shape_attr", "call_000_GetDirectShapeAttr"),
    ("fetch_inherited_shape_attr", "call_000_FetchInheritedShapeAttr"),
    ("fetch_shape_attr", "call_000_FetchShapeAttr"),
])
def test_attribute_getters_hand_back_the_managed_sides_object(method, delegate):
    shape = wrap(drawing.ShapeBase)
    fresh_log()
    assert getattr(shape, method)(5) is None
    assert getattr(shape, method)(key=-3) is None
    assert calls(drawing.ShapeBase, delegate) == [handle(shape) + ", 5", handle(shape) + ", -3"]
    # The ready object changes hands once: no reference to it is gained or lost.
    before = sys.getrefcount(None)
    for _ in range(2000):
        getattr(shape, method)(1)
    assert abs(sys.getrefcount(None) - before) < 100
    with pytest.raises(TypeError):
        getattr(shape, method)()
    standin.script_raise(ASSEMBLY, host(drawing.ShapeBase), delegate, "System.ArgumentException", "no such key")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.ArgumentException\): no such key"):
        getattr(shape, method)(5)


VARIANTS = [
    (None, hex(id(None))),      # the None kind carries the None object itself
    (5, "kind6"),
    (2.5, "kind7"),
    (True, "kind5"),            # a bool is not taken as an int
    (b"ab", "kind4"),
    (bytearray(b"ab"), "kind4"),
    ([1, 2], "kind15"),
    ((1, 2), "kind16"),
]


def test_set_shape_attr_takes_a_variant():
    shape, other = wrap(drawing.ShapeBase), wrap(drawing.TextBox)
    fresh_log()
    for value, token in VARIANTS + [(other, handle(other))]:
        assert shape.set_shape_attr(7, value) is None
        assert shape.set_shape_attr(value=value, key=8) is None
        assert calls(drawing.ShapeBase, "call_000_SetShapeAttr")[-2:] == [
            "%s, 7, %s" % (handle(shape), token), "%s, 8, %s" % (handle(shape), token)], value
    fresh_log()
    with pytest.raises(TypeError, match="^unknown variant type$"):
        shape.set_shape_attr(key=5, value=object())
    assert calls(drawing.ShapeBase, "call_000_SetShapeAttr") == []


@pytest.mark.parametrize("method, keyword, value, result, delegate, refused", [
    ("local_to_parent", "value", lambda: canvix.PointF(1.5, 2.5), canvix.PointF, "call_000_LocalToParent", [
        (lambda: canvix.Point(1, 2), "argument should be PointF, not 'tovrin.canvix.Point'"),
        (lambda: (1.0, 2.0), "argument should be PointF, not 'tuple'"),
        (lambda: None, "argument should be PointF, not 'NoneType'")]),
    ("adjust_with_effects", "source", lambda: canvix.RectangleF(1.5, 2.5, 3.5, 4.5), canvix.RectangleF,
     "call_000_AdjustWithEffects", [
         (lambda: canvix.PointF(1, 2), "argument should be RectangleF, not 'tovrin.canvix.PointF'"),
         (lambda: canvix.Rectangle(1, 2, 3, 4), "argument should be RectangleF, not 'tovrin.canvix.Rectangle'")]),
])
def test_two_record_methods(method, keyword, value, result, delegate, refused):
    shape = wrap(drawing.ShapeBase)
    given = value()
    fresh_log()
    for out in (getattr(shape, method)(given), getattr(shape, method)(**{keyword: given})):
        # The stand-in fills nothing: the result is the zeroed output record, not the input.
        assert type(out) is result and out is not given
        assert out == result()
    lines = calls(drawing.ShapeBase, delegate)
    assert len(lines) == 2 and all(line.split(", ")[:2] == [handle(shape), "ptr"] for line in lines)
    fresh_log()
    for wrong, text in refused:
        with pytest.raises(TypeError) as excinfo:
            getattr(shape, method)(wrong())
        assert str(excinfo.value) == text
    assert calls(drawing.ShapeBase, delegate) == []
    standin.script_raise(ASSEMBLY, host(drawing.ShapeBase), delegate, "System.InvalidOperationException", "no parent")
    with pytest.raises(RuntimeError, match="no parent"):
        getattr(shape, method)(given)


# ---- shapes and group shapes ----------------------------------------------------------------

def test_shape_constructor():
    document = scrivel.Document()
    for make, args in [
        (lambda: drawing.Shape(document, 1), "%s, 1" % handle(document)),
        (lambda: drawing.Shape(doc=document, shape_type=drawing.ShapeType.RECTANGLE),
         "%s, %d" % (handle(document), drawing.ShapeType.RECTANGLE)),
        (lambda: drawing.Shape(document, 1.9), "%s, 1" % handle(document)),   # the integer converter truncates
        (lambda: drawing.Shape(document, -7), "%s, -7" % handle(document)),   # the managed side judges the value
        (lambda: drawing.Shape(None, 1), "null, 1"),
    ]:
        fresh_log()
        assert type(make()) is drawing.Shape
        assert calls(drawing.Shape, "ctor_000_Shape") == [args]


def test_shape_constructor_refusals_create_nothing():
    document = scrivel.Document()
    fresh_log()
    for make, text in [
        (lambda: drawing.Shape(document, "1"), "can't build 'Int32' from 'str'"),
        (lambda: drawing.Shape(document, True), "can't build 'Int32' from 'bool'"),
        (lambda: drawing.Shape(document.first_section, 1),
         "can't build DocumentBase value from 'tovrin.scrivel.Section'"),
        (lambda: drawing.Shape(document), None),
        (lambda: drawing.GroupShape(), None),
        (lambda: drawing.GroupShape(document, 1), None),
    ]:
        with pytest.raises(TypeError) as excinfo:
            make()
        assert text is None or str(excinfo.value) == text
    assert logged("ctor_") == []


def test_a_group_shape_iterates_but_has_no_length_or_items():
    group = drawing.GroupShape(scrivel.Document())
    assert list(group) == []
    with pytest.raises(TypeError):
        len(group)
    with pytest.raises(TypeError):
        group[0]


def test_a_shape_passes_where_a_shape_base_is_declared_without_asking_the_managed_side():
    document = scrivel.Document()
    for shape in (drawing.Shape(document, 1), drawing.GroupShape(document)):
        fresh_log()
        assert type(scrivel.rendering.ShapeRenderer(shape)) is scrivel.rendering.ShapeRenderer
        assert calls(scrivel.rendering.ShapeRenderer, "ctor_000_ShapeRenderer") == [handle(shape)]
        assert logged("btp_IsAssignable(") == []


def test_shape_links_without_an_object_read_as_none():
    shape = drawing.Shape(scrivel.Document(), 1)
    for name in ("chart", "image_data", "ole_format", "text_box", "text_path", "signature_line",
                 "horizontal_rule_format", "stroke", "fill", "shadow_format", "first_paragraph"):
        assert getattr(shape, name) is None, name
    assert shape.update_smart_art_drawing() is None
    with pytest.raises(TypeError):
        shape.update_smart_art_drawing(1)
    with pytest.raises(TypeError):
        shape.get_shape_renderer(1)


# ---- the text box link -------------------------------------------------------------------------

def test_text_box_next_takes_a_text_box_or_none():
    box, other = wrap(drawing.TextBox), wrap(drawing.TextBox)
    assert box.next is None
    fresh_log()
    box.next = other
    first, second = box.next, box.next
    # Each read wraps the managed box anew.
    assert type(first) is drawing.TextBox and first == other
    assert first is not second and first is not other
    box.next = None
    assert box.next is None
    assert calls(drawing.TextBox, "set_Next") == ["%s, %s" % (handle(box), handle(other)), handle(box) + ", null"]


def test_text_box_next_refuses_other_values():
    box, shape = wrap(drawing.TextBox), wrap(drawing.Shape)
    fresh_log()
    for value, text in [(5, "can't build TextBox value from 'int'"), ("box", "can't build TextBox value from 'str'")]:
        with pytest.raises(TypeError) as excinfo:
            box.next = value
        assert str(excinfo.value) == text
    assert calls(drawing.TextBox, "btp_IsAssignable") == []
    # Another wrapper is refused only after the managed side said it is no text box.
    with pytest.raises(TypeError, match=r"^can't build TextBox value from 'tovrin.scrivel.drawing.Shape'$"):
        box.next = shape
    assert calls(drawing.TextBox, "btp_IsAssignable") == [handle(shape)]
    assert calls(drawing.TextBox, "set_Next") == []


def test_text_box_link_target_test():
    box, other = wrap(drawing.TextBox), wrap(drawing.TextBox)
    fresh_log()
    assert box.is_valid_link_target(None) is False
    assert box.is_valid_link_target(target=other) is False
    assert calls(drawing.TextBox, "call_000_IsValidLinkTarget") == [handle(box) + ", null",
                                                                     "%s, %s" % (handle(box), handle(other))]
    with pytest.raises(TypeError):
        box.is_valid_link_target()
    with pytest.raises(TypeError):
        box.break_forward_link(other)


# ---- fill ---------------------------------------------------------------------------------------

FILL_CALLS = [
    (lambda f: f.set_image("picture.png"), "call_000_SetImage", '"picture.png"'),
    (lambda f: f.set_image(None), "call_000_SetImage", "None"),             # a null file name
    (lambda f: f.set_image(io.BytesIO(b"x")), "call_001_SetImage", "obj"),
    (lambda f: f.set_image(stream=None), "call_001_SetImage", "null"),
    (lambda f: f.set_image(b"abc"), "call_002_SetImage", "bytes[3]"),
    (lambda f: f.set_image(bytearray(b"ab")), "call_002_SetImage", "bytes[2]"),
    (lambda f: f.set_image(memoryview(b"abcd")[1:]), "call_002_SetImage", "bytes[3]"),
    (lambda f: f.set_image(image_bytes=b""), "call_002_SetImage", "bytes[0]"),
    (lambda f: f.solid(), "call_000_Solid", None),
    (lambda f: f.solid(colour()), "call_001_Solid", "ptr"),
    (lambda f: f.solid(color=colour()), "call_001_Solid", "ptr"),
    (lambda f: f.patterned(3), "call_000_Patterned", "3"),
    (lambda f: f.patterned(3, colour(), colour()), "call_001_Patterned", "3, ptr, ptr"),
    (lambda f: f.one_color_gradient(1, 2, 3), "call_000_OneColorGradient", "1, 2, 3"),
    (lambda f: f.one_color_gradient(colour(), 1, 2, 3), "call_001_OneColorGradient", "ptr, 1, 2, 3"),
    (lambda f: f.two_color_gradient(1, 2), "call_000_TwoColorGradient", "1, 2"),
    (lambda f: f.two_color_gradient(colour(), colour(), 1, 2), "call_001_TwoColorGradient", "ptr, ptr, 1, 2"),
]


def test_fill_overload_groups():
    fill = wrap(drawing.Fill)
    for number, (call, delegate, token) in enumerate(FILL_CALLS):
        fresh_log()
        assert call(fill) is None
        expected = handle(fill) if token is None else "%s, %s" % (handle(fill), token)
        assert logged("call_") == ["%s(%s)" % (delegate, expected)], "case %d" % number


def test_fill_overload_groups_list_every_failure():
    fill = wrap(drawing.Fill)
    fresh_log()
    for call, entries in [
        (lambda: fill.set_image(5), ["can't build String from 'int'", "can't build Stream from 'int'",
                                     "can't build byte[] from 'int'"]),
        (lambda: fill.solid(None), ["solid() takes at most 0 arguments (1 given)",
                                    "argument should be Color, not 'NoneType'"]),
        (lambda: fill.patterned(3, colour()), ["patterned() takes at most 1 argument (2 given)",
                                               "patterned() missing required argument 'back_color' (pos 3)"]),
    ]:
        with pytest.raises(TypeError) as excinfo:
            call()
        assert texts(excinfo) == entries
    # A single method raises its converter's own error, not a list.
    with pytest.raises(TypeError) as excinfo:
        fill.preset_textured("x")
    assert excinfo.value.args == ("can't build 'Int32' from 'str'",)
    assert logged("call_") == []


def test_colours_are_copied_on_every_read():
    for cls, name in [(drawing.Fill, "color"), (drawing.Fill, "back_color"), (drawing.Stroke, "color2"),
                      (drawing.HorizontalRuleFormat, "color"), (drawing.ImageData, "chroma_key")]:
        obj = wrap(cls)
        setattr(obj, name, canvix.Color(10, 20, 30, 40))
        first, second = getattr(obj, name), getattr(obj, name)
        assert first is not second and first == second == canvix.Color(10, 20, 30, 40)
        fresh_log()
        with pytest.raises(TypeError, match=r"^argument should be Color, not 'NoneType'$"):
            setattr(obj, name, None)
        assert logged("set_") == []
        assert getattr(obj, name) == canvix.Color(10, 20, 30, 40)


# ---- image data and OLE data: streams before file names ---------------------------------------

STREAM_FIRST_CASES = [
    (("picture.png",), {}, 1, '"picture.png"'),        # the stream form fails first
    ((None,), {}, 0, "null"),                          # a null stream, never a null file name
    ((io.BytesIO(b"x"),), {}, 0, "obj"),
    ((), {"file_name": "picture.png"}, 1, '"picture.png"'),
    ((), {"stream": io.BytesIO()}, 0, "obj"),
]


@pytest.mark.parametrize("cls, method, stem", [
    (drawing.ImageData, "set_image", "SetImage"), (drawing.ImageData, "save", "Save"), (drawing.OleFormat, "save", "Save"),
], ids=["ImageData.set_image", "ImageData.save", "OleFormat.save"])
def test_stream_first_groups(cls, method, stem):
    obj = wrap(cls)
    call = getattr(obj, method)
    for args, kwargs, number, token in STREAM_FIRST_CASES:
        fresh_log()
        assert call(*args, **kwargs) is None
        only_call("call_", "call_%03d_%s(%s, %s)" % (number, stem, handle(obj), token))
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call(5)
    assert texts(excinfo) == ["can't build Stream from 'int'", "can't build String from 'int'"]
    with pytest.raises(TypeError) as excinfo:
        call(b"bytes are no stream")
    assert texts(excinfo) == ["can't build Stream from 'bytes'", "can't build String from 'bytes'"]
    # A keyword reaches only its own overload.
    with pytest.raises(TypeError) as excinfo:
        call(file_name=io.BytesIO())
    assert texts(excinfo)[1] == "can't build String from '_io.BytesIO'"
    assert logged("call_") == []
    # A managed failure of the stream form is the result: the file-name form is not tried.
    standin.script_raise(ASSEMBLY, host(cls), "call_000_" + stem, "System.IO.IOException", "disk full")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.IO.IOException\): disk full"):
        call(io.BytesIO())
    assert len(calls(cls, "call_000_" + stem)) == 1 and calls(cls, "call_001_" + stem) == []


def test_ole_entry_is_a_single_method():
    ole = wrap(drawing.OleFormat)
    fresh_log()
    assert ole.get_ole_entry("Package") is None
    assert ole.get_ole_entry(ole_entry_name=None) is None
    assert calls(drawing.OleFormat, "call_000_GetOleEntry") == [handle(ole) + ', "Package", ptr',
                                                                handle(ole) + ", None, ptr"]
    with pytest.raises(TypeError) as excinfo:
        ole.get_ole_entry()
    assert not isinstance(excinfo.value.args[0], list)
    with pytest.raises(TypeError):
        ole.get_raw_data(1)


def test_image_results_of_an_image_without_data():
    image = wrap(drawing.ImageData)
    assert image.to_stream() is None and image.to_byte_array() is None
    assert image.image_size is None
    assert type(image.image_type) is int
    with pytest.raises(TypeError):
        image.to_stream(1)
    with pytest.raises(TypeError):
        image.to_byte_array(1)


def test_image_size_constructors():
    for args, kwargs, expected in [
        ((1, 2), {}, "ctor_000_ImageSize(1, 2)"),
        ((1, 2, 3.5, 4), {}, "ctor_001_ImageSize(1, 2, 3.5, 4)"),
        ((), {"width_pixels": 1, "height_pixels": 2, "horizontal_resolution": 96, "vertical_resolution": 72.5},
         "ctor_001_ImageSize(1, 2, 96, 72.5)"),
    ]:
        fresh_log()
        assert type(drawing.ImageSize(*args, **kwargs)) is drawing.ImageSize
        only_call("ctor_", expected)
    with pytest.raises(TypeError) as excinfo:
        drawing.ImageSize(1)
    assert len(texts(excinfo)) == 2


# ---- gradient stops -----------------------------------------------------------------------------

def test_gradient_stop_constructors():
    for make, expected in [
        (lambda: drawing.GradientStop(colour(), 0.5), "ctor_000_GradientStop(ptr, 0.5)"),
        (lambda: drawing.GradientStop(color=colour(), position=1), "ctor_000_GradientStop(ptr, 1)"),
        (lambda: drawing.GradientStop(colour(), 0.5, 0.25), "ctor_001_GradientStop(ptr, 0.5, 0.25)"),
    ]:
        fresh_log()
        assert type(make()) is drawing.GradientStop
        only_call("ctor_", expected)
    with pytest.raises(TypeError) as excinfo:
        drawing.GradientStop(colour(), "x")
    assert texts(excinfo) == ["can't build 'Double' from 'str'"] * 2
    fresh_log()
    standin.script_raise(ASSEMBLY, host(drawing.GradientStop), "ctor_000_GradientStop", "System.ArgumentException",
                         "bad position")
    with pytest.raises(RuntimeError, match="bad position"):
        drawing.GradientStop(colour(), 0.5)
    assert calls(drawing.GradientStop, "ctor_001_GradientStop") == []


def stops(count=2):
    return collection(drawing.GradientStopCollection, drawing.GradientStop, count)


def test_gradient_stops_are_read_and_assigned_by_index():
    items, stop = stops(), drawing.GradientStop(colour(), 0.5)
    assert type(items[0]) is drawing.GradientStop and items.count == 2
    fresh_log()
    items[1] = stop
    assert items[1] == stop and items[1] is not stop
    items[0] = None
    assert items[0] is None
    assert calls(drawing.GradientStopCollection, "btp_SqSetItem") == [
        "%s, 1, %s" % (handle(items), handle(stop)), handle(items) + ", 0, null"]
    assert [type(item) for item in items] == [type(None), drawing.GradientStop]


def test_gradient_stop_assignment_failures():
    items, stop = stops(), drawing.GradientStop(colour(), 0.5)
    for index, value, error, text, reaches in [
        (0, None, ValueError, "elements removing not supported", False),        # deletion
        (2, stop, IndexError, "list index out of range", True),
        (-1, stop, IndexError, "list index out of range", True),                # handed over unchanged
        (2 ** 40, stop, IndexError, None, False),
        (0, 5, TypeError, "can't build GradientStop value from 'int'", False),
        (0, items, TypeError, "can't build GradientStop value from 'tovrin.scrivel.drawing.GradientStopCollection'",
         False),
    ]:
        fresh_log()
        with pytest.raises(error) as excinfo:
            if error is ValueError:
                del items[index]
            else:
                items[index] = value
        assert text is None or str(excinfo.value) == text
        assert bool(calls(drawing.GradientStopCollection, "btp_SqSetItem")) == reaches, (index, value)
    assert items.count == 2 and type(items[0]) is drawing.GradientStop


def test_gradient_stop_index_failures_of_the_managed_side():
    items, stop = stops(), drawing.GradientStop(colour(), 0.5)
    fresh_log()
    with pytest.raises(IndexError, match="list index out of range"):
        items[-1]
    assert calls(drawing.GradientStopCollection, "btp_SqGetItem") == [handle(items) + ", -1, ptr"]
    with pytest.raises(TypeError):
        len(items)
    for delegate, call in (("btp_SqGetItem", lambda: items[0]), ("btp_SqSetItem", lambda: items.__setitem__(0, stop))):
        standin.script_raise(ASSEMBLY, host(drawing.GradientStopCollection), delegate,
                             "System.InvalidOperationException", "frozen")
        with pytest.raises(RuntimeError, match="frozen"):
            call()


def test_gradient_stop_collection_methods():
    items, stop = stops(), drawing.GradientStop(colour(), 0.5)
    fresh_log()
    assert items.add(stop) is None            # the stand-in returns no stop
    assert items.insert(0, gradient_stop=stop) is None
    assert items.remove_at(index=1) is None
    assert items.remove(stop) is False
    assert stop.remove() is None
    h, s = handle(items), handle(stop)
    assert calls(drawing.GradientStopCollection, "call_000_Add") == ["%s, %s" % (h, s)]
    assert calls(drawing.GradientStopCollection, "call_000_Insert") == ["%s, 0, %s" % (h, s)]
    assert calls(drawing.GradientStopCollection, "call_000_RemoveAt") == [h + ", 1"]
    assert calls(drawing.GradientStop, "call_000_Remove") == [s]
    with pytest.raises(TypeError) as excinfo:
        items.add(5)
    assert excinfo.value.args == ("can't build GradientStop value from 'int'",)
    with pytest.raises(TypeError):
        stop.remove(1)


# ---- enumeration-valued properties --------------------------------------------------------------

def test_enumeration_members_go_in_as_their_value_and_come_back_as_int():
    for cls, name, member in [
        (drawing.Stroke, "dash_style", drawing.DashStyle.SHORT_DOT),
        (drawing.TextBox, "layout_flow", drawing.LayoutFlow.VERTICAL),
        (drawing.TextPath, "text_path_alignment", drawing.TextPathAlignment.LETTER_JUSTIFY),
        (drawing.HorizontalRuleFormat, "alignment", drawing.HorizontalRuleAlignment.RIGHT),
        (drawing.ShadowFormat, "type", drawing.ShadowType.SHADOW2),
        (scrivel.comparing.CompareOptions, "target", scrivel.comparing.ComparisonTargetType.NEW),
        (blocks.BuildingBlock, "gallery", blocks.BuildingBlockGallery.QUICK_PARTS),
    ]:
        obj = wrap(cls)
        fresh_log()
        setattr(obj, name, member)
        value = getattr(obj, name)
        assert type(value) is int and value == member, name
        (line,) = logged("set_")
        assert line.endswith(", %d)" % int(member))
        with pytest.raises(TypeError, match=r"^can't build 'Int32' from 'bool'$"):
            setattr(obj, name, True)


# ---- certificate holders and the static overload groups --------------------------------------------

def test_certificate_holder_create_tries_bytes_then_file_names():
    holder = wrap(signatures.CertificateHolder)
    for args, kwargs, expected in [
        ((b"\x01\x02", "pw"), {}, 'call_000_Create(bytes[2], "pw")'),
        ((bytearray(b"\x01"), None), {}, "call_000_Create(bytes[1], None)"),
        ((None, None), {}, "call_000_Create(None, None)"),             # a null array, a null password
        (("cert.pfx", "pw"), {}, 'call_001_Create("cert.pfx", "pw")'),
        ((), {"file_name": "cert.pfx", "password": "pw"}, 'call_001_Create("cert.pfx", "pw")'),
        (("cert.pfx", "pw", "alias"), {}, 'call_002_Create("cert.pfx", "pw", "alias")'),
    ]:
        for owner in (signatures.CertificateHolder, holder):   # static: an instance is not an argument
            fresh_log()
            assert owner.create(*args, **kwargs) is None
            only_call("call_", expected)
    with pytest.raises(TypeError) as excinfo:
        signatures.CertificateHolder.create(5, "pw")
    assert texts(excinfo) == ["can't build byte[] from 'int'", "can't build String from 'int'",
                              "can't build String from 'int'"]


def test_sign_tries_streams_first():
    holder, options = wrap(signatures.CertificateHolder), signatures.SignOptions()
    h, o = handle(holder), handle(options)
    for args, expected in [
        (("in.docx", "out.docx", holder), 'call_003_Sign("in.docx", "out.docx", %s)' % h),
        (("in.docx", "out.docx", holder, options), 'call_001_Sign("in.docx", "out.docx", %s, %s)' % (h, o)),
        (("in.docx", "out.docx", None), 'call_003_Sign("in.docx", "out.docx", null)'),
        ((io.BytesIO(b"x"), io.BytesIO(), holder), "call_002_Sign(obj, obj, %s)" % h),
        ((io.BytesIO(b"x"), io.BytesIO(), holder, None), "call_000_Sign(obj, obj, %s, null)" % h),
        ((None, None, None), "call_002_Sign(null, null, null)"),        # None fits a stream before a file name
    ]:
        fresh_log()
        assert Util.sign(*args) is None
        only_call("call_", expected)
    with pytest.raises(TypeError) as excinfo:
        Util.sign("in.docx", io.BytesIO(), holder)
    assert texts(excinfo) == ["can't build Stream from 'str'", "can't build String from '_io.BytesIO'"] * 2
    with pytest.raises(TypeError) as excinfo:
        Util.sign("in.docx", "out.docx", "holder")
    assert texts(excinfo)[3] == "can't build CertificateHolder value from 'str'"
    # A managed failure of the form that converted ends the trial.
    fresh_log()
    standin.script_raise(ASSEMBLY, host(Util), "call_002_Sign", "System.Security.SecurityException", "bad key")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.Security.SecurityException\): bad key"):
        Util.sign(None, None, holder)
    assert calls(Util, "call_003_Sign") == []


def test_remove_and_load_try_file_names_first():
    for call, expected in [
        (lambda: Util.remove_all_signatures("in.docx", "out.docx"),
         'call_000_RemoveAllSignatures("in.docx", "out.docx")'),
        (lambda: Util.remove_all_signatures(None, None), "call_000_RemoveAllSignatures(None, None)"),
        (lambda: Util.remove_all_signatures(io.BytesIO(b"x"), io.BytesIO()), "call_001_RemoveAllSignatures(obj, obj)"),
        (lambda: Util.remove_all_signatures(src_stream=None, dst_stream=None),
         "call_001_RemoveAllSignatures(null, null)"),
        (lambda: Util.load_signatures("in.docx"), 'call_000_LoadSignatures("in.docx")'),
        (lambda: Util.load_signatures(None), "call_000_LoadSignatures(None)"),      # a null file name
        (lambda: Util.load_signatures(io.BytesIO(b"x")), "call_001_LoadSignatures(obj)"),
        (lambda: Util.load_signatures(stream=None), "call_001_LoadSignatures(null)"),
    ]:
        fresh_log()
        assert call() is None
        only_call("call_", expected)
    with pytest.raises(TypeError) as excinfo:
        Util.remove_all_signatures("in.docx")
    assert texts(excinfo) == ["remove_all_signatures() missing required argument 'dst_file_name' (pos 2)",
                              "can't build Stream from 'str'"]
    with pytest.raises(TypeError) as excinfo:
        Util.load_signatures(5)
    assert texts(excinfo) == ["can't build String from 'int'", "can't build Stream from 'int'"]


def test_the_static_class_never_casts():
    Util._type_of()
    holder = wrap(signatures.CertificateHolder)
    fresh_log()
    for value in (None, 5, holder):
        for cast in (Util._cast_to, Util._cast_as):
            result = cast(value)
            assert (result.success, result.item) == (False, None)
        assert Util._is_assignable(value) is False
    assert [line for line in standin.log_lines() if host(Util) in line] == []
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        Util()
    for value in (5, None):
        with pytest.raises(TypeError) as excinfo:
            Util._reinterpret_obj(value)
        assert str(excinfo.value) == ("cannot convert from  '%s' to "
                                      "'tovrin.scrivel.digitalsignatures.DigitalSignatureUtil'" % type(value).__name__)
    assert Util._type_of().full_name == "Tovrin.Scrivel.DigitalSignatures.DigitalSignatureUtil"
    # An object that claims to be one still casts from nothing.
    result = wrap(Util)._cast_from(Util._type_of())
    assert (result.success, result.item) == (False, None)


def test_the_static_class_binds_only_its_methods_and_type_of(isolated):
    result = isolated("""
        import standin
        standin.log()
        import tovrin.scrivel as s
        s.digitalsignatures.DigitalSignatureUtil._type_of()
        for line in standin.log_lines():
            if line.startswith("bind ") and "%s::" in line:
                print(line.split("::", 1)[1])
    """ % host(Util))
    assert result.stdout.splitlines() == [
        "call_000_Sign -> 0", "call_001_Sign -> 0", "call_002_Sign -> 0", "call_003_Sign -> 0",
        "call_000_RemoveAllSignatures -> 0", "call_001_RemoveAllSignatures -> 0",
        "call_000_LoadSignatures -> 0", "call_001_LoadSignatures -> 0", "btp_TypeOf -> 0"], result.stderr


def test_static_groups_of_an_unbound_class_raise_the_binding_error(isolated):
    result = isolated("""
        import standin
        standin.hide("%s", "%s", "call_002_Create")
        standin.hide("%s", "%s", "call_001_LoadSignatures")
        import tovrin.scrivel as s
        for call in (lambda: s.digitalsignatures.CertificateHolder.create(b"x", "pw"),
                     lambda: s.digitalsignatures.DigitalSignatureUtil.load_signatures("in.docx"),
                     lambda: s.digitalsignatures.DigitalSignatureUtil.sign(None, None, None)):
            try:
                call()
            except TypeError as error:
                print(error)
    """ % (ASSEMBLY, host(signatures.CertificateHolder), ASSEMBLY, host(Util)))
    lines = result.stdout.splitlines()
    assert len(lines) == 3, result.stderr
    assert "Method 'call_002_Create' not found" in lines[0]
    assert all("Method 'call_001_LoadSignatures' not found" in line for line in lines[1:])


def test_passwords_reach_the_managed_side_and_are_never_shown(capfd):
    password = "pw-" + os.urandom(6).hex()
    fresh_log()
    signatures.CertificateHolder.create("cert.pfx", password)
    signatures.CertificateHolder.create(b"cert", password=password)
    options = signatures.SignOptions()
    options.decryption_password = password
    # Read back through the getter, as the managed API allows.
    assert options.decryption_password == password
    assert calls(signatures.CertificateHolder, "call_001_Create") == ['"cert.pfx", "%s"' % password]
    assert calls(signatures.CertificateHolder, "call_000_Create") == ['bytes[4], "%s"' % password]
    assert calls(signatures.SignOptions, "set_DecryptionPassword") == ['%s, "%s"' % (handle(options), password)]
    out, err = capfd.readouterr()
    assert password not in out and password not in err


# ---- signatures and their collection ------------------------------------------------------------

def test_validity_is_false_unless_the_managed_side_says_so():
    for obj in (wrap(signatures.DigitalSignature), signatures.DigitalSignatureCollection()):
        assert obj.is_valid is False
        standin.script_result(ASSEMBLY, host(type(obj)), "get_IsValid", 1)
        assert obj.is_valid is True
        with pytest.raises(AttributeError):
            obj.is_valid = True
    signature = wrap(signatures.DigitalSignature)
    assert type(signature.signature_type) is int
    assert signature.sign_time.year == 1 and signature.certificate_holder is None


def test_signature_collections_index_and_iterate():
    empty = signatures.DigitalSignatureCollection()
    assert empty.count == 0
    with pytest.raises(IndexError, match="list index out of range"):
        empty[0]
    items = collection(signatures.DigitalSignatureCollection, signatures.DigitalSignature, 3)
    assert items.count == 3 and type(items[2]) is signatures.DigitalSignature
    assert [type(item) for item in items] == [signatures.DigitalSignature] * 3
    check_items_read_only(items)


# ---- constructors without arguments, and types without constructors ----------------------------------

def test_constructors_without_parameters_refuse_arguments():
    fresh_log()
    for cls, args, kwargs in [
        (scrivel.comparing.CompareOptions, (True,), {}),
        (scrivel.comparing.CompareOptions, (), {"target": 0}),
        (signatures.SignOptions, (1,), {}),
        (signatures.DigitalSignatureCollection, (1,), {}),
        (blocks.GlossaryDocument, (1,), {}),
    ]:
        with pytest.raises(TypeError):
            cls(*args, **kwargs)
    assert logged("ctor_") == []


def test_types_without_constructors():
    for cls in (drawing.ShapeBase, drawing.Fill, drawing.Stroke, drawing.ShadowFormat, drawing.TextBox,
                drawing.TextPath, drawing.ImageData, drawing.OleFormat, drawing.OlePackage,
                drawing.HorizontalRuleFormat, drawing.SignatureLine, drawing.GradientStopCollection,
                signatures.CertificateHolder, signatures.DigitalSignature, blocks.BuildingBlockCollection):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()


# ---- building blocks -------------------------------------------------------------------------------

def test_building_block_constructor():
    glossary = blocks.GlossaryDocument()
    fresh_log()
    assert type(blocks.BuildingBlock(glossary_doc=glossary)) is blocks.BuildingBlock
    assert type(blocks.BuildingBlock(None)) is blocks.BuildingBlock
    assert calls(blocks.BuildingBlock, "ctor_000_BuildingBlock") == [handle(glossary), "null"]
    fresh_log()
    with pytest.raises(TypeError):
        blocks.BuildingBlock()
    with pytest.raises(TypeError, match="^can't build GlossaryDocument value from 'tovrin.scrivel.Document'$"):
        blocks.BuildingBlock(scrivel.Document())
    assert calls(blocks.BuildingBlock, "ctor_000_BuildingBlock") == []


def test_get_building_block_takes_keywords_in_any_order():
    glossary = blocks.GlossaryDocument()
    fresh_log()
    assert glossary.get_building_block(name="Sig", category=None,
                                       gallery=blocks.BuildingBlockGallery.QUICK_PARTS) is None
    assert calls(blocks.GlossaryDocument, "call_000_GetBuildingBlock") == [
        '%s, %d, None, "Sig"' % (handle(glossary), blocks.BuildingBlockGallery.QUICK_PARTS)]
    with pytest.raises(TypeError, match=r"^can't build 'Int32' from 'bool'$"):
        glossary.get_building_block(True, "General", "Sig")
    assert glossary.first_building_block is None and glossary.last_building_block is None


def test_building_block_accept_is_the_blocks_own():
    block, glossary = blocks.BuildingBlock(None), blocks.GlossaryDocument()
    fresh_log()
    assert block.accept(None) is False and glossary.accept(visitor=None) is False
    assert calls(blocks.BuildingBlock, "call_000_Accept") == [handle(block) + ", null"]
    assert calls(blocks.GlossaryDocument, "call_000_Accept") == [handle(glossary) + ", null"]
    assert len(logged("call_000_Accept(")) == 2       # neither base class's delegate
    assert isinstance(block, scrivel.CompositeNode) and isinstance(glossary, scrivel.DocumentBase)


def test_building_block_collections_index_as_blocks_and_iterate_as_nodes():
    items = collection(blocks.BuildingBlockCollection, blocks.BuildingBlock, 2)
    assert isinstance(items, scrivel.NodeCollection)
    assert type(items[1]) is blocks.BuildingBlock and items.count == 2
    assert [type(item) for item in items] == [scrivel.Node] * 2
    fresh_log()
    for index in (2, -1):
        with pytest.raises(IndexError, match="list index out of range"):
            items[index]
    assert [line.split(", ")[1] for line in calls(blocks.BuildingBlockCollection, "btp_SqGetItem")] == ["2", "-1"]
    with pytest.raises(TypeError):
        len(items)
    # The collection's own to_array, not the one of NodeCollection.
    fresh_log()
    assert items.to_array() is None
    assert calls(blocks.BuildingBlockCollection, "call_000_ToArray") == [handle(items)]
