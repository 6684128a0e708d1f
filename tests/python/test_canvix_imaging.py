"""tovrin.canvix.imaging's classes: what their members do beyond the shapes
the conformance test covers. The member tables of the sixteen classes and
their three kinds of static member (installed fields, static methods of the
method table, the metafile's mixed member), the metafile as an image of the
root module with its constructor and header-query keywords and its record
replay, the sixteen encoder-parameter constructors and what small integers
reach, the colour matrix as a grid of properties built from rows, keywords
that differ between the overloads of the image attributes, locking bitmap
bits, and the sixteen-bit header fields."""

import decimal
import io
import uuid

import pytest

import standin
import tovrin.canvix as canvix
import tovrin.mirrox as mirrox
from canvix_members import (args_after_handle, calls, failures_with_member_hidden, fresh_log, handle, managed_calls,
                            member_calls, single, texts, wrap)

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

im = canvix.imaging


# ---- the member tables ------------------------------------------------------------------------

CAST = ["get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable"]
CONTEXT = ["__enter__", "__exit__"]
MATRIX = ["matrix%d%d" % (r, c) for r in range(5) for c in range(5)]
ENCODERS = ["COMPRESSION", "COLOR_DEPTH", "SCAN_METHOD", "VERSION", "RENDER_METHOD", "QUALITY", "TRANSFORMATION",
            "LUMINANCE_TABLE", "CHROMINANCE_TABLE", "SAVE_FLAG", "COLOR_SPACE", "IMAGE_ITEMS", "SAVE_AS_CMYK"]
FORMATS = ["memory_bmp", "bmp", "emf", "wmf", "gif", "jpeg", "png", "tiff", "exif", "icon"]
DIMENSIONS = ["time", "resolution", "page"]
ATTRIBUTE_METHODS = [
    "set_color_matrix", "clear_color_matrix", "set_color_matrices", "set_threshold", "clear_threshold", "set_gamma",
    "clear_gamma", "set_no_op", "clear_no_op", "set_color_key", "clear_color_key", "set_output_channel",
    "clear_output_channel", "set_output_channel_color_profile", "clear_output_channel_color_profile",
    "set_remap_table", "clear_remap_table", "set_wrap_mode", "clone", "set_brush_remap_table",
    "clear_brush_remap_table", "get_adjusted_palette"]

# Own methods, properties and installed static members of each class, each in table order.
TABLES = {
    im.BitmapData: (CAST, ["width", "height", "stride", "pixel_format", "reserved"], []),
    im.ColorPalette: (CAST, ["flags", "entries"], []),
    im.Metafile: (CONTEXT + ["play_record"] + CAST, [], ["get_metafile_header"]),
    im.MetafileHeader: (["is_display", "is_emf", "is_emf_or_emf_plus", "is_emf_plus", "is_emf_plus_dual",
                         "is_emf_plus_only", "is_wmf", "is_wmf_placeable"] + CAST,
                        ["bounds", "dpi_x", "dpi_y", "emf_plus_header_size", "logical_dpi_x", "logical_dpi_y",
                         "metafile_size", "type", "version", "wmf_header"], []),
    im.MetaHeader: (CAST, ["header_size", "max_record", "no_objects", "no_parameters", "size", "type", "version"], []),
    im.WmfPlaceableFileHeader: (CAST, ["key", "hmf", "bbox_left", "bbox_top", "bbox_right", "bbox_bottom", "inch",
                                       "reserved", "checksum"], []),
    im.ImageFormat: (CAST, ["guid"], FORMATS),
    im.FrameDimension: (CAST, ["guid"], DIMENSIONS),
    im.Encoder: (CAST, ["guid"], ENCODERS),
    im.EncoderParameter: (CONTEXT + CAST, ["encoder", "type", "value_type", "number_of_values"], []),
    im.EncoderParameters: (CONTEXT + CAST, ["param"], []),
    im.ImageCodecInfo: (["get_image_decoders", "get_image_encoders"] + CAST,
                        ["clsid", "format_id", "codec_name", "dll_name", "format_description", "filename_extension",
                         "mime_type", "flags", "version", "signature_patterns", "signature_masks"], []),
    im.PropertyItem: (CAST, ["id", "len", "type", "value"], []),
    im.ColorMatrix: (CAST, MATRIX, []),
    im.ColorMap: (CAST, ["old_color", "new_color"], []),
    im.ImageAttributes: (CONTEXT + ATTRIBUTE_METHODS + CAST, [], []),
}
MARKS = ["_additional_interfaces", "_implicit_interfaces", "_tovrin_clr_host", "_tovrin_clr_castable_obj"]
DISPOSABLE = {im.Metafile, im.EncoderParameter, im.EncoderParameters, im.ImageAttributes}


def test_the_module_holds_sixteen_classes():
    classes = [name for name, value in vars(im).items()
               if isinstance(value, type) and not hasattr(value, "__members__")]
    assert sorted(classes) == sorted(cls.__name__ for cls in TABLES)


@pytest.mark.parametrize("cls", TABLES, ids=lambda c: c.__name__)
def test_each_class_exposes_exactly_its_tables(cls):
    methods, properties, static = TABLES[cls]
    marks = MARKS if cls in DISPOSABLE else MARKS[2:]
    # The type's tables first, then its marks, then what its installer put in.
    assert [n for n in vars(cls) if not n.startswith("__") or n in CONTEXT] == methods + properties + marks + static
    for name in properties:
        assert type(vars(cls)[name]).__name__ == "getset_descriptor", name
    if cls in DISPOSABLE:
        assert vars(cls)["_implicit_interfaces"] == {canvix._wrpgen._interop._IDisposableWrapper}


# ---- static members: installed fields, static methods, the mixed member ----------------------

@pytest.mark.parametrize("cls, names, delegates", [
    (im.Encoder, ENCODERS, ["Compression", "ColorDepth", "ScanMethod", "Version", "RenderMethod", "Quality",
                            "Transformation", "LuminanceTable", "ChrominanceTable", "SaveFlag", "ColorSpace",
                            "ImageItems", "SaveAsCmyk"]),
    (im.ImageFormat, FORMATS, ["MemoryBmp", "Bmp", "Emf", "Wmf", "Gif", "Jpeg", "Png", "Tiff", "Exif", "Icon"]),
    (im.FrameDimension, DIMENSIONS, ["Time", "Resolution", "Page"]),
], ids=["Encoder", "ImageFormat", "FrameDimension"])
def test_installed_fields_call_their_own_getter_on_every_read(cls, names, delegates):
    instance = cls(uuid.UUID(int=1))
    assert all(type(vars(cls)[name]).__name__ == "_FieldDescrType" for name in names)
    # The encoder fields are in upper case, the format and dimension fields in lower case.
    assert not any(hasattr(cls, name.swapcase()) for name in names)
    fresh_log()
    for name in names:
        through_class, through_instance = getattr(cls, name), getattr(instance, name)
        assert type(through_class) is type(through_instance) is cls and through_class is not through_instance
    assert [line.split("::", 1)[1] for line in managed_calls("::getsa_")] == [
        "getsa_%s()" % d for d in delegates for _ in range(2)]
    with pytest.raises((AttributeError, TypeError)):
        setattr(cls, names[0], instance)
    with pytest.raises(AttributeError):
        setattr(instance, names[0], instance)
    assert type(vars(cls)[names[0]]).__name__ == "_FieldDescrType"


def test_codec_lists_are_static_methods_of_the_method_table():
    info = wrap(im.ImageCodecInfo)
    for name in ("get_image_decoders", "get_image_encoders"):
        assert type(vars(im.ImageCodecInfo)[name]) is staticmethod
    fresh_log()
    # Through the class and through an instance alike; the stand-in has no codecs.
    assert im.ImageCodecInfo.get_image_encoders() is None
    assert info.get_image_encoders() is None
    assert info.get_image_decoders() is None
    assert [line.split("::", 1)[1] for line in managed_calls("::call_")] == [
        "call_000_GetImageEncoders()", "call_000_GetImageEncoders()", "call_000_GetImageDecoders()"]
    with pytest.raises(TypeError, match=r"get_image_encoders\(\) takes no arguments \(1 given\)"):
        im.ImageCodecInfo.get_image_encoders(1)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        im.ImageCodecInfo()


def test_the_mixed_member_is_static_through_the_class_and_bound_through_an_instance():
    metafile = im.Metafile("a.emf")
    descriptor = vars(im.Metafile)["get_metafile_header"]
    assert type(descriptor).__name__ == "_MixMethodDescrType"
    assert im.Metafile.get_metafile_header is im.Metafile.get_metafile_header
    first, second = metafile.get_metafile_header, metafile.get_metafile_header
    assert first is not second and callable(first)
    fresh_log()
    assert metafile.get_metafile_header() is None
    assert im.Metafile.get_metafile_header("b.emf") is None
    assert member_calls(im.Metafile, "GetMetafileHeader", instance=False) == [
        ("call_000_GetMetafileHeader", handle(metafile)), ("call_002_GetMetafileHeader", '"b.emf"')]
    # The instance form takes nothing: a file name does not reach the static form.
    with pytest.raises(TypeError, match=r"^get_metafile_header\(\) takes no arguments \(1 given\)$"):
        metafile.get_metafile_header("b.emf")
    with pytest.raises(TypeError, match=r"^get_metafile_header\(\) takes no keyword arguments$"):
        metafile.get_metafile_header(file_name="b.emf")
    with pytest.raises(TypeError) as excinfo:
        descriptor.__get__(canvix.Bitmap(1, 1), canvix.Bitmap)
    assert str(excinfo.value) == ("descriptor 'get_metafile_header' for 'tovrin.canvix.imaging.Metafile' objects "
                                  "doesn't apply to a 'tovrin.canvix.Bitmap' object")
    assert len(calls(im.Metafile, "call_000_GetMetafileHeader")) == 1


@pytest.mark.parametrize("args, kwargs, expected", [
    # The stream overload is tried first: None reaches it as a null stream.
    ((None,), {}, ("call_001_GetMetafileHeader", "null")),
    ((io.BytesIO(b"x"),), {}, ("call_001_GetMetafileHeader", "obj")),
    (("a.emf",), {}, ("call_002_GetMetafileHeader", '"a.emf"')),
    ((), {"file_name": "a.emf"}, ("call_002_GetMetafileHeader", '"a.emf"')),
    ((), {"stream": None}, ("call_001_GetMetafileHeader", "null")),
])
def test_the_static_header_query_chooses_stream_before_file_name(args, kwargs, expected):
    fresh_log()
    assert im.Metafile.get_metafile_header(*args, **kwargs) is None
    assert member_calls(im.Metafile, "GetMetafileHeader", instance=False) == [expected]


@pytest.mark.parametrize("args, kwargs, entries", [
    ((), {}, ["get_metafile_header() missing required argument 'stream' (pos 1)",
              "get_metafile_header() missing required argument 'file_name' (pos 1)"]),
    ((), {"filename": "a.emf"}, None),
    ((b"x",), {}, None),
    ((io.StringIO("x"),), {}, None),
])
def test_the_static_header_query_refusals(args, kwargs, entries):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        im.Metafile.get_metafile_header(*args, **kwargs)
    got = texts(excinfo)
    assert len(got) == 2 and (entries is None or got == entries)
    assert managed_calls("::call_") == []


# ---- the metafile ---------------------------------------------------------------------------

def test_a_metafile_is_an_image_of_the_root_module():
    assert im.Metafile.__base__ is canvix.Image and im.Metafile.__module__ == "tovrin.canvix.imaging"
    metafile = im.Metafile("a.emf")
    assert isinstance(metafile, canvix.Image)
    fresh_log()
    # Image's members act on the metafile through Image's host.
    assert metafile.width == 0
    assert calls(canvix.Image, "get_Width") == [handle(metafile)]
    assert metafile.get_type().full_name == "System.Drawing.Imaging.Metafile"
    assert "play_record" not in vars(canvix.Image)


@pytest.mark.parametrize("args, kwargs, expected", [
    (("a.emf",), {}, ("ctor_000_Metafile", '"a.emf"')),
    ((), {"filename": "a.emf"}, ("ctor_000_Metafile", '"a.emf"')),
    # The file-name overload comes first: None is a null file name.
    ((None,), {}, ("ctor_000_Metafile", "None")),
    ((io.BytesIO(b"x"),), {}, ("ctor_001_Metafile", "obj")),
    ((), {"stream": io.BytesIO()}, ("ctor_001_Metafile", "obj")),
])
def test_metafile_constructor_keywords(args, kwargs, expected):
    fresh_log()
    assert type(im.Metafile(*args, **kwargs)) is im.Metafile
    assert member_calls(im.Metafile, "Metafile", instance=False) == [expected]


@pytest.mark.parametrize("args, kwargs", [
    ((), {"file_name": "a.emf"}),     # the constructor's keyword is "filename"
    ((io.StringIO("x"),), {}),
    ((b"a.emf",), {}),
])
def test_metafile_constructor_refusals(args, kwargs):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        im.Metafile(*args, **kwargs)
    assert len(texts(excinfo)) == 2
    assert managed_calls("::ctor_") == []


@pytest.mark.parametrize("args, kwargs, logged", [
    ((1, 2, 3, b"abc"), {}, "1, 2, 3, bytes[3]"),
    ((1, 2, 0, None), {}, "1, 2, 0, None"),
    ((1, 2, -5, b""), {}, "1, 2, -5, bytes[0]"),
    ((1, 2, 2, memoryview(b"abcd")), {}, "1, 2, 2, bytes[4]"),
    ((), {"record_type": im.EmfPlusRecordType.EMF_HEADER, "flags": 1.9, "data_size": 2, "data": bytearray(b"ab")},
     "%d, 1, 2, bytes[2]" % im.EmfPlusRecordType.EMF_HEADER),
])
def test_play_record_passes_its_four_values(args, kwargs, logged):
    metafile = im.Metafile("a.emf")
    fresh_log()
    assert metafile.play_record(*args, **kwargs) is None
    assert args_after_handle(im.Metafile, "call_000_PlayRecord") == [logged]


@pytest.mark.parametrize("args, exception, text", [
    # A size beyond the bytes given is refused before the managed side could read past them.
    ((1, 2, 4, b"abc"), ValueError, "data_size is larger than data"),
    ((1, 2, 1, None), ValueError, "data_size is larger than data"),
    ((1, 2, 1, b""), ValueError, "data_size is larger than data"),
    ((True, 2, 0, None), TypeError, "can't build 'Int32' from 'bool'"),
    ((1, 2, 0, "ab"), TypeError, "can't build byte[] from 'str'"),
    ((1, 2, 2, memoryview(b"abcd")[::2]), BufferError, "can't get internal buffer"),
])
def test_play_record_refusals_reach_nothing(args, exception, text):
    metafile = im.Metafile("a.emf")
    before = standin.live_handles()
    fresh_log()
    with pytest.raises(exception) as excinfo:
        metafile.play_record(*args)
    assert str(excinfo.value) == text
    assert managed_calls("::call_") == []
    del excinfo
    assert standin.live_handles() == before


def test_play_record_releases_a_bytearray_it_refused():
    metafile = im.Metafile("a.emf")
    data = bytearray(b"ab")
    with pytest.raises(ValueError):
        metafile.play_record(1, 2, 3, data)
    data.extend(b"cd")  # no buffer view is left behind
    metafile.play_record(1, 2, 4, data)
    assert data == bytearray(b"abcd")


@pytest.mark.parametrize("make", [
    lambda: im.Metafile("a.emf"), lambda: im.EncoderParameters(), lambda: im.ImageAttributes(),
    lambda: im.EncoderParameter(None, 5)], ids=["Metafile", "EncoderParameters", "ImageAttributes",
                                                  "EncoderParameter"])
def test_disposables_dispose_on_leaving_a_block_without_swallowing(make):
    obj = make()
    fresh_log()
    with pytest.raises(KeyError):
        with obj as bound:
            assert bound is obj
            raise KeyError("inside")
    (disposed,) = managed_calls("::Dispose(")
    assert disposed.endswith("::Dispose(%s)" % handle(obj))


def test_a_metafile_fails_with_the_image_it_derives_from(isolated):
    lines = failures_with_member_hidden(
        isolated, canvix.Image, "set_Tag",
        '(lambda: c.imaging.Metafile("a.emf"), lambda: c.imaging.Metafile.get_metafile_header("a.emf"), '
        'c.Image._type_of)', "c.imaging.MetaHeader()")
    assert len(lines) == 4
    for line in lines[:2]:
        assert line.startswith("one or more refereced type is not initialized | cause: ") and "set_Tag" in line
    assert "set_Tag" in lines[2] and not lines[2].startswith("one or more")
    assert lines[3] == "MetaHeader"


# ---- metafile headers: the sixteen-bit fields and the kind property -------------------------

@pytest.mark.parametrize("cls, name", [(im.MetaHeader, "type"), (im.MetaHeader, "header_size"),
                                       (im.WmfPlaceableFileHeader, "hmf"), (im.WmfPlaceableFileHeader, "checksum"),
                                       (im.PropertyItem, "type")])
def test_sixteen_bit_fields(cls, name):
    obj = cls() if cls is not im.PropertyItem else wrap(cls)
    for value, stored in [(32767, 32767), (-32768, -32768), (-1, -1), (1.9, 1), (-1.9, -1), (decimal.Decimal(7), 7)]:
        setattr(obj, name, value)
        assert getattr(obj, name) == stored
    setattr(obj, name, 5)
    for value, exception, text in [(32768, OverflowError, "value too big to convert to 'Int16'"),
                                   (40000, OverflowError, "value too big to convert to 'Int16'"),
                                   (-32769, OverflowError, "value too small to convert to 'Int16'"),
                                   (True, TypeError, "can't build 'Int16' from 'bool'")]:
        with pytest.raises(exception) as excinfo:
            setattr(obj, name, value)
        assert str(excinfo.value) == text
    assert getattr(obj, name) == 5


@pytest.mark.parametrize("cls", [im.MetafileHeader, im.MetaHeader, im.PropertyItem, im.EncoderParameter])
def test_a_type_property_stands_beside_get_type(cls):
    obj = wrap(cls)
    fresh_log()
    assert obj.type == 0 and type(obj.type) is int
    managed = obj.get_type()
    assert isinstance(managed, mirrox.Type) and managed.full_name == "System.Drawing.Imaging." + cls.__name__
    assert len(calls(cls, "get_Type")) == 2


def test_header_kind_tests_take_no_arguments_and_its_properties_are_read_only():
    header = wrap(im.MetafileHeader)
    with pytest.raises(TypeError, match=r"^MetafileHeader.is_emf\(\) takes no arguments \(1 given\)$"):
        header.is_emf(1)
    with pytest.raises(AttributeError):
        header.type = 1
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        im.MetafileHeader()
    assert header.bounds is not header.bounds and type(header.bounds) is canvix.Rectangle


# ---- identifiers --------------------------------------------------------------------------

@pytest.mark.parametrize("cls", [im.ImageFormat, im.FrameDimension, im.Encoder])
def test_identifier_constructors_take_only_a_uuid(cls):
    fresh_log()
    cls(uuid.UUID(int=1))
    cls(guid=uuid.UUID(int=2))
    for value, name in [(None, "NoneType"), (str(uuid.UUID(int=1)), "str"), (uuid.UUID(int=1).bytes_le, "bytes")]:
        with pytest.raises(TypeError) as excinfo:
            cls(value)
        assert str(excinfo.value) == "can't build Guid from '%s'" % name
    with pytest.raises(TypeError, match="missing required argument 'guid'"):
        cls()
    assert len(managed_calls("::ctor_")) == 2


def test_identifiers_compare_through_the_managed_side_and_not_with_other_values():
    png = im.ImageFormat.png
    fresh_log()
    assert (png == uuid.UUID(int=0)) is False and (png != "png") is True
    assert (png == canvix.Point()) is False
    assert managed_calls() == []
    assert (png == None) is False  # noqa: E711  (None goes to the managed equality as a null object)
    assert len(managed_calls("::IsEqualsOfObj(")) == 1


# ---- encoder parameters ----------------------------------------------------------------------

ENCODER_PARAMETER_CASES = [
    # One value: the byte overload takes what it can, then 16 and 64 bits.
    ("byte", (75,), {}, 0, "75"),
    ("enumeration member", (im.EncoderValue.COMPRESSION_LZW,), {}, 0, str(int(im.EncoderValue.COMPRESSION_LZW))),
    ("float", (75.9,), {}, 0, "75"),
    ("300", (300,), {}, 2, "300"),
    ("negative", (-5,), {}, 2, "-5"),
    ("decimal", (decimal.Decimal(300),), {}, 2, "300"),
    ("100000", (100000,), {}, 3, "100000"),
    ("2 ** 40", (2 ** 40,), {}, 3, "1099511627776"),
    ("str", ("s",), {}, 7, '"s"'),
    ("None", (None,), {}, 7, "None"),
    ("bytes", (b"ab",), {}, 8, "bytes[2]"),
    ("memoryview", (memoryview(b"abc"),), {}, 8, "bytes[3]"),
    ("list", ([1, 2, 3],), {}, 10, "obj"),
    ("tuple", ((1, 2),), {}, 10, "seq"),
    # Two values.
    ("byte and bool", (7, True), {}, 1, "7, true"),
    ("None and bool", (None, True), {}, 9, "None, true"),
    ("two ints", (2, 3), {}, 4, "2, 3"),
    ("two ints as a range", (), {"rangebegin": 2, "rangeend": 3}, 5, "2, 3"),
    ("a 64-bit pair", (2 ** 40, 3), {}, 5, "1099511627776, 3"),
    ("two lists", ([1], [2]), {}, 12, "obj, obj"),
    ("two lists as a range", (), {"rangebegin": [1], "rangeend": (2,)}, 13, "obj, seq"),
    # Four values: the keywords of the number overload are spelt "demoninator".
    ("four ints", (1, 2, 3, 4), {}, 6, "1, 2, 3, 4"),
    ("four ints by keyword", (), {"numerator1": 1, "demoninator1": 2, "numerator2": 3, "demoninator2": 4}, 6,
     "1, 2, 3, 4"),
    ("four lists", ([1], [2], [3], [4]), {}, 14, "obj, obj, obj, obj"),
    ("four lists by keyword", (), {"numerator1": [1], "denominator1": [2], "numerator2": [3], "denominator2": [4]},
     14, "obj, obj, obj, obj"),
    # Three values reach only the last overload, as plain integers.
    ("three ints", (2, 4, 1234567), {}, 15, "2, 4, 1234567"),
    ("three ints by keyword", (), {"number_of_values": 2, "type": 4.9, "value": -7}, 15, "2, 4, -7"),
]


@pytest.mark.parametrize("args, kwargs, overload, logged", [c[1:] for c in ENCODER_PARAMETER_CASES],
                         ids=[c[0] for c in ENCODER_PARAMETER_CASES])
def test_encoder_parameter_overload_order(args, kwargs, overload, logged):
    encoder = im.Encoder.QUALITY
    fresh_log()
    assert type(im.EncoderParameter(encoder, *args, **kwargs)) is im.EncoderParameter
    assert member_calls(im.EncoderParameter, "EncoderParameter", instance=False) == [
        ("ctor_%03d_EncoderParameter" % overload, "%s, %s" % (handle(encoder), logged))]


def test_a_null_encoder_reaches_the_byte_overload():
    fresh_log()
    im.EncoderParameter(None, value=5)
    assert member_calls(im.EncoderParameter, "EncoderParameter", instance=False) == [
        ("ctor_000_EncoderParameter", "null, 5")]


@pytest.mark.parametrize("encoder, args, kwargs, fifteenth", [
    ("QUALITY", (True,), {}, "can't build Array value from 'bool'"),
    ("QUALITY", (300, True), {}, "can't build Array value from 'int'"),
    ("QUALITY", (2 ** 70,), {}, None),
    # Only the array overload has these keyword names, and it needs sequences.
    ("QUALITY", (), {"numerator1": 1, "denominator1": 2, "numerator2": 3, "denominator2": 4},
     "can't build Array value from 'int'"),
    (5, (1,), {}, "can't build Encoder value from 'int'"),
])
def test_encoder_parameter_arguments_that_fit_no_overload(encoder, args, kwargs, fifteenth):
    encoder = getattr(im.Encoder, encoder) if isinstance(encoder, str) else encoder
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        im.EncoderParameter(encoder, *args, **kwargs)
    entries = texts(excinfo)
    assert len(entries) == 16 and all(isinstance(e, str) for e in entries)
    if fifteenth is not None:
        assert entries[14] == fifteenth
    assert managed_calls("::ctor_") == []


def test_an_unreadable_list_item_fails_the_chosen_array_overload():
    encoder = im.Encoder.QUALITY
    fresh_log()
    # The list reaches the 16-bit array overload; 70000 fails while it is read, and the
    # 64-bit array overload is not tried.
    with pytest.raises(OverflowError, match="^value too big to convert to 'Int16'$"):
        im.EncoderParameter(encoder, [1, 2, 70000])
    assert [name for name, _ in member_calls(im.EncoderParameter, "EncoderParameter", instance=False)] == [
        "ctor_010_EncoderParameter"]


def test_encoder_parameters_constructors_and_items():
    fresh_log()
    im.EncoderParameters()
    im.EncoderParameters(2)
    im.EncoderParameters(count=2.9)
    assert member_calls(im.EncoderParameters, "EncoderParameters", instance=False) == [
        ("ctor_001_EncoderParameters", ""), ("ctor_000_EncoderParameters", "2"), ("ctor_000_EncoderParameters", "2")]
    for args in (("x",), (True,), (1, 2)):
        with pytest.raises(TypeError) as excinfo:
            im.EncoderParameters(*args)
        assert len(texts(excinfo)) == 2
    parameters = im.EncoderParameters()
    parameters.param = [im.EncoderParameter(None, 5), None]
    items = parameters.param
    assert type(items) is canvix._wrpgen._generic._ArrayWrapper_91E140D8 and len(items) == 2
    assert type(items[0]) is im.EncoderParameter and items[1] is None
    with pytest.raises(TypeError, match="^can't build EncoderParameter value from 'int'$"):
        parameters.param = [5]


# ---- the colour matrix --------------------------------------------------------------------------

def test_the_colour_matrix_is_a_grid_of_independent_properties():
    matrix = im.ColorMatrix()
    fresh_log()
    for index, name in enumerate(MATRIX):
        setattr(matrix, name, index + 0.1)
    # Every element keeps its own value, narrowed to single precision.
    assert [getattr(matrix, name) for name in MATRIX] == [single(index + 0.1) for index in range(25)]
    assert [line.split("::", 1)[1].split("(")[0] for line in managed_calls("::set_Matrix")] == [
        "set_Matrix%s" % name[-2:] for name in MATRIX]
    matrix.matrix34 = 2
    assert matrix.matrix34 == 2.0 and type(matrix.matrix34) is float and matrix.matrix33 == single(18.1)
    with pytest.raises(TypeError, match="^can't build 'Single' from 'bool'$"):
        matrix.matrix34 = True
    assert matrix.matrix34 == 2.0
    for key in (0, (0, 1)):
        with pytest.raises(TypeError, match="is not subscriptable"):
            matrix[key]


ROWS = [[float(r * 5 + c) for c in range(5)] for r in range(5)]


@pytest.mark.parametrize("args, kwargs, expected", [
    ((), {}, ("ctor_000_ColorMatrix", "")),
    ((ROWS,), {}, ("ctor_001_ColorMatrix", "obj")),
    ((), {"new_color_matrix": ROWS}, ("ctor_001_ColorMatrix", "obj")),
    ((tuple(tuple(row) for row in ROWS),), {}, ("ctor_001_ColorMatrix", "seq")),
    (([tuple(row) for row in ROWS[:4]] + [range(5)],), {}, ("ctor_001_ColorMatrix", "obj")),
    (([[1, 2, 3, 4, 5]] * 5,), {}, ("ctor_001_ColorMatrix", "obj")),
    ((None,), {}, ("ctor_001_ColorMatrix", "null")),
])
def test_colour_matrix_constructors(args, kwargs, expected):
    fresh_log()
    assert type(im.ColorMatrix(*args, **kwargs)) is im.ColorMatrix
    assert member_calls(im.ColorMatrix, "ColorMatrix", instance=False) == [expected]


@pytest.mark.parametrize("rows, exception, text", [
    # The managed constructor reads the rows through the array-of-arrays item readers, and the
    # numbers of each row through the float converter.
    ([5] + ROWS[1:], TypeError, "can't build Array value from 'int'"),
    (ROWS[:4] + [object()], TypeError, "can't build Array value from 'object'"),
    ([[1, 2, "x", 4, 5]] + ROWS[1:], TypeError, "can't build 'Single' from 'str'"),
    ([[True] * 5] + ROWS[1:], TypeError, "can't build 'Single' from 'bool'"),
    ([[decimal.Decimal(1)] * 5] + ROWS[1:], TypeError, "can't build 'Single' from 'decimal.Decimal'"),
    ([[2 ** 70] * 5] + ROWS[1:], OverflowError, None),
])
def test_a_row_or_number_that_does_not_convert_fails_the_constructor(rows, exception, text):
    before = standin.live_handles()
    fresh_log()
    with pytest.raises(exception) as excinfo:
        im.ColorMatrix(rows)
    if text is not None:
        assert str(excinfo.value) == text
    # The array constructor was chosen and called; no object was made.
    assert [name for name, _ in member_calls(im.ColorMatrix, "ColorMatrix", instance=False)] == ["ctor_001_ColorMatrix"]
    del excinfo
    assert standin.live_handles() == before


@pytest.mark.parametrize("args, second", [
    (({},), "can't build Array value from 'dict'"),
    ((5,), "can't build Array value from 'int'"),
    ((ROWS, 1), "ColorMatrix() takes at most 1 argument (2 given)"),
])
def test_colour_matrix_arguments_that_fit_neither_constructor(args, second):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        im.ColorMatrix(*args)
    entries = texts(excinfo)
    assert len(entries) == 2 and entries[1] == second
    assert managed_calls("::ctor_") == []


# ---- image attributes: keywords that differ between overloads ---------------------------------

@pytest.mark.parametrize("method, args, kwargs, expected", [
    ("set_color_matrix", (), {}, ("call_000_SetColorMatrix", "{m}")),
    ("set_color_matrix", (), {"flags": 1}, ("call_001_SetColorMatrix", "{m}, 1")),
    ("set_color_matrix", (1.9,), {}, ("call_001_SetColorMatrix", "{m}, 1")),
    ("set_color_matrix", (), {"mode": 1, "type": 2}, ("call_002_SetColorMatrix", "{m}, 1, 2")),
    ("set_color_matrices", (None,), {}, ("call_000_SetColorMatrices", "{m}, null")),
    ("set_color_matrices", (None,), {"flags": 2}, ("call_001_SetColorMatrices", "{m}, null, 2")),
    ("set_color_matrices", (), {"gray_matrix": None, "mode": 2, "type": 3},
     ("call_002_SetColorMatrices", "{m}, null, 2, 3")),
])
def test_the_matrix_flag_is_flags_without_a_type_and_mode_with_one(method, args, kwargs, expected):
    attributes, matrix = im.ImageAttributes(), im.ColorMatrix()
    fresh_log()
    assert getattr(attributes, method)(matrix, *args, **kwargs) is None
    delegate, logged = expected
    assert member_calls(im.ImageAttributes, delegate.split("_", 2)[-1]) == [(delegate, logged.format(m=handle(matrix)))]


@pytest.mark.parametrize("call, count", [
    (lambda a, m: a.set_color_matrix(m, mode=1), 3),
    (lambda a, m: a.set_color_matrix(m, flags=1, type=2), 3),
    (lambda a, m: a.set_color_matrix(m, True), 3),
    (lambda a, m: a.set_color_matrix(5), 3),
    (lambda a, m: a.set_color_matrices(m, None, flags=1, type=2), 3),
    (lambda a, m: a.set_color_matrices(m, None, mode=1), 3),
    (lambda a, m: a.set_wrap_mode(1, canvix.Color(), 1), 3),
    (lambda a, m: a.set_wrap_mode(1, None), 3),
    (lambda a, m: a.clear_threshold(None), 2),
    (lambda a, m: a.set_threshold(True), 2),
])
def test_image_attribute_calls_that_fit_no_overload(call, count):
    attributes, matrix = im.ImageAttributes(), im.ColorMatrix()
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        call(attributes, matrix)
    assert len(texts(excinfo)) == count
    assert managed_calls("::call_") == []


def test_remap_tables_take_lists_of_colour_maps():
    attributes = im.ImageAttributes()
    entry = im.ColorMap()
    fresh_log()
    attributes.set_remap_table([])
    attributes.set_remap_table((entry, None), im.ColorAdjustType.BITMAP)
    attributes.set_brush_remap_table([entry])
    attributes.set_wrap_mode(1, canvix.Color(), True)
    assert member_calls(im.ImageAttributes, "SetRemapTable") == [
        ("call_000_SetRemapTable", "obj"), ("call_001_SetRemapTable", "seq, %d" % im.ColorAdjustType.BITMAP)]
    assert args_after_handle(im.ImageAttributes, "call_002_SetWrapMode") == ["1, ptr, true"]
    with pytest.raises(TypeError) as excinfo:
        attributes.set_remap_table(entry)
    assert texts(excinfo)[0] == "can't build Array value from 'tovrin.canvix.imaging.ColorMap'"
    # An item that is no colour map fails while the managed side reads it.
    with pytest.raises(TypeError, match="^can't build ColorMap value from 'int'$"):
        attributes.set_remap_table([entry, 5])
    assert len(calls(im.ImageAttributes, "call_000_SetRemapTable")) == 2


@pytest.mark.parametrize("cls", [im.ImageAttributes, im.ColorMap, im.BitmapData, im.MetaHeader])
def test_single_constructors_raise_the_parsers_error(cls):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        cls(1)
    assert str(excinfo.value) == "%s() takes at most 0 arguments (1 given)" % cls.__name__
    assert managed_calls("::ctor_") == []


def test_colour_map_colours_are_new_values_on_every_read():
    entry = im.ColorMap()
    entry.old_color = canvix.Color.from_argb(1, 2, 3, 4)
    first, second = entry.old_color, entry.old_color
    assert first == second == canvix.Color.from_argb(1, 2, 3, 4) and first is not second
    with pytest.raises(TypeError, match="^argument should be Color, not 'NoneType'$"):
        entry.new_color = None


# ---- bitmap data and colour palette ----------------------------------------------------------

@pytest.mark.parametrize("mode", ["READ_ONLY", "WRITE_ONLY", "READ_WRITE"])
def test_locking_bits_describes_the_rectangle_and_format(mode):
    bitmap = canvix.Bitmap(8, 8)
    fresh_log()
    data = bitmap.lock_bits(canvix.Rectangle(1, 2, 3, 4), getattr(im.ImageLockMode, mode),
                            im.PixelFormat.FORMAT_24BPP_RGB)
    assert type(data) is im.BitmapData
    assert (data.width, data.height, data.pixel_format) == (3, 4, im.PixelFormat.FORMAT_24BPP_RGB)
    assert type(data.pixel_format) is int
    bitmap.unlock_bits(data)
    assert args_after_handle(canvix.Bitmap, "call_000_UnlockBits") == [handle(data)]


def test_locking_into_given_bitmap_data_describes_that_object():
    bitmap, given = canvix.Bitmap(8, 8), im.BitmapData()
    data = bitmap.lock_bits(canvix.Rectangle(0, 0, 5, 6), im.ImageLockMode.READ_ONLY, im.PixelFormat.FORMAT_32BPP_ARGB,
                            bitmap_data=given)
    assert data is not given and data == given
    assert (given.width, given.height, given.pixel_format) == (5, 6, im.PixelFormat.FORMAT_32BPP_ARGB)


@pytest.mark.parametrize("extra", [(), (None,)], ids=["new data", "given data"])
def test_a_lock_into_a_callers_buffer_is_refused_by_the_managed_side(extra):
    bitmap = canvix.Bitmap(8, 8)
    if extra:
        extra = (im.BitmapData(),)
    before = standin.live_handles()
    with pytest.raises(RuntimeError) as excinfo:
        bitmap.lock_bits(canvix.Rectangle(0, 0, 1, 1), im.ImageLockMode.USER_INPUT_BUFFER,
                         im.PixelFormat.FORMAT_24BPP_RGB, *extra)
    assert str(excinfo.value).startswith("Proxy error(System.NotSupportedException): ")
    del excinfo
    assert standin.live_handles() == before


def test_unlock_bits_takes_only_bitmap_data():
    bitmap, palette = canvix.Bitmap(1, 1), wrap(im.ColorPalette)
    fresh_log()
    with pytest.raises(TypeError, match="^can't build BitmapData value from 'tovrin.canvix.imaging.ColorPalette'$"):
        bitmap.unlock_bits(palette)
    assert len(calls(im.BitmapData, "btp_IsAssignable")) == 1
    fresh_log()
    with pytest.raises(TypeError, match="^can't build BitmapData value from 'tovrin.canvix.Color'$"):
        bitmap.unlock_bits(canvix.Color())
    assert managed_calls() == []
    bitmap.unlock_bits(None)
    assert args_after_handle(canvix.Bitmap, "call_000_UnlockBits") == ["null"]


def test_bitmap_data_and_palette_values():
    data = im.BitmapData()
    fresh_log()
    data.width = 2.9
    data.pixel_format = im.PixelFormat.FORMAT_24BPP_RGB
    assert data.width == 2 and data.width == 2
    assert type(data.pixel_format) is int and data.pixel_format == im.PixelFormat.FORMAT_24BPP_RGB
    assert len(calls(im.BitmapData, "get_Width")) == 2
    with pytest.raises(TypeError, match="^can't build 'Int32' from 'bool'$"):
        data.width = True
    palette = wrap(im.ColorPalette)
    assert palette.flags == 0 and palette.entries is None
    with pytest.raises(AttributeError):
        palette.flags = 1
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        im.ColorPalette()
