"""tovrin.scrivel's formatting, option and utility classes: what their members
do beyond the shapes the conformance test covers. The static classes (their
fields read anew on every access, the character kind, the one-argument static
setters, the constant cast protocol), the single-precision font size, colours
that cross as canvix values, the collections that index but have no iteration
slot of their own, which overload a call reaches, styles seen through their
table view, and the warning and hyphenation callbacks."""

import io

import pytest

import standin
import tovrin.canvix as canvix
import tovrin.scrivel as scrivel
from scrivel_members import (ASSEMBLY, calls, check_items_read_only, collection, fresh_log, host, managed_calls,
                             texts, wrap)

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

FLT_MAX = 3.4028234663852886e38


def host_calls(type_name):
    """Every delegate call of the class's host (bindings left out)."""
    return managed_calls("%s::" % host(type_name))


def argb(colour):
    return (colour.a, colour.r, colour.g, colour.b)


# ---- static classes: fields, setters, the constant cast protocol ----------------------------

@pytest.mark.parametrize("unit, text", [
    (9, "\t"), (0x20AC, "\u20ac"), (0xFFFF, "\uffff"),
])
def test_a_character_field_is_the_one_character_str_of_its_code_unit(unit, text):
    standin.script_result(ASSEMBLY, host("ControlChar"), "getsa_TabChar", unit)
    value = scrivel.ControlChar.TAB_CHAR
    assert type(value) is str and value == text


def test_a_lone_surrogate_fails_the_character_read():
    standin.script_result(ASSEMBLY, host("ControlChar"), "getsa_FieldStartChar", 0xD800)
    with pytest.raises(LookupError):
        scrivel.ControlChar.FIELD_START_CHAR
    standin.reset()
    assert scrivel.ControlChar.FIELD_START_CHAR == "\x00"


STATIC_FIELDS = [
    (scrivel.ControlChar, "TAB", "getsa_Tab"),
    (scrivel.ControlChar, "CR_LF", "getsa_CrLf"),
    (scrivel.ControlChar, "PARAGRAPH_BREAK_CHAR", "getsa_ParagraphBreakChar"),
    (scrivel.BuildVersionInfo, "version", "getsa_Version"),
    (scrivel.Hyphenation, "warning_callback", "getsa_WarningCallback"),
]


@pytest.mark.parametrize("cls, name, delegate", STATIC_FIELDS, ids=lambda v: getattr(v, "__name__", v))
def test_a_static_field_asks_the_managed_side_on_every_read(cls, name, delegate):
    fresh_log()
    getattr(cls, name)
    getattr(cls, name)
    assert len(calls(cls.__name__, delegate)) == 2
    standin.script_raise(ASSEMBLY, host(cls.__name__), delegate, "System.InvalidOperationException", "gone")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): gone$"):
        getattr(cls, name)
    # Written only through a static setter, never through the class.
    with pytest.raises(TypeError):
        setattr(cls, name, None)


@pytest.mark.parametrize("setter", ["set_callback", "set_warning_callback"])
def test_the_hyphenation_setters_take_exactly_one_positional_argument(setter):
    method = getattr(scrivel.Hyphenation, setter)
    fresh_log()
    with pytest.raises(TypeError, match="takes no keyword arguments"):
        method(value=None)
    with pytest.raises(TypeError):
        method()
    with pytest.raises(TypeError):
        method(None, None)
    assert host_calls("Hyphenation") == []


def test_the_hyphenation_setters_sit_between_get_type_and_type_of():
    names = list(vars(scrivel.Hyphenation))
    start = names.index("get_type")
    assert names[start:start + 4] == ["get_type", "set_callback", "set_warning_callback", "_type_of"]


@pytest.mark.parametrize("cls", [scrivel.ControlChar, scrivel.BuildVersionInfo, scrivel.FileFormatUtil,
                                 scrivel.ConvertUtil, scrivel.Hyphenation], ids=lambda c: c.__name__)
def test_a_static_class_casts_nothing_and_asks_nothing(cls):
    border = wrap(scrivel.Border)
    fresh_log()
    for argument in (1, None, border):
        assert cls._is_assignable(argument) is False
        for cast in (cls._cast_to, cls._cast_as):
            result = cast(argument)
            assert result.success is False and result.item is None
    with pytest.raises(TypeError) as excinfo:
        cls._reinterpret_obj(1)
    assert str(excinfo.value) == "cannot convert from  'int' to 'tovrin.scrivel.%s'" % cls.__name__
    assert host_calls(cls.__name__) == []
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()


def test_an_unbound_static_class_fails_on_use_not_at_import(isolated):
    result = isolated("""
        import standin
        standin.hide("%(assembly)s", "%(control)s", "getsa_Lf")
        standin.hide("%(assembly)s", "%(hyphenation)s", "setsa_Callback")
        standin.hide("%(assembly)s", "%(style)s", "get_Styles")
        import tovrin.scrivel as s
        def attempt(label, action):
            try:
                print(label, "|", action())
            except TypeError as error:
                print(label, "|", error, "|", error.__cause__)
        attempt("tab", lambda: s.ControlChar.TAB_CHAR)        # bound before the missing getter
        attempt("tab again", lambda: s.ControlChar.TAB_CHAR)
        attempt("assignable", lambda: s.ControlChar._is_assignable(None))
        attempt("cast", lambda: s.ControlChar._cast_to(None).success)
        attempt("warning setter", lambda: s.Hyphenation.set_warning_callback(None))
        attempt("table style", lambda: s.TableStyle._type_of())
    """ % {"assembly": ASSEMBLY, "control": host("ControlChar"), "hyphenation": host("Hyphenation"),
           "style": host("Style")})
    lines = dict(line.split(" | ", 1) for line in result.stdout.splitlines())
    assert len(lines) == 6, result.stderr
    assert "Method 'getsa_Lf' not found" in lines["tab"] and lines["tab"] == lines["tab again"]
    assert lines["assignable"] == "False" and lines["cast"] == "False"
    assert "Method 'setsa_Callback' not found" in lines["warning setter"]
    message, cause = lines["table style"].split(" | ")
    assert message == "one or more refereced type is not initialized"
    assert "Method 'get_Styles' not found" in cause


# ---- single precision ------------------------------------------------------------------------

@pytest.mark.parametrize("value, token, readback", [
    (0.1, "0.10000000149011612", 0.10000000149011612),    # the nearest single, widened exactly
    (36, "36", 36.0),
    (FLT_MAX, "3.4028234663852886e+38", FLT_MAX),
    (-FLT_MAX, "-3.4028234663852886e+38", -FLT_MAX),
])
def test_font_size_is_narrowed_to_single_precision(value, token, readback):
    options = scrivel.TextWatermarkOptions()
    fresh_log()
    options.font_size = value
    assert calls("TextWatermarkOptions", "set_FontSize")[0].split(", ")[1] == token
    size = options.font_size
    assert type(size) is float and size == readback


@pytest.mark.parametrize("value, error, text", [
    (1e300, OverflowError, None),
    (-1e300, OverflowError, None),
    (3.5e38, OverflowError, None),          # just beyond the largest single
    (2 ** 64, OverflowError, None),
    (True, TypeError, "can't build 'Single' from 'bool'"),
])
def test_font_size_refuses_what_single_precision_cannot_hold(value, error, text):
    options = scrivel.TextWatermarkOptions()
    options.font_size = 2.5
    fresh_log()
    with pytest.raises(error) as excinfo:
        options.font_size = value
    if text is not None:
        assert str(excinfo.value) == text
    assert calls("TextWatermarkOptions", "set_FontSize") == []
    assert options.font_size == 2.5


# ---- colours -----------------------------------------------------------------------------------

COLOURS = [
    (scrivel.Font, "color", "color"),
    (scrivel.Font, "color", "auto_color"),
    (scrivel.Border, "color", "color"),
    (scrivel.Shading, "background_pattern_color", "foreground_pattern_color"),
    (scrivel.TextWatermarkOptions, "color", "color"),
]


@pytest.mark.parametrize("cls, written, read", COLOURS, ids=lambda v: getattr(v, "__name__", v))
def test_a_colour_getter_starts_from_a_zeroed_record(cls, written, read):
    # A read of a set colour leaves its bytes where the next getter's record lies.
    other = wrap(cls)
    setattr(other, written, canvix.Color(1, 2, 3, 4))
    assert argb(getattr(other, written)) == (1, 2, 3, 4)
    # The stand-in leaves a record it has no value for untouched.
    assert argb(getattr(wrap(cls), read)) == (0, 0, 0, 0)


def test_colours_cross_as_new_canvix_values():
    shading = wrap(scrivel.Shading)
    shading.background_pattern_color = canvix.Color(10, 20, 30, 40)
    first, second = shading.background_pattern_color, shading.background_pattern_color
    assert first is not second and argb(first) == argb(second) == (10, 20, 30, 40)
    assert argb(shading.foreground_pattern_color) == (0, 0, 0, 0)
    fresh_log()
    for refused, name in ((None, "NoneType"), (0xFF0000FF, "int"), ((1, 2, 3, 4), "tuple")):
        with pytest.raises(TypeError) as excinfo:
            shading.background_pattern_color = refused
        assert str(excinfo.value) == "argument should be Color, not '%s'" % name
    assert calls("Shading", "set_BackgroundPatternColor") == []
    assert argb(shading.background_pattern_color) == (10, 20, 30, 40)
    standin.script_raise(ASSEMBLY, host("Shading"), "get_BackgroundPatternColor",
                         "System.InvalidOperationException", "no colour")
    with pytest.raises(RuntimeError, match="no colour"):
        shading.background_pattern_color


# ---- collections -------------------------------------------------------------------------------

INDEXED_ONLY = [(scrivel.TabStopCollection, "TabStop"), (scrivel.TextColumnCollection, "TextColumn")]


@pytest.mark.parametrize("cls, element", INDEXED_ONLY, ids=lambda v: getattr(v, "__name__", v))
def test_a_for_loop_reads_items_until_the_first_index_error(cls, element):
    items = collection(cls, element, 3)
    assert not hasattr(cls, "__iter__") and not hasattr(cls, "__len__")
    fresh_log()
    got = [item for item in items]
    assert len(got) == 3 and all(type(item) is getattr(scrivel, element) for item in got)
    assert [args.split(", ")[1] for args in calls(cls.__name__, "btp_SqGetItem")] == ["0", "1", "2", "3"]
    # The `in` test walks the same way and compares through the managed equality.
    fresh_log()
    assert items[1] in items
    assert calls(cls.__name__, "btp_SqGetItem")[-1].split(", ")[1] == "1"


@pytest.mark.parametrize("cls, element", INDEXED_ONLY, ids=lambda v: getattr(v, "__name__", v))
def test_an_indexed_collection_has_no_length_and_no_item_assignment(cls, element):
    items = collection(cls, element, 2)
    check_items_read_only(items)
    fresh_log()
    with pytest.raises(TypeError):
        items["0"]
    assert calls(cls.__name__, "btp_SqGetItem") == []
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[-1]
    assert calls(cls.__name__, "btp_SqGetItem")[0].split(", ")[1] == "-1"


@pytest.mark.parametrize("cls, element", INDEXED_ONLY, ids=lambda v: getattr(v, "__name__", v))
def test_only_index_error_ends_the_fallback_loop(cls, element):
    items = collection(cls, element, 2)
    standin.script_result(ASSEMBLY, host(cls.__name__), "btp_SqGetItem", 2)
    assert list(items) == []
    standin.reset()
    standin.script_raise(ASSEMBLY, host(cls.__name__), "btp_SqGetItem", "System.InvalidOperationException", "moved")
    with pytest.raises(RuntimeError, match="moved"):
        list(items)
    standin.reset()
    standin.script_result(ASSEMBLY, host(cls.__name__), "btp_SqGetItem", 1)
    with pytest.raises(SystemError, match=cls.__name__):
        list(items)


@pytest.mark.parametrize("cls, stored, element, eid", [
    (scrivel.BorderCollection, "Border", scrivel.Border, "47188623"),
    (scrivel.StyleCollection, "TableStyle", scrivel.Style, "C431605C"),    # table styles come out as Style
    (scrivel.ConditionalStyleCollection, "ConditionalStyle", scrivel.ConditionalStyle, "7A502530"),
    (scrivel.WarningInfoCollection, "WarningInfo", scrivel.WarningInfo, "7F14420D"),
], ids=lambda v: getattr(v, "__name__", None))
def test_iterable_collections_yield_exactly_their_element_class(cls, stored, element, eid):
    items = collection(cls, stored, 2)
    iterator = iter(items)
    assert type(iterator).__name__ == "_IterWrapper_" + eid
    assert [type(item) for item in iterator] == [element, element]
    assert type(items[1]) is element
    with pytest.raises(TypeError):
        len(items)


def test_a_style_collection_looks_up_by_name_only_through_its_method():
    styles = collection(scrivel.StyleCollection, "Style", 1)
    fresh_log()
    with pytest.raises(TypeError):
        styles["Normal"]
    assert host_calls("StyleCollection") == []
    assert styles.get_by_name("Normal") is None
    assert calls("StyleCollection", "call_000_GetByName")[0].endswith('"Normal"')
    styles.add(type=scrivel.StyleType.PARAGRAPH, name="Mine")
    styles.add(scrivel.StyleType.PARAGRAPH, "Mine")
    first, second = calls("StyleCollection", "call_000_Add")
    assert first == second and first.endswith(', %d, "Mine"' % scrivel.StyleType.PARAGRAPH)
    with pytest.raises(TypeError, match="name"):
        styles.add(1)
    assert len(calls("StyleCollection", "call_000_Add")) == 2


@pytest.mark.parametrize("cls, expected", [
    (scrivel.Border, True), (scrivel.Shading, True), (scrivel.TabStopCollection, True),
    (scrivel.BorderCollection, False),
], ids=lambda v: getattr(v, "__name__", None))
def test_the_attribute_base_of_borders_shading_and_tab_stops(cls, expected):
    assert isinstance(wrap(cls), scrivel.InternableComplexAttr) is expected


# ---- styles ------------------------------------------------------------------------------------

def test_a_table_style_answers_style_members_through_the_style_host():
    assert scrivel.TableStyle.__base__ is scrivel.Style and "name" not in scrivel.TableStyle.__dict__
    table_style = wrap(scrivel.TableStyle)
    fresh_log()
    table_style.name = "Grid"
    table_style.remove()
    table_style.left_padding = 5
    (named,) = calls("Style", "set_Name")
    (removed,) = calls("Style", "call_000_Remove")
    (padded,) = calls("TableStyle", "set_LeftPadding")
    handle = padded.split(", ")[0]
    assert named == handle + ', "Grid"' and removed == handle
    assert table_style.name == "Grid"


@pytest.mark.parametrize("make, token, asked, refused", [
    (lambda: None, "null", False, None),
    (lambda: wrap(scrivel.TableStyle), "handle", False, None),       # a subtype needs no managed test
    (lambda: wrap(scrivel.Border), None, True, "tovrin.scrivel.Border"),
    (lambda: "Normal", None, False, "str"),                          # the name goes to style_name
])
def test_what_a_style_argument_takes(make, token, asked, refused):
    font = wrap(scrivel.Font)
    value = make()
    fresh_log()
    if refused:
        with pytest.raises(TypeError) as excinfo:
            font.style = value
        assert str(excinfo.value) == "can't build Style value from '%s'" % refused
        assert calls("Font", "set_Style") == []
    else:
        font.style = value
        (args,) = calls("Font", "set_Style")
        assert (args.split(", ")[1] == "null") is (token == "null")
    assert len(calls("Style", "btp_IsAssignable")) == (1 if asked else 0)


def test_a_style_without_aliases_reads_none():
    style = wrap(scrivel.Style)
    assert style.aliases is None
    with pytest.raises(AttributeError):
        style.aliases = ["Body"]


# ---- overload trial orders ---------------------------------------------------------------------

@pytest.mark.parametrize("call, delegate, token", [
    (lambda u: u.detect_file_format(None), "call_000_DetectFileFormat", "None"),   # None is a null file name
    (lambda u: u.detect_file_format("a.doc"), "call_000_DetectFileFormat", '"a.doc"'),
    (lambda u: u.detect_file_format(file_name="a.doc"), "call_000_DetectFileFormat", '"a.doc"'),
    (lambda u: u.detect_file_format(io.BytesIO(b"x")), "call_001_DetectFileFormat", "obj"),
    (lambda u: u.detect_file_format(stream=io.BytesIO()), "call_001_DetectFileFormat", "obj"),
])
def test_detect_file_format_tries_the_file_name_before_the_stream(call, delegate, token):
    fresh_log()
    assert call(scrivel.FileFormatUtil) is None
    assert calls("FileFormatUtil", delegate) == [token]
    assert len(host_calls("FileFormatUtil")) == 1


def test_detect_file_format_failures():
    with pytest.raises(TypeError) as excinfo:
        scrivel.FileFormatUtil.detect_file_format(42)
    assert texts(excinfo) == ["can't build String from 'int'", "can't build Stream from 'int'"]
    # A managed failure of the matched overload is not a reason to try the stream.
    fresh_log()
    standin.script_raise(ASSEMBLY, host("FileFormatUtil"), "call_000_DetectFileFormat",
                         "System.IO.FileNotFoundException", "missing")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.IO.FileNotFoundException\): missing$"):
        scrivel.FileFormatUtil.detect_file_format("a.doc")
    assert calls("FileFormatUtil", "call_001_DetectFileFormat") == []


@pytest.mark.parametrize("call, delegate, args, result", [
    (lambda u: u.point_to_pixel(72), "call_000_PointToPixel", "72", float),
    (lambda u: u.point_to_pixel(72.0, 96.0), "call_001_PointToPixel", "72, 96", float),
    (lambda u: u.point_to_pixel(points=1, resolution=2), "call_001_PointToPixel", "1, 2", float),
    (lambda u: u.pixel_to_point(3, 120), "call_001_PixelToPoint", "3, 120", float),
    (lambda u: u.pixel_to_new_dpi(10.0, 96.0, 192.0), "call_000_PixelToNewDpi", "10, 96, 192", int),
])
def test_convert_util_overloads(call, delegate, args, result):
    fresh_log()
    assert type(call(scrivel.ConvertUtil)) is result
    assert calls("ConvertUtil", delegate) == [args]
    assert len(host_calls("ConvertUtil")) == 1


def test_a_bool_fits_no_unit_conversion():
    with pytest.raises(TypeError) as excinfo:
        scrivel.ConvertUtil.point_to_pixel(True)
    assert texts(excinfo) == ["can't build 'Double' from 'bool'"] * 2


@pytest.mark.parametrize("args, kwargs, delegate, logged", [
    ((72,), {}, "ctor_000_TabStop", "72"),
    ((72.5,), {}, "ctor_000_TabStop", "72.5"),
    ((72, 1, 2), {}, "ctor_001_TabStop", "72, 1, 2"),
    ((), {"position": 1, "alignment": scrivel.TabAlignment.RIGHT, "leader": scrivel.TabLeader.DOTS},
     "ctor_001_TabStop", "1, 2, 1"),
])
def test_tab_stop_constructors(args, kwargs, delegate, logged):
    fresh_log()
    assert type(scrivel.TabStop(*args, **kwargs)) is scrivel.TabStop
    assert calls("TabStop", delegate) == [logged]


@pytest.mark.parametrize("args, first", [
    ((1, 2), None),
    ((), None),
    ((True,), "can't build 'Double' from 'bool'"),
])
def test_tab_stop_arguments_that_fit_no_constructor(args, first):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        scrivel.TabStop(*args)
    entries = texts(excinfo)
    assert len(entries) == 2 and all(isinstance(entry, str) for entry in entries)
    if first:
        assert entries == [first, first]
    assert host_calls("TabStop") == []


@pytest.mark.parametrize("call, delegate, args", [
    (lambda c: c.add(None), "call_000_Add", "null"),
    (lambda c: c.add(tab_stop=None), "call_000_Add", "null"),
    (lambda c: c.add(36, 1, 2), "call_001_Add", "36, 1, 2"),
    (lambda c: c.add(position=36.0, alignment=1, leader=2), "call_001_Add", "36, 1, 2"),
])
def test_tab_stop_collection_add(call, delegate, args):
    stops = collection(scrivel.TabStopCollection, "TabStop", 0)
    fresh_log()
    assert call(stops) is None
    (line,) = calls("TabStopCollection", delegate)
    assert line.split(", ", 1)[1] == args
    assert len([line for line in host_calls("TabStopCollection") if "_Add(" in line]) == 1


def test_tab_stop_collection_lookups_and_refusals():
    stops = collection(scrivel.TabStopCollection, "TabStop", 0)
    with pytest.raises(TypeError) as excinfo:
        stops.add(5)
    entries = texts(excinfo)
    assert len(entries) == 2 and entries[0] == "can't build TabStop value from 'int'"
    assert stops.after(10) is None and stops.before(10) is None
    fresh_log()
    assert stops.equals(None) is False
    assert calls("TabStopCollection", "call_000_Equals")[0].endswith(", null")


@pytest.mark.parametrize("call, delegate, args", [
    (lambda w, o: w.set_text("Draft"), "call_000_SetText", '"Draft"'),
    (lambda w, o: w.set_text("Draft", o), "call_001_SetText", '"Draft", options'),
    (lambda w, o: w.set_text(text="Draft", options=o), "call_001_SetText", '"Draft", options'),
    (lambda w, o: w.set_text("Draft", None), "call_001_SetText", '"Draft", null'),
    (lambda w, o: w.set_image("logo.png", None), "call_000_SetImage", '"logo.png", null'),
])
def test_watermark_overloads(call, delegate, args):
    watermark = wrap(scrivel.Watermark)
    options = scrivel.TextWatermarkOptions()
    fresh_log()
    call(watermark, options)
    (line,) = calls("Watermark", delegate)
    got = line.split(", ", 1)[1]
    if "options" in args:
        assert got.startswith('"Draft", 0x')
    else:
        assert got == args
    assert len(host_calls("Watermark")) == 1


def test_watermark_arguments_that_fit_nothing():
    watermark = wrap(scrivel.Watermark)
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        watermark.set_text(5)
    assert texts(excinfo) == ["can't build String from 'int'"] * 2
    with pytest.raises(TypeError, match="options"):
        watermark.set_image("logo.png")
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        watermark.set_image(b"logo.png", None)
    assert host_calls("Watermark") == []


@pytest.mark.parametrize("args, delegate, logged", [
    (("en-US", "hyph_en.dic"), "call_001_RegisterDictionary", '"en-US", "hyph_en.dic"'),
    (("en-US", None), "call_000_RegisterDictionary", '"en-US", null'),     # None is a null stream
    (("en-US", io.BytesIO(b"x")), "call_000_RegisterDictionary", '"en-US", obj'),
])
def test_register_dictionary_tries_the_stream_before_the_file_name(args, delegate, logged):
    fresh_log()
    assert scrivel.Hyphenation.register_dictionary(*args) is None
    assert calls("Hyphenation", delegate) == [logged]
    assert len(host_calls("Hyphenation")) == 1


def test_register_dictionary_with_neither():
    with pytest.raises(TypeError) as excinfo:
        scrivel.Hyphenation.register_dictionary("en-US", 5)
    assert texts(excinfo) == ["can't build Stream from 'int'", "can't build String from 'int'"]


def test_cleanup_takes_none_for_its_options():
    document = scrivel.Document()
    fresh_log()
    document.cleanup(None)
    document.cleanup()
    assert calls("Document", "call_001_Cleanup")[0].endswith(", null")
    assert len(calls("Document", "call_000_Cleanup")) == 1
    with pytest.raises(TypeError) as excinfo:
        document.cleanup(5)
    entries = texts(excinfo)
    assert len(entries) == 2 and entries[1] == "can't build CleanupOptions value from 'int'"


@pytest.mark.parametrize("make, act, type_name, delegate, token", [
    (lambda: None, lambda o: scrivel.FileFormatUtil.load_format_to_extension(scrivel.LoadFormat.DOCX),
     "FileFormatUtil", "call_000_LoadFormatToExtension", str(int(scrivel.LoadFormat.DOCX))),
    (lambda: wrap(scrivel.BorderCollection), lambda o: o.get_by_border_type(border_type=scrivel.BorderType.LEFT),
     "BorderCollection", "call_000_GetByBorderType", str(int(scrivel.BorderType.LEFT))),
    (lambda: wrap(scrivel.PageSetup), lambda o: setattr(o, "orientation", scrivel.Orientation.LANDSCAPE),
     "PageSetup", "set_Orientation", str(int(scrivel.Orientation.LANDSCAPE))),
    (lambda: scrivel.TabStop(1), lambda o: setattr(o, "alignment", 2.9), "TabStop", "set_Alignment", "2"),
    (lambda: wrap(scrivel.ParagraphFormat), lambda o: setattr(o, "lines_to_drop", 1.9),
     "ParagraphFormat", "set_LinesToDrop", "1"),
])
def test_integer_parameters_take_enumeration_members_and_truncate_floats(make, act, type_name, delegate, token):
    owner = make()
    fresh_log()
    act(owner)
    (line,) = calls(type_name, delegate)
    assert line.split(", ")[-1] == token


def test_an_enumeration_property_reads_back_a_plain_int():
    setup = wrap(scrivel.PageSetup)
    setup.paper_size = scrivel.PaperSize.A5
    assert type(setup.paper_size) is int and setup.paper_size == scrivel.PaperSize.A5


# ---- warnings and hyphenation callbacks ----------------------------------------------------------

def test_the_static_warning_callback_reads_back_a_new_collection_wrapper():
    collected = scrivel.WarningInfoCollection()
    try:
        scrivel.Hyphenation.set_warning_callback(collected)
        back = scrivel.Hyphenation.warning_callback
        assert type(back) is scrivel.WarningInfoCollection and back is not collected
        assert back == collected
    finally:
        scrivel.Hyphenation.set_warning_callback(None)
    assert scrivel.Hyphenation.warning_callback is None


def test_a_callback_whose_class_lists_no_interface_reads_back_as_the_interface():
    border = wrap(scrivel.Border)
    callback = wrap(scrivel.IHyphenationCallback)
    standin.script_result(ASSEMBLY, host("IWarningCallback"), "btp_IsAssignable", 1)
    try:
        scrivel.Hyphenation.set_warning_callback(border)     # the managed side calls it assignable
        assert type(scrivel.Hyphenation.warning_callback) is scrivel.IWarningCallback
        scrivel.Hyphenation.set_callback(callback)
        assert type(scrivel.Hyphenation.callback) is scrivel.IHyphenationCallback
    finally:
        scrivel.Hyphenation.set_warning_callback(None)
        scrivel.Hyphenation.set_callback(None)


def test_no_python_object_stands_for_a_callback():
    class Collector:
        def warning(self, info):
            pass

    options = scrivel.loading.LoadOptions()
    fresh_log()
    with pytest.raises(TypeError, match="^can't build IWarningCallback value from 'Collector'$"):
        options.warning_callback = Collector()
    with pytest.raises(TypeError, match="^can't build IWarningCallback value from 'Collector'$"):
        scrivel.Hyphenation.set_warning_callback(Collector())
    assert not [line for line in standin.log_lines() if "WarningCallback(" in line]
    # A collection collects warnings; it is no hyphenation callback.
    with pytest.raises(TypeError) as excinfo:
        scrivel.Hyphenation.set_callback(scrivel.WarningInfoCollection())
    assert str(excinfo.value) == "can't build IHyphenationCallback value from 'tovrin.scrivel.WarningInfoCollection'"


@pytest.mark.parametrize("assign", [
    lambda c: setattr(scrivel.loading.LoadOptions(), "warning_callback", c),
    lambda c: setattr(scrivel.Document(), "warning_callback", c),
    lambda c: scrivel.Hyphenation.set_warning_callback(c),
], ids=["LoadOptions", "Document", "Hyphenation"])
def test_a_warning_collection_passes_through_its_interface_mark(assign):
    collected = scrivel.WarningInfoCollection()
    fresh_log()
    # Were the managed side asked, it would refuse.
    standin.script_result(ASSEMBLY, host("IWarningCallback"), "btp_IsAssignable", 0)
    try:
        assign(collected)
        refused = None
    except TypeError as error:
        refused = str(error)
    finally:
        asked = calls("IWarningCallback", "btp_IsAssignable")
        standin.reset()
        scrivel.Hyphenation.set_warning_callback(None)
    del collected  # a failure's traceback must not keep the collection past the leak check
    assert refused is None and asked == []


def test_a_new_warning_collection_is_empty():
    collected = scrivel.WarningInfoCollection()
    assert collected.count == 0
    with pytest.raises(IndexError, match="^list index out of range$"):
        collected[0]
    assert list(collected) == []
    fresh_log()
    collected.warning(None)
    assert calls("WarningInfoCollection", "call_000_Warning")[0].endswith(", null")
    with pytest.raises(TypeError, match="^can't build WarningInfo value from 'int'$"):
        collected.warning(1)


# ---- constructors, exception types and the interruption token ------------------------------------

@pytest.mark.parametrize("cls", [
    scrivel.TextWatermarkOptions, scrivel.ImageWatermarkOptions, scrivel.CleanupOptions,
    scrivel.ImportFormatOptions, scrivel.SignatureLineOptions, scrivel.ComHelper,
    scrivel.InterruptionToken, scrivel.WarningInfoCollection,
], ids=lambda c: c.__name__)
def test_a_constructor_without_parameters_refuses_any_argument(cls):
    fresh_log()
    for args, kwargs in (((True,), {}), ((), {"unused_styles": True})):
        with pytest.raises(TypeError):
            cls(*args, **kwargs)
    assert calls(cls.__name__, "ctor_000_" + cls.__name__) == []
    assert type(cls()) is cls


def test_two_option_objects_own_two_managed_objects():
    first, second = scrivel.ImportFormatOptions(), scrivel.ImportFormatOptions()
    first.keep_source_numbering = True
    assert first.keep_source_numbering is True and second.keep_source_numbering is False


@pytest.mark.parametrize("cls", [scrivel.FileCorruptedException, scrivel.IncorrectPasswordException,
                                 scrivel.UnsupportedFileFormatException,
                                 scrivel.DocumentReaderPluginLoadException], ids=lambda c: c.__name__)
def test_exception_types_are_wrappers_not_python_exceptions(cls):
    assert not issubclass(cls, BaseException)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()
    fresh_log()
    assert cls._is_assignable(5) is False
    assert host_calls(cls.__name__) == []
    with pytest.raises(TypeError):
        raise wrap(cls)


def test_the_interruption_token_methods_take_no_arguments():
    token = scrivel.InterruptionToken()
    fresh_log()
    for method in (token.interrupt, token.bind_to_current_thread):
        with pytest.raises(TypeError, match="takes no arguments"):
            method(1)
    assert host_calls("InterruptionToken") == []
    token.bind_to_current_thread()
    token.interrupt()
    assert len(host_calls("InterruptionToken")) == 2


def test_a_reader_plugin_comes_only_from_the_managed_side():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        scrivel.IDocumentReaderPlugin()
    plugin = wrap(scrivel.IDocumentReaderPlugin)
    fresh_log()
    with pytest.raises(TypeError, match="document"):
        plugin.read(io.BytesIO(), None)
    assert host_calls("IDocumentReaderPlugin") == []
    with pytest.raises(TypeError) as excinfo:
        scrivel.IWarningCallback._reinterpret_obj(1)
    assert str(excinfo.value) == "cannot convert from  'int' to 'tovrin.scrivel.IWarningCallback'"
