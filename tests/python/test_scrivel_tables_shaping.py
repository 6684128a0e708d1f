"""tovrin.scrivel's tables, text shaping and PDF import classes: what their
members do beyond the shapes the conformance test covers. Drawing colours
handed to a table by record, the typed indexers and own arrays of the table
collections, the static field and static methods of PreferredWidth, the mixed
get_string of Cluster, 16-bit and single-precision values, the overload groups
get_text_shaper and PdfDocument.save, the disposable classes in `with` blocks,
nullable values of the fixed-format options and the line decorations, lent
buffers, and the hosts that cannot bind."""

import io
import textwrap

import pytest

import interop_probe
import standin
import tovrin.canvix as canvix
import tovrin.scrivel as scrivel
from scrivel_members import (ASSEMBLY, api_model, args_after_handle, calls, collection, colour, fresh_log, handle,
                             host, managed_calls, single, texts, wrap)

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

OBJECT_HOST = "Tovrin.WrpGen.Interop.ObjectHost"
FONT_FEATURES = "Tovrin.WrpGen.Generic.SiApiArray_20477953"


def _model_extras():
    """The setters of the fixed-format options by property, and the host of the
    text languages: the model is not kept (each test's leak check collects the
    whole heap)."""
    model = api_model()
    options = model.find("pdf2word.fixedformats.PdfFixedOptions")
    setters = {p.py_name: p.setter for p in options.properties}
    language = model.wrapper_type_name(model.find_enum("pdf2word.ocr.TextLanguage"))
    return setters, language


OPTION_SETTERS, TEXT_LANGUAGE_HOST = _model_extras()

tables = scrivel.tables
shaping = scrivel.shaping
pdf2word = scrivel.pdf2word
fixedformats = pdf2word.fixedformats
dsr = pdf2word.dsr
ocr = pdf2word.ocr
decryption = getattr(pdf2word, "import").decryption


# ---- Table: colours by record ------------------------------------------------------------

def test_colours_follow_the_converted_numbers_as_records():
    table = tables.Table(None)
    fresh_log()
    table.set_borders(1.9, 2, colour())
    table.set_border(1, 2, 3.5, colour(5), True)
    table.set_shading(background_color=colour(9), texture=3, foreground_color=colour(1))
    assert args_after_handle("tables.Table", "call_000_SetBorders") == ["1, 2, ptr"]
    assert args_after_handle("tables.Table", "call_000_SetBorder") == ["1, 2, 3.5, ptr, true"]
    # Two colours, two records.
    assert args_after_handle("tables.Table", "call_000_SetShading") == ["3, ptr, ptr"]


@pytest.mark.parametrize("call, delegate, refused", [
    (lambda t: t.set_borders(1, 2.0, None), "call_000_SetBorders", "NoneType"),
    (lambda t: t.set_border(1, 1, 2.0, canvix.Point(1, 2), True), "call_000_SetBorder", "tovrin.canvix.Point"),
    (lambda t: t.set_shading(1, colour(), (1, 2, 3, 4)), "call_000_SetShading", "tuple"),   # after a good colour
])
def test_a_colour_argument_takes_only_a_drawing_colour(call, delegate, refused):
    table = tables.Table(None)
    fresh_log()
    with pytest.raises(TypeError, match=r"^argument should be Color, not '%s'$" % refused):
        call(table)
    assert calls("tables.Table", delegate) == []


# ---- rows, cells and the table collections ----------------------------------------------------

COLLECTIONS = [
    (tables.RowCollection, "tables.RowCollection", "tables.Row", tables.Row),
    (tables.CellCollection, "tables.CellCollection", "tables.Cell", tables.Cell),
    (tables.TableCollection, "tables.TableCollection", "tables.Table", tables.Table),
]
COLLECTION_IDS = [c[1] for c in COLLECTIONS]


@pytest.mark.parametrize("cls, name, element, element_cls", COLLECTIONS, ids=COLLECTION_IDS)
def test_table_collections_index_as_their_element_and_iterate_as_nodes(cls, name, element, element_cls):
    items = collection(cls, element, 2)
    assert type(items[0]) is element_cls and type(items[1]) is element_cls
    assert [type(node) for node in items] == [scrivel.Node, scrivel.Node]
    assert items.count == 2
    with pytest.raises(TypeError):
        len(items)
    fresh_log()
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[2]
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[-1]
    # A negative index reaches the managed side unchanged.
    assert [args.split(", ")[1] for args in calls(name, "btp_SqGetItem")] == ["2", "-1"]
    with pytest.raises(TypeError):
        items[0] = items[1]
    with pytest.raises(TypeError):
        del items[0]
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()


@pytest.mark.parametrize("cls, name, element, element_cls", COLLECTIONS, ids=COLLECTION_IDS)
def test_to_array_is_the_collections_own(cls, name, element, element_cls):
    items = collection(cls, element, 2)
    fresh_log()
    assert items.to_array() is None          # a null array
    assert calls(name, "call_000_ToArray") == [handle(items)]
    assert calls("NodeCollection", "call_000_ToArray") == []
    # The inherited member stays reachable through the base class.
    scrivel.NodeCollection.to_array(items)
    assert calls("NodeCollection", "call_000_ToArray") == [handle(items)]
    with pytest.raises(TypeError):
        items.to_array(0)


def test_only_a_row_has_its_own_get_text():
    document = scrivel.Document()
    row, cell = tables.Row(document), tables.Cell(document)
    fresh_log()
    row.get_text()
    assert type(cell.get_text()) is str
    assert calls("tables.Row", "call_000_GetText") == [handle(row)]
    # The cell's text comes from the member it inherits.
    assert calls("CompositeNode", "call_000_GetText") == [handle(cell)]
    assert "get_text" in vars(tables.Row) and "get_text" not in vars(tables.Cell)
    with pytest.raises(TypeError):
        row.get_text(1)


# ---- table formatting -----------------------------------------------------------------------

def test_auto_is_read_anew_on_every_access():
    width = tables.PreferredWidth
    fresh_log()
    first, second = width.AUTO, width.AUTO
    assert type(first) is width and type(second) is width and first is not second
    # Read through an object, the field still calls the static getter.
    assert type(first.AUTO) is width
    assert calls("tables.PreferredWidth", "getsa_Auto") == ["", "", ""]


def test_auto_cannot_be_replaced():
    width = tables.PreferredWidth
    with pytest.raises(TypeError):
        width.AUTO = None
    with pytest.raises(TypeError):
        del width.AUTO
    with pytest.raises(AttributeError):
        width.AUTO.AUTO = None
    assert not hasattr(width, "set_AUTO")
    with pytest.raises(TypeError, match=r"^descriptor 'AUTO' needs a type, not 'int', as arg 2$"):
        vars(width)["AUTO"].__get__(None, 5)


def test_the_static_methods_need_no_object():
    width = tables.PreferredWidth
    fresh_log()
    width.from_points(3)
    width.from_percent(percent=2.5)
    width.AUTO.from_points(points=1.5)        # through an object as well
    assert calls("tables.PreferredWidth", "call_000_FromPoints") == ["3", "1.5"]
    assert calls("tables.PreferredWidth", "call_000_FromPercent") == ["2.5"]
    with pytest.raises(TypeError):
        width.from_percent()


def test_a_preferred_width_argument_is_a_preferred_width_or_none():
    table = tables.Table(None)
    width = tables.PreferredWidth.AUTO
    fresh_log()
    table.preferred_width = None
    table.preferred_width = width
    assert width.equals(None) is False
    assert args_after_handle("tables.Table", "set_PreferredWidth") == ["null", handle(width)]
    assert args_after_handle("tables.PreferredWidth", "call_000_Equals") == ["null"]
    for refuse in (lambda: setattr(table, "preferred_width", 5), lambda: width.equals(5)):
        with pytest.raises(TypeError, match=r"^can't build PreferredWidth value from 'int'$"):
            refuse()


def test_set_paddings_passes_left_top_right_bottom():
    cell_format = wrap(tables.CellFormat)
    fresh_log()
    cell_format.set_paddings(1.0, 2.0, 3.0, 4.0)
    cell_format.set_paddings(bottom_padding=4, right_padding=3.0, left_padding=1, top_padding=2)
    cell_format.set_paddings(1, bottom_padding=4, top_padding=2, right_padding=3)
    with pytest.raises(TypeError):
        cell_format.set_paddings(1.0, 2.0, 3.0)
    assert args_after_handle("tables.CellFormat", "call_000_SetPaddings") == ["1, 2, 3, 4"] * 3


# ---- Cluster.get_string: static through the class, bound through an object ----------------------

@pytest.mark.parametrize("call, token", [
    (lambda c: shaping.Cluster.get_string([c, c]), "obj"),
    (lambda c: shaping.Cluster.get_string(clusters=(c, c)), "seq"),
    (lambda c: shaping.Cluster.get_string(None), "null"),
], ids=["list", "tuple by keyword", "none"])
def test_get_string_through_the_class_takes_the_clusters(call, token):
    cluster = shaping.Cluster([], [])
    fresh_log()
    call(cluster)
    assert calls("shaping.Cluster", "call_000_GetString") == [token]
    assert calls("shaping.Cluster", "call_001_GetString") == []


def test_get_string_through_an_object_is_bound_to_it():
    cluster = shaping.Cluster([], [])
    fresh_log()
    cluster.get_string()
    assert calls("shaping.Cluster", "call_001_GetString") == [handle(cluster)]
    with pytest.raises(TypeError, match=r"^get_string\(\) takes no arguments \(1 given\)$"):
        cluster.get_string([cluster])
    with pytest.raises(TypeError, match=r"^can't build Array value from 'int'$"):
        shaping.Cluster.get_string(5)
    with pytest.raises(TypeError, match="clusters"):
        shaping.Cluster.get_string()
    with pytest.raises(TypeError, match=r"^descriptor 'get_string' for 'tovrin.scrivel.shaping.Cluster' objects "
                                        r"doesn't apply to a 'int' object$"):
        vars(shaping.Cluster)["get_string"].__get__(5, int)
    assert calls("shaping.Cluster", "call_000_GetString") == []
    assert len(calls("shaping.Cluster", "call_001_GetString")) == 1


# ---- 16-bit and single-precision values ------------------------------------------------------

def test_glyph_offsets_are_16_bit():
    fresh_log()
    shaping.Glyph(1, 32767, -32768, 0)
    for args, error in [((1, 32768, 0, 0), OverflowError), ((1, 0, -32769, 0), OverflowError),
                        ((1, 0, 0, 2 ** 70), OverflowError), ((1, 0, 0, True), TypeError),
                        ((2 ** 31, 0, 0, 0), OverflowError)]:       # the glyph index is 32-bit
        with pytest.raises(error):
            shaping.Glyph(*args)
    assert calls("shaping.Glyph", "ctor_000_Glyph") == ["1, 32767, -32768, 0"]


def test_advance_out_of_range_is_refused_and_kept():
    glyph = shaping.Glyph(1, 2, 3, 4)
    glyph.advance = -32768
    for value in (40000, -32769):
        with pytest.raises(OverflowError, match="'Int16'"):
            glyph.advance = value
    assert glyph.advance == -32768
    glyph.advance = 32767.9
    assert glyph.advance == 32767


def test_16_bit_results_keep_their_sign():
    glyph = shaping.Glyph(1, 2, 3, 4)
    for getter in ("get_Advance", "get_AdvanceOffset", "get_AscenderOffset"):
        standin.script_result(ASSEMBLY, host("shaping.Glyph"), getter, -2)
    assert (glyph.advance, glyph.advance_offset, glyph.ascender_offset) == (-2, -2, -2)


@pytest.mark.parametrize("make, name", [
    (lambda: shaping.Glyph(1, 2, 3, 4), "shaping.Glyph"),
    (lambda: shaping.Cluster([], []), "shaping.Cluster"),
], ids=["Glyph", "Cluster"])
def test_get_width_crosses_in_single_precision(make, name):
    obj = make()
    fresh_log()
    obj.get_width(3, 1.1)
    obj.get_width(em=2, font_size=1e-50)
    sent = [args.split(", ") for args in args_after_handle(name, "call_000_GetWidth")]
    assert sent[0][0] == "3" and float(sent[0][1]) == single(1.1) != 1.1
    assert float(sent[1][1]) == 0.0
    fresh_log()
    for value in (1e39, -1e39):
        with pytest.raises(OverflowError):
            obj.get_width(3, value)
    with pytest.raises(TypeError, match=r"^can't build 'Single' from 'bool'$"):
        obj.get_width(3, True)
    assert calls(name, "call_000_GetWidth") == []
    standin.script_result(ASSEMBLY, host(name), "call_000_GetWidth", 3)
    result = obj.get_width(0, 0)
    assert type(result) is float and result == 3.0


# ---- get_text_shaper: a path, or an identifier and the font's bytes -------------------------------

def factory():
    return wrap(shaping.ITextShaperFactory)


def cache():
    return shaping.BasicTextShaperCache(None)


@pytest.mark.parametrize("make, args, kwargs, delegate, tokens", [
    (factory, ("font.ttf", 1.9), {}, "call_000_GetTextShaper", '"font.ttf", 1, ptr'),
    (cache, ("font.ttf", 0), {}, "call_000_GetTextShaper", '"font.ttf", 0, ptr'),
    (factory, ("id", b"blob", 0), {}, "call_001_GetTextShaper", '"id", bytes[4], 0, ptr'),
    (cache, (), dict(font_id="id", font_blob=bytearray(b"xy"), face_index=2), "call_001_GetTextShaper",
     '"id", bytes[2], 2, ptr'),
    (factory, ("id", None, 0), {}, "call_001_GetTextShaper", '"id", None, 0, ptr'),
], ids=["factory path", "cache path", "factory bytes", "cache bytes by keyword", "null bytes"])
def test_get_text_shaper_takes_the_first_overload_that_parses(make, args, kwargs, delegate, tokens):
    obj = make()
    fresh_log()
    # Both classes reach the factory interface's delegates with their own handle.
    assert obj.get_text_shaper(*args, **kwargs) is None
    assert calls("shaping.ITextShaperFactory", delegate) == ["%s, %s" % (handle(obj), tokens)]
    other = "call_001_GetTextShaper" if delegate.startswith("call_000") else "call_000_GetTextShaper"
    assert calls("shaping.ITextShaperFactory", other) == []


@pytest.mark.parametrize("args, kwargs, second", [
    ((1, 2), {}, "can't build String from 'int'"),
    (("id", 5, 0), {}, "can't build byte[] from 'int'"),
    ((), dict(font_path="x", font_blob=b""), None),
])
def test_get_text_shaper_that_fits_no_overload_lists_both_failures(args, kwargs, second):
    obj = factory()
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        obj.get_text_shaper(*args, **kwargs)
    entries = texts(excinfo)
    assert len(entries) == 2 and all(isinstance(e, str) for e in entries)
    if second is not None:
        assert entries[1] == second
    assert calls("shaping.ITextShaperFactory", "call_000_GetTextShaper") == []
    assert calls("shaping.ITextShaperFactory", "call_001_GetTextShaper") == []


def test_a_managed_failure_of_the_first_overload_ends_the_trial():
    obj = factory()
    standin.script_raise(ASSEMBLY, host("shaping.ITextShaperFactory"), "call_000_GetTextShaper",
                         "System.IO.FileNotFoundException", "no font")
    standin.log()
    with pytest.raises(RuntimeError, match="no font"):
        obj.get_text_shaper("font.ttf", 0)
    assert calls("shaping.ITextShaperFactory", "call_001_GetTextShaper") == []


def test_the_font_bytes_are_let_go_on_every_path():
    obj = factory()
    blob = bytearray(b"font")
    obj.get_text_shaper("id", blob, 0)
    blob.extend(b"1")           # BufferError while a view is still held
    with pytest.raises(TypeError):
        obj.get_text_shaper("id", blob, "x")        # refused after the bytes were taken
    blob.extend(b"2")
    standin.script_raise(ASSEMBLY, host("shaping.ITextShaperFactory"), "call_001_GetTextShaper",
                         "System.ArgumentException", "bad font")
    with pytest.raises(RuntimeError, match="bad font"):
        obj.get_text_shaper("id", blob, 0)
    blob.extend(b"3")
    assert blob == bytearray(b"font123")


# ---- BasicTextShaperCache and the factory converter ----------------------------------------------

def test_a_cache_wraps_none_or_a_factory():
    wrapped = factory()
    fresh_log()
    shaping.BasicTextShaperCache(None)
    shaping.BasicTextShaperCache(factory=wrapped)
    assert calls("shaping.BasicTextShaperCache", "ctor_000_BasicTextShaperCache") == ["null", handle(wrapped)]


@pytest.mark.parametrize("make, name", [(lambda: "x", "str"), (scrivel.Document, "tovrin.scrivel.Document")])
def test_a_cache_refuses_what_is_no_factory(make, name):
    value = make()
    fresh_log()
    with pytest.raises(TypeError, match=r"^can't build ITextShaperFactory value from '%s'$" % name):
        shaping.BasicTextShaperCache(value)
    assert calls("shaping.BasicTextShaperCache", "ctor_000_BasicTextShaperCache") == []


def test_a_cache_is_a_factory_by_its_interface_mark():
    inner = cache()
    token = handle(inner)
    standin.script_raise(ASSEMBLY, host("shaping.ITextShaperFactory"), "btp_IsAssignable",
                         "System.InvalidOperationException", "not asked")
    standin.log()
    try:
        accepted = type(shaping.BasicTextShaperCache(inner)) is shaping.BasicTextShaperCache
    except RuntimeError:
        accepted = False
    del inner       # released before the failure report keeps this frame
    assert accepted
    assert calls("shaping.BasicTextShaperCache", "ctor_000_BasicTextShaperCache") == [token]


def test_a_factory_reads_back_as_its_run_time_class():
    options = scrivel.layout.LayoutOptions()
    options.text_shaper_factory = cache()
    assert type(options.text_shaper_factory) is shaping.BasicTextShaperCache
    options.text_shaper_factory = factory()
    assert type(options.text_shaper_factory) is shaping.ITextShaperFactory


@pytest.mark.parametrize("cls", [shaping.ITextShaper, shaping.ITextShaperFactory], ids=lambda c: c.__name__)
def test_the_interfaces_cannot_be_made_or_reinterpreted(cls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()
    obj = wrap(cls)
    with pytest.raises(TypeError, match=r"^cannot convert from  'int' to 'tovrin.scrivel.shaping.%s'$" % cls.__name__):
        obj._reinterpret_obj(5)


# ---- shape_text: string and font-feature arrays --------------------------------------------------

def shaper():
    return wrap(shaping.ITextShaper)


def test_shape_text_takes_lists_sequences_or_none():
    obj = shaper()
    fresh_log()
    # A null array comes back as None.
    assert obj.shape_text(["ab", "c"], shaping.Direction.RTL, 0, [shaping.FontFeature.KERNING, 3]) is None
    obj.shape_text("abc", 0.5, 0, ())           # a str is taken as its characters
    obj.shape_text(None, 0, 0, None)
    assert args_after_handle("shaping.ITextShaper", "call_000_ShapeText") == [
        "obj, %d, 0, obj" % shaping.Direction.RTL, "seq, 0, 0, seq", "null, 0, 0, null"]


def font_feature_array():
    return interop_probe.wrap(scrivel._wrpgen._interop._ArrayWrapper, standin.new_sequence(
        "Tovrin.Scrivel.Shaping.FontFeature[]", "Tovrin.Scrivel.Shaping.FontFeature", 2))


def test_a_managed_font_feature_array_is_passed_when_assignable():
    obj, features = shaper(), font_feature_array()
    fresh_log()
    obj.shape_text([], 0, 0, features)
    assert calls(FONT_FEATURES, "btp_IsAssignable") == [handle(features)]
    assert args_after_handle("shaping.ITextShaper", "call_000_ShapeText")[0] == "obj, 0, 0, " + handle(features)


def test_font_features_refused():
    obj, document = shaper(), scrivel.Document()
    fresh_log()
    for value, text in ((5, "int"), (document, "tovrin.scrivel.Document")):   # the managed side says no
        with pytest.raises(TypeError, match=r"^can't build Array value from '%s'$" % text):
            obj.shape_text([], 0, 0, value)
    assert calls("shaping.ITextShaper", "call_000_ShapeText") == []


def test_a_managed_failure_of_the_font_feature_test_is_no_wrong_argument():
    obj, features = shaper(), font_feature_array()
    standin.script_raise(ASSEMBLY, FONT_FEATURES, "btp_IsAssignable", "System.InvalidOperationException", "broken")
    with pytest.raises(RuntimeError, match="broken"):
        obj.shape_text([], 0, 0, features)


# ---- disposable classes in `with` blocks ------------------------------------------------------

def pdf_document():
    return fixedformats.PdfDocument(io.BytesIO(b"%PDF"), None)


DISPOSABLES = {"BasicTextShaperCache": cache, "ITextShaper": shaper, "PdfDocument": pdf_document}


@pytest.mark.parametrize("make", DISPOSABLES.values(), ids=DISPOSABLES.keys())
def test_a_with_block_disposes_and_lets_its_exception_through(make):
    obj = make()
    fresh_log()
    with pytest.raises(KeyError, match="inside"):
        with obj as bound:
            assert bound is obj
            raise KeyError("inside")
    assert calls(OBJECT_HOST, "Dispose") == [handle(obj)]
    # Outside a block: arguments are ignored, nothing is suppressed, the handle is kept.
    assert obj.__exit__(1, 2, 3, 4) is None
    assert calls(OBJECT_HOST, "Dispose") == [handle(obj)] * 2
    with pytest.raises(TypeError):
        obj.__enter__(1)
    assert obj.get_type().full_name.startswith("Tovrin.Scrivel.")


def test_a_failing_disposal_fails_the_exit():
    document = pdf_document()
    standin.script_raise(ASSEMBLY, OBJECT_HOST, "Dispose", "System.ObjectDisposedException", "gone")
    with pytest.raises(RuntimeError, match="gone") as raised:
        with document:
            raise KeyError("inside")
    assert isinstance(raised.value.__context__, KeyError)


# ---- PdfDocument.save and the renderer ------------------------------------------------------------

def test_save_reaches_the_overload_of_its_arguments():
    document = pdf_document()
    fresh_log()
    for args, kwargs in [((0,), {}), ((0, 2), {}), ((0, 1, 3), {}), ((), dict(output_format=1, page_number=2)),
                         ((1,), dict(pages_count=3, start_page=2)), ((1.5, 2.5), {})]:
        assert document.save(*args, **kwargs) is None        # no stream came back
    saves = [args_after_handle("pdf2word.fixedformats.PdfDocument", "call_%03d_Save" % n) for n in range(3)]
    assert saves == [["0, ptr"], ["0, 2, ptr", "1, 2, ptr", "1, 2, ptr"], ["0, 1, 3, ptr", "1, 2, 3, ptr"]]


def test_save_that_fits_no_overload_lists_three_failures():
    document = pdf_document()
    fresh_log()
    for args, kwargs in [((), dict(output_format=0, start_page=1)), (("html",), {}), ((0, 1, 2, 3), {})]:
        with pytest.raises(TypeError) as excinfo:
            document.save(*args, **kwargs)
        assert len(texts(excinfo)) == 3
    assert not managed_calls("_Save(")


def test_a_managed_failure_of_save_is_raised_unchanged():
    document = pdf_document()
    standin.script_raise(ASSEMBLY, host("pdf2word.fixedformats.PdfDocument"), "call_001_Save",
                         "System.ArgumentOutOfRangeException", "no such page")
    with pytest.raises(RuntimeError, match="no such page"):
        document.save(0, 9)


@pytest.mark.parametrize("call, text", [
    (lambda r: fixedformats.PdfDocument(io.BytesIO()), "password"),
    (lambda r: fixedformats.PdfDocument(io.StringIO(), None), r"^can't build Stream from '_io.StringIO'$"),
    (lambda r: r.save_pdf_as_html(io.BytesIO(), 5), r"^can't build PdfFixedOptions value from 'int'$"),
    (lambda r: r.merge_pdf(io.BytesIO(), io.BytesIO(), None), "pdf_options_b"),
], ids=["no password", "text stream", "int options", "three streams and options"])
def test_fixed_format_arguments_refused_before_any_call(call, text):
    renderer = fixedformats.PdfFixedRenderer()
    fresh_log()
    with pytest.raises(TypeError, match=text):
        call(renderer)
    assert not managed_calls("FixedFormats")


def test_save_pdf_as_images_passes_the_stream_and_the_options():
    renderer, options = fixedformats.PdfFixedRenderer(), fixedformats.PdfFixedOptions()
    fresh_log()
    assert renderer.save_pdf_as_images(io.BytesIO(b"%PDF"), None) is None       # no list came back
    assert renderer.save_pdf_as_images(pdf_stream=io.BytesIO(b"%PDF"), pdf_options=options) is None
    assert args_after_handle("pdf2word.fixedformats.PdfFixedRenderer", "call_000_SavePdfAsImages") \
        == ["obj, null, ptr", "obj, %s, ptr" % handle(options)]


# ---- PdfFixedOptions: nullable values ----------------------------------------------------------------

def test_options_pass_a_flag_before_each_nullable_value():
    fresh_log()
    fixedformats.PdfFixedOptions(1, 2, "pw", 255, 3, True, 0, 7)
    fixedformats.PdfFixedOptions(0, None, None, 0, 0, False, None, -1.5)
    assert calls("pdf2word.fixedformats.PdfFixedOptions", "ctor_001_PdfFixedOptions") == [
        '1, 1, 1, 2, "pw", 1, 255, 1, 3, 1, true, 1, 0, 1, 7',
        "1, 0, 0, 0, None, 1, 0, 1, 0, 1, false, 0, 0, 1, -1"]
    assert calls("pdf2word.fixedformats.PdfFixedOptions", "ctor_000_PdfFixedOptions") == []


@pytest.mark.parametrize("args, second", [
    ((1, 2), None),
    ((None, None, None, 300, None, None, None, None), "value too big to convert to 'Byte'"),
    ((None, None, None, None, None, 1, None, None), "can't build bool from 'int'"),
    ((None, None, None, None, True, None, None, None), "can't build 'Int32' from 'bool'"),
], ids=["two values", "jpeg quality 300", "int for bool", "bool for int"])
def test_options_that_fit_neither_constructor_list_two_failures(args, second):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        fixedformats.PdfFixedOptions(*args)
    entries = texts(excinfo)
    assert len(entries) == 2
    if second is not None:
        assert entries[1] == second
    assert not managed_calls("::ctor_00")


@pytest.mark.parametrize("name", ["page_index", "image_width"])
def test_a_nullable_property_tells_zero_from_none(name):
    options = fixedformats.PdfFixedOptions()
    setter = OPTION_SETTERS[name]
    fresh_log()
    assert getattr(options, name) is None
    setattr(options, name, 0)
    assert getattr(options, name) == 0 and type(getattr(options, name)) is int
    setattr(options, name, -7.9)
    assert getattr(options, name) == -7
    setattr(options, name, None)
    assert getattr(options, name) is None
    assert args_after_handle("pdf2word.fixedformats.PdfFixedOptions", setter) == ["1, 0", "1, -7", "0, 0"]
    for value, error in (("1", TypeError), (True, TypeError), (2 ** 31, OverflowError)):
        with pytest.raises(error):
            setattr(options, name, value)
    assert len(calls("pdf2word.fixedformats.PdfFixedOptions", setter)) == 3
    assert getattr(options, name) is None


def test_a_failing_nullable_getter_raises_instead_of_giving_none():
    options = fixedformats.PdfFixedOptions()
    standin.script_raise(ASSEMBLY, host("pdf2word.fixedformats.PdfFixedOptions"), "get_PageIndex",
                         "System.InvalidOperationException", "no index")
    with pytest.raises(RuntimeError, match="no index"):
        options.page_index


def test_jpeg_quality_is_an_unsigned_byte():
    options = fixedformats.PdfFixedOptions()
    for value in (256, -1):
        with pytest.raises(OverflowError):
            options.jpeg_quality = value
    with pytest.raises(TypeError, match=r"^can't build 'Byte' from 'bool'$"):
        options.jpeg_quality = True
    options.jpeg_quality = 255
    assert options.jpeg_quality == 255
    standin.script_result(ASSEMBLY, host("pdf2word.fixedformats.PdfFixedOptions"), "get_JpegQuality", 200)
    assert options.jpeg_quality == 200      # no sign


def test_from_range_takes_two_nullable_pages():
    options = fixedformats.PdfFixedOptions
    fresh_log()
    assert options.from_range(None, 5) is None
    options.from_range(end_page=None, start_page=0)
    options().from_range(2.5, -1)       # through an object as well
    for args in [(1,), (1, "2"), (1, 2, 3)]:
        with pytest.raises(TypeError):
            options.from_range(*args)
    assert calls("pdf2word.fixedformats.PdfFixedOptions", "call_000_FromRange") == [
        "0, 0, 1, 5", "1, 0, 0, 0", "1, 2, 1, -1"]


# ---- classes made only by the managed side -----------------------------------------------------------

def test_classes_without_a_constructor_refuse_to_be_made():
    for cls in (tables.CellFormat, tables.RowFormat, tables.PreferredWidth, dsr.ITextHighlightGetter,
                dsr.TextHighlight, pdf2word.utils.textcorrection.IDuplicateTextDetector):
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()


# ---- highlights and line decorations -------------------------------------------------------------

def test_line_decorations_read_none_without_a_value():
    decorations = dsr.LineDecorations()
    fresh_log()
    assert decorations.STRIKEOUT_BOUNDS is None and decorations.UNDERLINE_BOUNDS is None
    assert len(calls("pdf2word.dsr.LineDecorations", "get_StrikeoutBounds")) == 1
    assert not hasattr(decorations, "strikeout_bounds") and not hasattr(decorations, "underline_bounds")
    with pytest.raises(AttributeError):
        decorations.UNDERLINE_BOUNDS = canvix.RectangleF(1, 2, 3, 4)


def test_a_failing_rectangle_getter_raises_instead_of_giving_none():
    decorations = dsr.LineDecorations()
    standin.script_raise(ASSEMBLY, host("pdf2word.dsr.LineDecorations"), "get_UnderlineBounds",
                         "System.InvalidOperationException", "no line")
    with pytest.raises(RuntimeError, match="no line"):
        decorations.UNDERLINE_BOUNDS


def test_a_highlight_is_asked_for_with_a_float_rectangle():
    getter = wrap(dsr.ITextHighlightGetter)
    fresh_log()
    assert getter.get_element_highlight(canvix.RectangleF(1, 2, 3, 4), False) is None
    assert args_after_handle("pdf2word.dsr.ITextHighlightGetter", "call_000_GetElementHighlight") == ["ptr, false"]
    fresh_log()
    for value, text in ((canvix.Rectangle(1, 2, 3, 4), "tovrin.canvix.Rectangle"), (None, "NoneType")):
        with pytest.raises(TypeError, match=r"^argument should be RectangleF, not '%s'$" % text):
            getter.get_element_highlight(value, True)
    with pytest.raises(TypeError):
        getter.clear(1)
    assert calls("pdf2word.dsr.ITextHighlightGetter", "call_000_GetElementHighlight") == []
    assert calls("pdf2word.dsr.ITextHighlightGetter", "call_000_Clear") == []


# ---- decryption exceptions -------------------------------------------------------------------------

@pytest.mark.parametrize("cls, args, kwargs, number, token", [
    (decryption.DrmProtectedFileException, (), {}, 0, ""),
    (decryption.PasswordProtectedFileException, ("x",), {}, 1, '"x"'),
    (decryption.DrmProtectedFileException, (), {"message": "x"}, 1, '"x"'),
    (decryption.PasswordProtectedFileException, (None,), {}, 1, "None"),
], ids=["none", "message", "message by keyword", "null message"])
def test_exception_wrappers_take_an_optional_message(cls, args, kwargs, number, token):
    fresh_log()
    assert type(cls(*args, **kwargs)) is cls
    name = "pdf2word.import.decryption." + cls.__name__
    assert calls(name, "ctor_%03d_%s" % (number, cls.__name__)) == [token]
    assert calls(name, "ctor_%03d_%s" % (1 - number, cls.__name__)) == []


@pytest.mark.parametrize("cls", [decryption.DrmProtectedFileException, decryption.PasswordProtectedFileException],
                         ids=lambda c: c.__name__)
def test_exception_wrappers_are_no_python_exceptions(cls):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        cls(1)
    entries = texts(excinfo)
    assert len(entries) == 2 and entries[1] == "can't build String from 'int'"
    with pytest.raises(TypeError) as excinfo:
        cls("a", "b")
    assert len(texts(excinfo)) == 2
    assert not managed_calls("::ctor_00")
    assert not issubclass(cls, BaseException)
    with pytest.raises(TypeError, match="exceptions must derive from BaseException"):
        raise cls()


# ---- OCR: image bytes and the reader -------------------------------------------------------------

def test_image_bytes_take_any_contiguous_buffer():
    fresh_log()
    for data in (b"", None, memoryview(b"abcd")[1:3]):
        ocr.ImageData(data, 10, 10, 96)
    for args, error in [((memoryview(b"abcd")[::2], 1, 1, 1), BufferError), ((b"x", 1, 1), TypeError),
                        (("x", 1, 1, 1), TypeError)]:
        with pytest.raises(error):
            ocr.ImageData(*args)
    assert calls("pdf2word.ocr.ImageData", "ctor_000_ImageData") == [
        "bytes[0], 10, 10, 96", "None, 10, 10, 96", "bytes[2], 10, 10, 96"]


def test_the_image_buffer_is_let_go_on_every_path():
    data = bytearray(b"image")
    ocr.ImageData(data, 1, 1, 1)
    data.extend(b"1")           # BufferError while a view is still held
    with pytest.raises(TypeError):
        ocr.ImageData(data, 1, 1, "x")       # refused after the bytes were taken
    data.extend(b"2")
    standin.script_raise(ASSEMBLY, host("pdf2word.ocr.ImageData"), "ctor_000_ImageData",
                         "System.ArgumentException", "bad image")
    with pytest.raises(RuntimeError, match="bad image"):
        ocr.ImageData(data, 1, 1, 1)
    data.extend(b"3")
    assert data == bytearray(b"image123")


def test_the_reader_takes_images_as_a_list_a_sequence_or_none():
    reader, document = ocr.ImageOcrReaderPlugin(), scrivel.Document()
    image = ocr.ImageData(b"img", 1, 1, 1)
    fresh_log()
    reader.read([image], document, ocr.TextLanguage.ENGLISH)
    reader.read((image,), None, 2 ** 62)
    reader.read(images=None, doc=None, text_language=-1)
    for args, error, text in [((5, None, 0), TypeError, r"^can't build Array value from 'int'$"),
                              (([], None, True), TypeError, r"^can't build 'Int64' from 'bool'$"),
                              (([], None, 2 ** 63), OverflowError, None)]:
        with pytest.raises(error, match=text):
            reader.read(*args)
    assert args_after_handle("pdf2word.ocr.ImageOcrReaderPlugin", "call_000_Read") == [
        "obj, %s, %d" % (handle(document), ocr.TextLanguage.ENGLISH), "seq, null, %d" % 2 ** 62, "null, null, -1"]


def test_text_languages_keep_64_bit_values(isolated):
    result = isolated("""
        import standin
        standin.script_result("%s", "%s", "getsa_Persian", 2 ** 40 + 3)
        import tovrin.scrivel as s
        print(int(s.pdf2word.ocr.TextLanguage.PERSIAN))
    """ % (ASSEMBLY, TEXT_LANGUAGE_HOST))
    assert result.stdout.split() == [str(2 ** 40 + 3)], result.stderr


# ---- the PDF reader plug-in ---------------------------------------------------------------------

def test_the_pdf_reader_takes_its_stream_as_pdf_stream():
    reader, document = pdf2word.PdfDocumentReaderPlugin(), scrivel.Document()
    fresh_log()
    with pytest.raises(TypeError):
        reader.read(src=io.BytesIO(), load_options=None, document=document)
    reader.read(io.BytesIO(b"%PDF"), None, document)
    assert args_after_handle("pdf2word.PdfDocumentReaderPlugin", "call_000_Read") == [
        "obj, null, " + handle(document)]


# ---- hosts that cannot bind --------------------------------------------------------------------------

UNBOUND = {
    # Static members check the class themselves; the import is not affected.
    "PreferredWidth": ("tables.PreferredWidth", "getsa_Auto", """
        for attempt in (lambda: s.tables.PreferredWidth.AUTO, lambda: s.tables.PreferredWidth.from_points(1),
                        lambda: s.tables.PreferredWidth.AUTO):
            try:
                attempt()
            except TypeError as error:
                print(error)
    """, lambda lines: len(lines) == 3 and len(set(lines)) == 1 and "Method 'getsa_Auto' not found" in lines[0]),
    # The mixed member is installed at import; its static form checks the class.
    "Cluster": ("shaping.Cluster", "call_000_GetString", """
        print(type(vars(s.shaping.Cluster)["get_string"]).__name__)
        try:
            s.shaping.Cluster.get_string(None)
        except TypeError as error:
            print(error)
    """, lambda lines: lines[0] == "_MixMethodDescrType" and "Method 'call_000_GetString' not found" in lines[1]),
    # The interface a cache lends fails it as a referenced type.
    "BasicTextShaperCache": ("shaping.ITextShaperFactory", "call_001_GetTextShaper", """
        try:
            s.shaping.BasicTextShaperCache(None)
        except TypeError as error:
            print(error)
            print(error.__cause__)
    """, lambda lines: lines[0] == "one or more refereced type is not initialized"
         and "Method 'call_001_GetTextShaper' not found" in lines[1]),
    # The reader interface the plug-in names is no part of its check.
    "PdfDocumentReaderPlugin": ("IDocumentReaderPlugin", None, """
        print(type(s.pdf2word.PdfDocumentReaderPlugin()).__name__)
    """, lambda lines: lines == ["PdfDocumentReaderPlugin"]),
}


@pytest.mark.parametrize("case", UNBOUND)
def test_a_host_that_cannot_bind(isolated, case):
    name, member, code, check = UNBOUND[case]
    hide = 'standin.hide("%s", "%s"%s)' % (ASSEMBLY, host(name), ', "%s"' % member if member else "")
    result = isolated("import standin\n%s\nimport tovrin.scrivel as s\n%s" % (hide, textwrap.dedent(code)))
    lines = result.stdout.splitlines()
    assert lines and check(lines), (result.stdout, result.stderr)
