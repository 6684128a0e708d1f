"""tovrin.canvix's bitmaps, buffered surfaces, bitmap-suffix attributes and
the device-context interface beyond what the conformance test sees: the order
in which the constructor and the method groups try their forms, the clone that
falls back to the image's own, the value records in and out, disposal, the
classes without a constructor, the attribute classes' converters and the
interface form (its casts, its converter taking every class that declares it,
its result converter choosing the class of the run-time type)."""

import ctypes
import io
import re
import sys

import pytest

import standin
import tovrin.canvix as canvix
from canvix_members import ASSEMBLY, fresh_log, handle, host, managed_calls, texts, wrap

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

Bitmap, Graphics, IDeviceContext = canvix.Bitmap, canvix.Graphics, canvix.IDeviceContext
Point, Size, SizeF, Rectangle, RectangleF, Color = (canvix.Point, canvix.Size, canvix.SizeF, canvix.Rectangle,
                                                    canvix.RectangleF, canvix.Color)
imaging = canvix.imaging


def host_calls(cls, labels):
    """The calls of the class's host since the log was cleared, as
    "<delegate>(<args>)" with the labelled handles named and any other address as "out"."""
    marker = host(cls) + "::"
    return [re.sub(r"0x[0-9a-f]+", lambda m: labels.get(m.group(0), "out"), line.split(marker, 1)[1])
            for line in managed_calls(marker)]


@pytest.fixture
def parts():
    """A surface and an image to hand to the constructors, named for the call log."""
    made = {"g": wrap(Graphics), "image": wrap(Bitmap)}
    yield made
    made.clear()


def labels_of(objects):
    return {handle(v): k for k, v in objects.items()}


# ---- constructors ---------------------------------------------------------------------------

CTOR_CASES = [
    (["a.png"], {}, 'ctor_000_Bitmap("a.png")'),
    ([None], {}, "ctor_000_Bitmap(None)"),           # the str kind takes None first
    (["a.png", True], {}, 'ctor_001_Bitmap("a.png", true)'),
    ([], {"filename": "f", "use_icm": False}, 'ctor_001_Bitmap("f", false)'),
    ([io.BytesIO], {}, "ctor_002_Bitmap(obj)"),
    ([io.BytesIO, False], {}, "ctor_009_Bitmap(obj, false)"),
    ([], {"stream": io.BytesIO, "use_icm": True}, "ctor_009_Bitmap(obj, true)"),
    ([640, 480], {}, "ctor_003_Bitmap(640, 480)"),
    ([640.9, 480.2], {}, "ctor_003_Bitmap(640, 480)"),
    ([1, 2, "g"], {}, "ctor_004_Bitmap(1, 2, g)"),
    ([1, 2, None], {}, "ctor_004_Bitmap(1, 2, null)"),   # the surface kind takes None before the int kind
    ([1, 2, imaging.PixelFormat.FORMAT_32BPP_ARGB], {}, "ctor_005_Bitmap(1, 2, %d)" %
     imaging.PixelFormat.FORMAT_32BPP_ARGB),
    ([], {"width": 1, "height": 2, "format": 3}, "ctor_005_Bitmap(1, 2, 3)"),
    (["image"], {}, "ctor_006_Bitmap(image)"),
    (["image", Size(1, 2)], {}, "ctor_007_Bitmap(image, ptr)"),
    (["image", 1, 2], {}, "ctor_008_Bitmap(image, 1, 2)"),
    ([None, 1, 2], {}, "ctor_008_Bitmap(null, 1, 2)"),
    ([None, None], {}, "ctor_010_Bitmap(null, None)"),   # every earlier two-argument form refuses a None
    ([], {}, 11),
    (["a.png", 1], {}, 11),                              # the bool kind takes exactly bool
    ([10, 10, True], {}, 11),
    ([b"a.png"], {}, 11),
    (["image", (1, 2)], {}, 11),
]


@pytest.mark.parametrize("args, kwargs, expected", CTOR_CASES)
def test_constructor_forms(parts, args, kwargs, expected):
    def value(v):
        if v is io.BytesIO:
            return io.BytesIO()
        return parts[v] if isinstance(v, str) and v in parts else v
    args = [value(a) for a in args]
    kwargs = {k: value(v) for k, v in kwargs.items()}
    fresh_log()
    if isinstance(expected, int):
        with pytest.raises(TypeError) as excinfo:
            Bitmap(*args, **kwargs)
        assert len(texts(excinfo)) == expected
        assert [c for c in host_calls(Bitmap, {}) if c.startswith("ctor_")] == []
    else:
        made = Bitmap(*args, **kwargs)
        assert type(made) is Bitmap
        assert host_calls(Bitmap, labels_of(parts)) == [expected]


def test_constructor_with_a_type_and_a_resource_name():
    fresh_log()
    Bitmap(Bitmap, "res.png")              # a wrapper class stands for its managed type
    t = Bitmap._type_of()
    Bitmap(type=t, resource=None)
    calls = [c for c in host_calls(Bitmap, {handle(t): "type"}) if c.startswith("ctor_")]
    assert calls[0].startswith("ctor_010_Bitmap(") and calls[0].endswith(', "res.png")')
    assert calls[1] == "ctor_010_Bitmap(type, None)"


def test_constructor_texts_name_each_forms_refusal():
    with pytest.raises(TypeError) as excinfo:
        Bitmap("a.png", 1)
    entries = texts(excinfo)
    assert entries[1] == "can't build bool from 'int'"
    assert entries[3] == "can't build 'Int32' from 'str'"
    assert entries[10] == "can't build Type value from 'str'"


def test_a_failed_constructor_keeps_the_handle_it_was_given():
    fresh_log()
    standin.script_raise(ASSEMBLY, host(Bitmap), "ctor_003_Bitmap", "System.ArgumentException", "too large")
    with pytest.raises(RuntimeError, match="too large"):
        Bitmap(1 << 20, 1 << 20)
    # The failure is final: the three-argument forms were not tried.
    assert [c.split("(")[0] for c in host_calls(Bitmap, {}) if c.startswith("ctor_")] == ["ctor_003_Bitmap"]


def test_bitmap_is_an_image_that_cannot_be_subclassed():
    assert Bitmap.__base__ is canvix.Image
    with pytest.raises(TypeError):
        type("Sub", (Bitmap,), {})
    assert [n for n in vars(Bitmap) if not n.startswith("__") or n in ("__enter__", "__exit__")][:12] == [
        "__enter__", "__exit__", "clone", "make_transparent", "lock_bits", "unlock_bits", "get_pixel", "set_pixel",
        "set_resolution", "get_type", "_type_of", "_cast_to"]


# ---- methods --------------------------------------------------------------------------------

def test_clone_falls_back_to_the_images_own():
    bmp = Bitmap(4, 4)
    fresh_log()
    # The image's clone hands back a ready object; the stand-in's is None.
    assert bmp.clone() is None
    assert [line.split("::")[1] for line in managed_calls("::call_")] == [
        "call_000_Clone(%s)" % handle(bmp)]
    assert host(canvix.Image) in managed_calls("::call_")[0]
    before = sys.getrefcount(None)
    for _ in range(2000):
        bmp.clone()
    assert abs(sys.getrefcount(None) - before) < 100
    fresh_log()
    bmp.clone(RectangleF(0, 0, 1, 1), 1.9)
    bmp.clone(rect=Rectangle(0, 0, 1, 1), format=2)
    assert host_calls(Bitmap, {handle(bmp): "bmp"}) == ["call_000_Clone(bmp, ptr, 1)", "call_001_Clone(bmp, ptr, 2)"]
    with pytest.raises(TypeError) as excinfo:
        bmp.clone(1, 2, 3)
    entries = texts(excinfo)
    assert len(entries) == 3 and "clone()" in entries[2] and "0 arguments" in entries[2]


def test_make_transparent_lock_and_unlock():
    bmp = Bitmap(4, 4)
    data = wrap(imaging.BitmapData)
    labels = {handle(bmp): "bmp", handle(data): "data"}
    fresh_log()
    assert bmp.make_transparent() is None and bmp.make_transparent(Color.red) is None
    locked = bmp.lock_bits(Rectangle(0, 0, 2, 2), imaging.ImageLockMode.READ_WRITE, 3)
    again = bmp.lock_bits(Rectangle(0, 0, 2, 2), 1, 3, bitmap_data=data)
    # Each result is a new object, never the one passed in.
    assert type(locked) is imaging.BitmapData and again is not data and type(again) is imaging.BitmapData
    bmp.unlock_bits(bitmapdata=data)
    assert host_calls(Bitmap, labels) == [
        "call_000_MakeTransparent(bmp)", "call_001_MakeTransparent(bmp, ptr)", "call_000_LockBits(bmp, ptr, 3, 3)",
        "call_001_LockBits(bmp, ptr, 1, 3, data)", "call_000_UnlockBits(bmp, data)"]
    for call, count in [(lambda: bmp.make_transparent(None), 2),
                        (lambda: bmp.lock_bits(RectangleF(0, 0, 1, 1), 1, 3, bitmap_data=data), 2)]:
        with pytest.raises(TypeError) as excinfo:
            call()
        assert len(texts(excinfo)) == count
    with pytest.raises(TypeError):
        bmp.unlock_bits(bitmap_data=data)       # the keyword is "bitmapdata"


def test_pixels_and_resolution():
    bmp = Bitmap(4, 4)
    labels = {handle(bmp): "bmp"}
    fresh_log()
    first, second = bmp.get_pixel(x=1, y=2), bmp.get_pixel(1.9, 2.9)
    assert type(first) is Color and first is not second
    bmp.set_pixel(1, 2, Color.red)
    bmp.set_resolution(96, 72.5)
    assert [c for c in host_calls(Bitmap, labels)] == [
        "call_000_GetPixel(bmp, 1, 2, out)", "call_000_GetPixel(bmp, 1, 2, out)", "call_000_SetPixel(bmp, 1, 2, ptr)",
        "call_000_SetResolution(bmp, 96, 72.5)"]
    for call, text in [(lambda: bmp.set_pixel(1, 2, (255, 0, 0)), "argument should be Color, not 'tuple'"),
                       (lambda: bmp.set_resolution(True, 96), "can't build 'Single' from 'bool'"),
                       (lambda: bmp.get_pixel(1, "2"), "can't build 'Int32' from 'str'")]:
        with pytest.raises(TypeError) as excinfo:
            call()
        assert excinfo.value.args == (text,)
    standin.script_raise(ASSEMBLY, host(Bitmap), "call_000_GetPixel", "System.ArgumentOutOfRangeException", "x")
    with pytest.raises(RuntimeError, match="ArgumentOutOfRangeException"):
        bmp.get_pixel(99, 99)


def test_a_with_block_disposes_the_bitmap():
    fresh_log()
    with Bitmap(16, 16) as inside:
        assert type(inside) is Bitmap
        kept = handle(inside)
    assert [line.split("::")[1] for line in managed_calls("::Dispose(")] == ["Dispose(%s)" % kept]


# ---- buffered surfaces ---------------------------------------------------------------------

def test_buffered_graphics_context():
    context = canvix.BufferedGraphicsContext()
    surface = wrap(Graphics)
    labels = {handle(context): "ctx", handle(surface): "g"}
    fresh_log()
    # The stand-in allocates no buffer: a null handle reads as None.
    assert context.allocate(None, Rectangle(0, 0, 5, 5)) is None
    context.allocate(target_graphics=surface, target_rectangle=Rectangle(0, 0, 5, 5))
    context.invalidate()
    assert host_calls(canvix.BufferedGraphicsContext, labels) == [
        "call_000_Allocate(ctx, null, ptr)", "call_000_Allocate(ctx, g, ptr)", "call_000_Invalidate(ctx)"]
    with pytest.raises(TypeError, match=r"^argument should be Rectangle, not 'tovrin\.canvix\.RectangleF'$"):
        context.allocate(surface, RectangleF(0, 0, 5, 5))
    with pytest.raises(TypeError):
        context.invalidate(1)
    with pytest.raises(TypeError) as excinfo:
        canvix.BufferedGraphicsContext(1)
    assert isinstance(excinfo.value.args[0], str)       # one form: the parser's own error


def test_maximum_buffer_is_a_size_copied_both_ways():
    context = canvix.BufferedGraphicsContext()
    context.maximum_buffer = Size(3, 4)
    read = context.maximum_buffer
    assert type(read) is Size and read == Size(3, 4) and read is not context.maximum_buffer
    read.width = 9
    assert context.maximum_buffer == Size(3, 4)
    fresh_log()
    for value, text in [(SizeF(1, 2), "argument should be Size, not 'tovrin.canvix.SizeF'"),
                        ((1, 2), "argument should be Size, not 'tuple'")]:
        with pytest.raises(TypeError) as excinfo:
            context.maximum_buffer = value
        assert str(excinfo.value) == text
    with pytest.raises((TypeError, AttributeError)):
        del context.maximum_buffer
    assert managed_calls("set_MaximumBuffer") == []
    assert context.maximum_buffer == Size(3, 4)


def test_buffered_graphics_render_and_surface():
    buffer, target = wrap(canvix.BufferedGraphics), wrap(Graphics)
    labels = {handle(buffer): "buf", handle(target): "g"}
    fresh_log()
    buffer.render()
    buffer.render(None)
    buffer.render(target=target)
    assert buffer.graphics is None             # the stand-in's buffer has no surface
    assert host_calls(canvix.BufferedGraphics, labels) == [
        "call_000_Render(buf)", "call_001_Render(buf, null)", "call_001_Render(buf, g)", "get_Graphics(buf)"]
    for call in (lambda: buffer.render("x"), lambda: buffer.render(target, target)):
        with pytest.raises(TypeError) as excinfo:
            call()
        assert len(texts(excinfo)) == 2
    with pytest.raises(AttributeError):
        buffer.graphics = target
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        canvix.BufferedGraphics()
    with buffer as inside:
        assert inside is buffer
    assert managed_calls("::Dispose(")[0].endswith("Dispose(%s)" % handle(buffer))


# ---- bitmap-suffix attributes ---------------------------------------------------------------

ATTRIBUTE_CLASSES = [canvix.BitmapSuffixInSameAssemblyAttribute, canvix.BitmapSuffixInSatelliteAssemblyAttribute]


def capsule_table(name):
    get = ctypes.pythonapi.PyCapsule_GetPointer
    get.restype, get.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
    return ctypes.cast(get(getattr(canvix, "_C_APIT_" + name), ("tovrin.canvix._C_APIT_" + name).encode()),
                       ctypes.POINTER(ctypes.c_void_p))


@pytest.mark.parametrize("cls, other", [ATTRIBUTE_CLASSES, ATTRIBUTE_CLASSES[::-1]], ids=["same", "satellite"])
def test_attribute_classes(cls, other):
    made = cls()
    assert type(made) is cls
    with pytest.raises(TypeError) as excinfo:
        cls(1)
    assert isinstance(excinfo.value.args[0], str)
    with pytest.raises((TypeError, AttributeError)):
        with made:
            pass
    assert [n for n in vars(cls) if not n.startswith("__")][:7] == [
        "get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]
    table = capsule_table(cls.__name__)
    to_clr = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.POINTER(ctypes.c_void_p))(table[0])
    out = ctypes.c_void_p()
    assert to_clr(made, ctypes.byref(out)) == 1 and hex(out.value) == handle(made)
    stranger = other()
    fresh_log()
    with pytest.raises(TypeError, match=r"^can't build %s value from 'tovrin\.canvix\.%s'$" % (cls.__name__,
                                                                                            other.__name__)):
        to_clr(stranger, ctypes.byref(out))
    # Its own class is asked, with the stranger's handle.
    assert host_calls(cls, {handle(stranger): "other"}) == ["btp_IsAssignable(other)"]


# ---- the device-context interface ------------------------------------------------------------

class VariantArg(ctypes.Structure):
    _fields_ = [("kind", ctypes.c_int32), ("value", ctypes.c_void_p)]


class ObjectOut(ctypes.Structure):
    _fields_ = [("handle", ctypes.c_void_p), ("type_key", ctypes.c_uint64)]


def device_context_converters():
    table = capsule_table("IDeviceContext")
    to_clr = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.POINTER(VariantArg))(table[0])
    to_py = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.POINTER(ObjectOut))(table[1])
    return to_clr, to_py


def test_device_context_has_no_constructor_and_no_reinterpretation():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        IDeviceContext()
    for value, name in [(None, "NoneType"), (3, "int"), (wrap(Graphics), "tovrin.canvix.Graphics")]:
        with pytest.raises(TypeError) as excinfo:
            IDeviceContext._reinterpret_obj(value)
        assert str(excinfo.value) == "cannot convert from  '%s' to 'tovrin.canvix.IDeviceContext'" % name
    assert [n for n in vars(IDeviceContext) if not n.startswith("__") or n in ("__enter__", "__exit__")][:10] == [
        "__enter__", "__exit__", "release_hdc", "get_type", "_type_of", "_cast_to", "_cast_from",
        "_reinterpret_obj", "_cast_as", "_is_assignable"]


def test_device_context_casts_give_the_interface():
    surface = wrap(Graphics)
    labels = {handle(surface): "g"}
    fresh_log()
    for cast in (IDeviceContext._cast_to, IDeviceContext._cast_as):
        result = cast(surface)
        # The item is the interface's wrapper, even for a managed surface.
        assert result.success and type(result.item) is IDeviceContext
        result.item.release_hdc()
        assert result.item._cast_from(surface).success is False
    failed = IDeviceContext._cast_as(None)
    assert (failed.success, failed.item) == (False, None)
    empty = IDeviceContext._cast_to(None)
    assert empty.success and empty.item is None
    assert IDeviceContext._is_assignable(surface) is True and IDeviceContext._is_assignable(3) is False
    calls = host_calls(IDeviceContext, labels)
    assert [c.split("(")[0] for c in calls] == ["btp_CastTo", "call_000_ReleaseHdc", "btp_CastAs",
                                                "call_000_ReleaseHdc", "btp_CastTo", "btp_IsAssignable"]
    assert calls[4] == "btp_CastTo(null, ptr)" and calls[5] == "btp_IsAssignable(g)"


def test_device_context_converter_accepts_its_implementers():
    to_clr, _ = device_context_converters()
    surface, bitmap = wrap(Graphics), Bitmap(1, 1)
    record = VariantArg(7, 1)
    assert to_clr(None, ctypes.byref(record)) == 1 and (record.kind, record.value) == (0, None)
    fresh_log()
    # A surface declares the interface: taken without asking the managed side.
    record = VariantArg(7, 1)
    assert to_clr(surface, ctypes.byref(record)) == 1
    assert record.kind == 0 and hex(record.value) == handle(surface)
    assert managed_calls("::") == []
    # A bitmap does not: the managed side is asked and says no.
    for value, name in [(bitmap, "tovrin.canvix.Bitmap"), (Point(1, 2), "tovrin.canvix.Point"), (3, "int"),
                        ("dc", "str")]:
        with pytest.raises(TypeError) as excinfo:
            to_clr(value, ctypes.byref(record))
        assert str(excinfo.value) == "can't build IDeviceContext value from '%s'" % name
    assert host_calls(IDeviceContext, {handle(bitmap): "bitmap"}) == ["btp_IsAssignable(bitmap)"]


def test_device_context_result_converter_picks_the_run_time_class():
    _, to_py = device_context_converters()
    assert to_py(ctypes.byref(ObjectOut(None, 0xD1C0))) is None
    # The type key is remembered per process: each case takes a key of its own.
    surface = to_py(ctypes.byref(ObjectOut(standin.new_object("System.Drawing.Graphics"), 0xD1C1)))
    assert type(surface) is Graphics
    again = to_py(ctypes.byref(ObjectOut(standin.new_object("System.Drawing.Graphics"), 0xD1C1)))
    assert type(again) is Graphics and again is not surface
    # A registered class that does not declare the interface stays the interface.
    other = to_py(ctypes.byref(ObjectOut(standin.new_object("System.Drawing.Bitmap"), 0xD1C2)))
    assert type(other) is IDeviceContext
