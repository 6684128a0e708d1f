"""Document properties, footnote options, find and replace, reporting,
settings, themes, VBA and web extensions: what their members do beyond the
shapes the conformance test covers. The item slot the property collections
share, the overload and constructor orders (custom properties, data sources,
build_report, find-and-replace options), open-typed and date-time values,
the static reflection switch, literal member names, character and colour
conversions, item assignment of the Odso and web-extension collections, and
passwords that pass through without being shown."""

import datetime
import decimal
import io
import uuid

import pytest

import standin
import tovrin.canvix as canvix
import tovrin.scrivel as scrivel
from scrivel_members import (ASSEMBLY, calls, check_items_read_only, collection, fresh_log, handle, host,
                             managed_name, texts, wrap)

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

notes = scrivel.notes
properties = scrivel.properties
replacing = scrivel.replacing
reporting = scrivel.reporting
settings = scrivel.settings
themes = scrivel.themes
vba = scrivel.vba
webext = scrivel.webextensions


def reached(type_name, delegates):
    """The delegates of a group that the call log shows, with their arguments."""
    found = {d: calls(type_name, d) for d in delegates}
    return {d: args for d, args in found.items() if args}


def full_name(obj):
    return "%s.%s" % (type(obj).__module__, type(obj).__qualname__)


EPOCH = datetime.datetime(1, 1, 1)


def ticks(value):
    if isinstance(value, datetime.time):
        value = datetime.datetime.combine(EPOCH.date(), value)
    elif not isinstance(value, datetime.datetime):
        value = datetime.datetime.combine(value, datetime.time())
    delta = value - EPOCH
    return (delta.days * 86400 + delta.seconds) * 10 ** 7 + delta.microseconds * 10


# ---- document property collections: one item slot for all three ------------------------

PROPERTY_COLLECTIONS = [properties.DocumentPropertyCollection, properties.BuiltInDocumentProperties,
                        properties.CustomDocumentProperties]


@pytest.mark.parametrize("cls", PROPERTY_COLLECTIONS, ids=lambda c: c.__name__)
def test_property_collections_index_through_the_base_slot(cls):
    items = collection(cls, "DocumentProperty", 2)
    fresh_log()
    assert type(items[1]) is properties.DocumentProperty
    # Whichever of the three types, the item is fetched through the base collection's host.
    assert calls("DocumentPropertyCollection", "btp_SqGetItem") == ["%s, 1, ptr" % handle(items)]
    assert [type(item) for item in items] == [properties.DocumentProperty] * 2
    assert items.count == 2
    fresh_log()
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[-1]  # not counted from the end
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[2 ** 32]  # must not wrap round to item 0
    assert [args.split(", ")[1] for args in calls("DocumentPropertyCollection", "btp_SqGetItem")] == ["-1"]
    for key in ("Title", slice(0, 1)):  # a name is looked up with get_by_name
        with pytest.raises(TypeError):
            items[key]
    check_items_read_only(items)


@pytest.mark.parametrize("cls", PROPERTY_COLLECTIONS[1:], ids=lambda c: c.__name__)
def test_derived_property_collections_call_the_inherited_members_on_the_base_host(cls):
    items = wrap(cls)
    fresh_log()
    assert items.get_by_name(None) is None
    assert items.contains(None) is False
    assert items.index_of(name=None) == 0
    assert items.remove(None) is None
    assert items.remove_at(1) is None
    assert items.clear() is None
    base = host("DocumentPropertyCollection") + "::"
    own = handle(items)
    assert [line.split(base, 1)[1] for line in standin.log_lines() if base in line] == [
        "call_000_GetByName(%s, None)" % own, "call_000_Contains(%s, None)" % own,
        "call_000_IndexOf(%s, None)" % own, "call_000_Remove(%s, None)" % own,
        "call_000_RemoveAt(%s, 1)" % own, "call_000_Clear(%s)" % own]
    with pytest.raises(TypeError, match="^can't build 'Int32' from 'bool'$"):
        items.remove_at(True)


def test_a_managed_failure_in_item_access_is_not_an_index_error():
    props = collection(properties.CustomDocumentProperties, "DocumentProperty", 2)
    panes = collection(webext.TaskPaneCollection, "TaskPane", 2)
    standin.script_raise(ASSEMBLY, host("DocumentPropertyCollection"), "btp_SqGetItem",
                         "System.InvalidOperationException", "broken")
    standin.script_raise(ASSEMBLY, host("TaskPaneCollection"), "btp_SqSetItem",
                         "System.InvalidOperationException", "frozen")
    with pytest.raises(RuntimeError, match="broken"):
        props[0]
    with pytest.raises(RuntimeError, match="frozen"):
        panes[0] = None
    standin.reset()
    # A status that is neither success nor out of range, with no error raised.
    standin.script_result(ASSEMBLY, host("TaskPaneCollection"), "btp_SqSetItem", 7)
    with pytest.raises(SystemError):
        panes[0] = None


def test_membership_compares_properties_not_names():
    items = collection(properties.CustomDocumentProperties, "DocumentProperty", 2)
    first = items[0]
    assert first in items
    assert first.name not in items  # a name is tested with contains()


# ---- CustomDocumentProperties.add: str, int, date-time, bool, double --------------------

A_MOMENT = datetime.datetime(2020, 1, 2, 3, 4, 5, 6)

ADD_FORMS = ["call_%03d_Add" % n for n in range(5)]

ADD_VALUES = {
    "call_000_Add": [("text", '"text"'), (None, "None")],          # None is a null string
    "call_001_Add": [(3, "3"), (properties.PropertyType.STRING, str(int(properties.PropertyType.STRING))),
                     (-2 ** 31, str(-2 ** 31)),
                     (2.75, "2"), (-2.75, "-2"),                    # kept: the 32-bit form takes floats first
                     (decimal.Decimal("3.9"), "3")],
    "call_002_Add": [(A_MOMENT, str(ticks(A_MOMENT))), (A_MOMENT.date(), str(ticks(A_MOMENT.date()))),
                     (A_MOMENT.time(), str(ticks(A_MOMENT.time())))],
    "call_003_Add": [(True, "true"), (False, "false")],            # bool never reaches the integer forms
    "call_004_Add": [(2 ** 31, "2147483648"), (2 ** 40, "1099511627776"),  # beyond 32 bits
                     (1e20, "1e+20"), (float("nan"), "nan")],
}


@pytest.mark.parametrize("delegate", sorted(ADD_VALUES))
def test_custom_property_add_trial_order(delegate):
    props = wrap(properties.CustomDocumentProperties)
    for value, token in ADD_VALUES[delegate]:
        fresh_log()
        assert props.add("name", value) is None  # the stand-in answers a null handle
        assert reached("CustomDocumentProperties", ADD_FORMS) == {
            delegate: ['%s, "name", %s' % (handle(props), token)]}, value


def test_custom_property_add_by_keyword_is_the_positional_call():
    props = wrap(properties.CustomDocumentProperties)
    fresh_log()
    props.add(value=True, name="flag")
    props.add(name="ratio", value=2.75)
    assert calls("CustomDocumentProperties", "call_003_Add") == ['%s, "flag", true' % handle(props)]
    assert calls("CustomDocumentProperties", "call_001_Add") == ['%s, "ratio", 2' % handle(props)]


def test_custom_property_add_without_a_match_lists_five_failures():
    props = wrap(properties.CustomDocumentProperties)
    fresh_log()
    for name, value, first in (("name", [1], "can't build String from 'list'"),
                               ("name", 2 ** 70, "can't build String from 'int'"),  # neither numeric form takes it
                               (5, "text", "can't build String from 'int'")):
        with pytest.raises(TypeError) as excinfo:
            props.add(name, value)
        entries = texts(excinfo)
        assert len(entries) == 5 and entries[0] == first
        if not isinstance(name, str):
            assert entries == [first] * 5
    assert reached("CustomDocumentProperties", ADD_FORMS) == {}


def test_a_managed_failure_ends_the_add_trial():
    props = wrap(properties.CustomDocumentProperties)
    standin.script_raise(ASSEMBLY, host("CustomDocumentProperties"), "call_001_Add",
                         "System.ArgumentException", "duplicate name")
    standin.log()
    with pytest.raises(RuntimeError, match="duplicate name"):
        props.add("name", 3)
    # The double form would take 3 as well; it is not tried after a managed failure.
    assert calls("CustomDocumentProperties", "call_004_Add") == []


# ---- DocumentProperty.value and the built-in date-time and array properties --------------

VARIANT_KINDS = [
    (True, "kind5"), (7, "kind6"), (properties.PropertyType.NUMBER, "kind6"), (2 ** 40, "kind6"),
    (2.5, "kind7"), (decimal.Decimal("1.25"), "kind8"), (decimal.Decimal("1.25").as_tuple(), "kind9"),
    (A_MOMENT, "kind10"), (A_MOMENT.date(), "kind11"), (A_MOMENT.time(), "kind12"),
    (datetime.timedelta(seconds=3), "kind13"), (uuid.UUID(int=5), "kind14"),
    ("text", "seq"),  # kind 3; the call log names it by the sequence kind of the list converters
    (b"raw", "kind4"), (bytearray(b"raw"), "kind4"), (memoryview(b"raw"), "kind4"),
    ([1, "a"], "kind15"), ((1, 2), "kind16"),
]


def test_property_value_is_passed_as_its_variant_kind():
    prop = wrap(properties.DocumentProperty)
    for value, token in VARIANT_KINDS:
        fresh_log()
        prop.value = value
        assert calls("DocumentProperty", "set_Value") == ["%s, %s" % (handle(prop), token)], value


def test_property_value_none_and_wrappers():
    prop = wrap(properties.DocumentProperty)
    document = scrivel.Document()
    fresh_log()
    prop.value = None      # kind 0 carries the None object itself
    prop.value = document  # kind 1 carries the wrapper's handle
    assert calls("DocumentProperty", "set_Value") == [
        "%s, %s" % (handle(prop), hex(id(None))), "%s, %s" % (handle(prop), handle(document))]


class _List(list):
    pass


def test_property_value_refuses_what_no_variant_kind_holds():
    prop = wrap(properties.DocumentProperty)
    fresh_log()
    for value in (object(), {1: 2}, {1}, 1j, _List(), canvix.Color(1, 2, 3, 4)):
        with pytest.raises(TypeError, match="^unknown variant type$"):
            prop.value = value
    assert calls("DocumentProperty", "set_Value") == []


def test_property_value_cannot_be_deleted_and_reads_date_times():
    prop = wrap(properties.DocumentProperty)
    fresh_log()
    with pytest.raises(TypeError):
        del prop.value
    assert calls("DocumentProperty", "set_Value") == []
    moment = prop.to_date_time()  # the ticks out-parameter, zero from the stand-in
    assert type(moment) is datetime.datetime and moment == EPOCH


def test_built_in_date_times_take_dates_and_times_as_ticks():
    props = wrap(properties.BuiltInDocumentProperties)
    for attr, delegate in (("created_time", "set_CreatedTime"), ("last_printed", "set_LastPrinted"),
                           ("last_saved_time", "set_LastSavedTime")):
        for value, readback in ((A_MOMENT, A_MOMENT),
                                (A_MOMENT.date(), datetime.datetime(2020, 1, 2)),
                                (A_MOMENT.time(), datetime.datetime.combine(EPOCH.date(), A_MOMENT.time()))):
            fresh_log()
            setattr(props, attr, value)
            assert calls("BuiltInDocumentProperties", delegate) == ["%s, %d" % (handle(props), ticks(value))]
            assert getattr(props, attr) == readback
        with pytest.raises(TypeError, match="^can't build DateTime from 'str'$"):
            setattr(props, attr, "2020-01-02")
        assert getattr(props, attr) == readback


@pytest.mark.parametrize("attr, delegate", [("titles_of_parts", "set_TitlesOfParts"),
                                            ("heading_pairs", "set_HeadingPairs")])
def test_built_in_arrays_take_lists_sequences_and_none(attr, delegate):
    props = wrap(properties.BuiltInDocumentProperties)
    fresh_log()
    setattr(props, attr, ["Title", "Part"])  # the list itself, for the managed side to read
    setattr(props, attr, ("Title",))         # another sized sequence
    setattr(props, attr, "Title")            # kept: a str is a sequence of its characters
    setattr(props, attr, None)
    own = handle(props)
    assert calls("BuiltInDocumentProperties", delegate) == [
        "%s, obj" % own, "%s, seq" % own, "%s, seq" % own, "%s, null" % own]
    fresh_log()
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        setattr(props, attr, 5)
    assert calls("BuiltInDocumentProperties", delegate) == []


def test_built_in_thumbnail_takes_contiguous_buffers():
    props = wrap(properties.BuiltInDocumentProperties)
    fresh_log()
    for value in (b"png", bytearray(b"png"), memoryview(b"png"), None):
        props.thumbnail = value
    assert calls("BuiltInDocumentProperties", "set_Thumbnail") == ["%s, bytes[3]" % handle(props)] * 3 + [
        "%s, None" % handle(props)]
    props.thumbnail = b"png"
    with pytest.raises(BufferError):
        props.thumbnail = memoryview(b"p-n-g-")[::2]
    with pytest.raises(TypeError, match="^can't build byte\\[\\] from 'str'$"):
        props.thumbnail = "png"
    assert props.thumbnail == b"png"


# ---- integer settings: enumeration members and floats become plain 32-bit ints ----------

INT_SETTINGS = [
    (lambda: wrap(notes.FootnoteOptions), "columns", 2.9),
    (lambda: wrap(notes.FootnoteOptions), "position", notes.FootnotePosition.BENEATH_TEXT),
    (lambda: wrap(properties.BuiltInDocumentProperties), "security", properties.DocumentSecurity.READ_ONLY_ENFORCED),
    (lambda: replacing.FindReplaceOptions(), "direction", replacing.FindReplaceDirection.BACKWARD),
    (lambda: reporting.ReportingEngine(), "options",
     reporting.ReportBuildOptions.ALLOW_MISSING_MEMBERS | reporting.ReportBuildOptions.REMOVE_EMPTY_PARAGRAPHS),
    (lambda: reporting.JsonDataLoadOptions(), "simple_value_parse_mode", reporting.JsonSimpleValueParseMode.STRICT),
    (lambda: wrap(settings.ViewOptions), "zoom_percent", 150.7),
    (lambda: wrap(settings.ViewOptions), "zoom_type", settings.ZoomType.TEXT_FIT),
    (lambda: settings.MailMergeSettings(), "check_errors", settings.MailMergeCheckErrors.PAUSE_ON_ERROR),
    (lambda: webext.TaskPane(), "dock_state", webext.TaskPaneDockState.LEFT),
    (lambda: vba.VbaModule(), "type", vba.VbaModuleType.CLASS_MODULE),
]


def test_integer_settings_pass_plain_ints():
    for make, attr, value in INT_SETTINGS:
        obj = make()
        setattr(obj, attr, value)
        stored = getattr(obj, attr)
        assert type(stored) is int and stored == int(value), attr
        with pytest.raises(TypeError, match="^can't build 'Int32' from 'bool'$"):
            setattr(obj, attr, True)
        assert getattr(obj, attr) == int(value), attr


# ---- the reporting engine ---------------------------------------------------------------

def test_use_reflection_optimization_is_one_value_for_the_process():
    engine_type = reporting.ReportingEngine
    before = engine_type.use_reflection_optimization
    engine = engine_type()
    try:
        fresh_log()
        assert engine_type.set_use_reflection_optimization(not before) is None
        assert engine_type.use_reflection_optimization is (not before)
        assert engine.use_reflection_optimization is (not before)
        # Every read asks the managed static; nothing is kept on this side.
        assert len(calls("ReportingEngine", "getsa_UseReflectionOptimization")) == 2
        engine.set_use_reflection_optimization(before)  # the static setter, reached through an instance
        assert reporting.ReportingEngine().use_reflection_optimization is before
        assert calls("ReportingEngine", "setsa_UseReflectionOptimization") == [
            str(not before).lower(), str(before).lower()]
    finally:
        engine_type.set_use_reflection_optimization(before)


def test_the_static_setter_takes_exactly_one_bool():
    fresh_log()
    for args, kwargs, message in (((0,), {}, "^can't build bool from 'int'$"),
                                  ((None,), {}, "^can't build bool from 'NoneType'$"),
                                  ((), {"value": True}, "takes no keyword arguments"),
                                  ((), {}, r"takes exactly one argument \(0 given\)"),
                                  ((True, False), {}, r"takes exactly one argument \(2 given\)")):
        with pytest.raises(TypeError, match=message):
            reporting.ReportingEngine.set_use_reflection_optimization(*args, **kwargs)
    assert calls("ReportingEngine", "setsa_UseReflectionOptimization") == []


def test_the_static_field_is_not_assignable():
    engine = reporting.ReportingEngine()
    before = reporting.ReportingEngine.use_reflection_optimization
    with pytest.raises(TypeError):
        reporting.ReportingEngine.use_reflection_optimization = not before
    with pytest.raises(AttributeError):
        engine.use_reflection_optimization = not before
    assert reporting.ReportingEngine.use_reflection_optimization is before


BUILD_REPORT = [
    (lambda s: (((s, s),), {}), "call_000_BuildReport", "kind16"),   # a tuple or list of two is one source
    (lambda s: (([s, s],), {}), "call_000_BuildReport", "kind15"),
    (lambda s: ((s, None), {}), "call_001_BuildReport", "SRC, None"),
    (lambda s: ((s, "orders"), {}), "call_001_BuildReport", 'SRC, "orders"'),
    (lambda s: (([s, s], ["a", "b"]), {}), "call_002_BuildReport", "obj, obj"),
    (lambda s: (((s,), ("a",)), {}), "call_002_BuildReport", "seq, seq"),
    (lambda s: ((), {"data_sources": None, "data_source_names": None}), "call_002_BuildReport", "null, null"),
    (lambda s: ((), {"data_source": s, "data_source_name": None}), "call_001_BuildReport", "SRC, None"),
]


def test_build_report_trial_order():
    engine = reporting.ReportingEngine()
    document = scrivel.Document()
    source = reporting.CsvDataSource("data.csv")
    for make, delegate, token in BUILD_REPORT:
        args, kwargs = make(source)
        fresh_log()
        assert engine.build_report(document, *args, **kwargs) is False
        expected = "%s, %s, %s" % (handle(engine), handle(document), token.replace("SRC", handle(source)))
        assert reached("ReportingEngine", ["call_%03d_BuildReport" % n for n in range(3)]) == {
            delegate: [expected]}, token


def test_build_report_with_a_dict_lists_three_failures():
    engine = reporting.ReportingEngine()
    with pytest.raises(TypeError) as excinfo:
        engine.build_report(scrivel.Document(), {"a": 1})
    assert texts(excinfo) == ["unknown variant type", "unknown variant type", "can't build Array value from 'dict'"]


# ---- data sources: each class keeps its own constructor order ------------------------------

SOURCE_ORDERS = [
    # CsvDataSource: path, path+options, stream, stream+options
    ("CsvDataSource", lambda o: ((None,), {}), 0, "None"),
    ("CsvDataSource", lambda o: ((io.BytesIO(b"a;b"),), {}), 2, "obj"),
    ("CsvDataSource", lambda o: (("a.csv", None), {}), 1, '"a.csv", null'),
    ("CsvDataSource", lambda o: (("a.csv", o(reporting.CsvDataLoadOptions)), {}), 1, '"a.csv", OPT'),
    ("CsvDataSource", lambda o: ((io.BytesIO(), None), {}), 3, "obj, null"),
    ("CsvDataSource", lambda o: ((), {"csv_stream": None}), 2, "null"),
    # JsonDataSource: both single-argument forms first
    ("JsonDataSource", lambda o: ((None,), {}), 0, "None"),
    ("JsonDataSource", lambda o: ((io.BytesIO(b"{}"),), {}), 1, "obj"),
    ("JsonDataSource", lambda o: (("a.json", None), {}), 2, '"a.json", null'),
    ("JsonDataSource", lambda o: ((io.BytesIO(), o(reporting.JsonDataLoadOptions)), {}), 3, "obj, OPT"),
    ("JsonDataSource", lambda o: ((), {"json_stream": None}), 1, "null"),
    # XmlDataSource: a second None is a schema, never options
    ("XmlDataSource", lambda o: ((None,), {}), 0, "None"),
    ("XmlDataSource", lambda o: ((io.BytesIO(),), {}), 1, "obj"),
    ("XmlDataSource", lambda o: (("a.xml", None), {}), 2, '"a.xml", None'),
    ("XmlDataSource", lambda o: ((io.BytesIO(), None), {}), 3, "obj, null"),
    ("XmlDataSource", lambda o: ((io.BytesIO(), io.BytesIO()), {}), 3, "obj, obj"),
    ("XmlDataSource", lambda o: (("a.xml", o(reporting.XmlDataLoadOptions)), {}), 4, '"a.xml", OPT'),
    ("XmlDataSource", lambda o: (("a.xml",), {"options": None}), 4, '"a.xml", null'),
    ("XmlDataSource", lambda o: ((io.BytesIO(), o(reporting.XmlDataLoadOptions)), {}), 5, "obj, OPT"),
    ("XmlDataSource", lambda o: (("a.xml", "a.xsd", None), {}), 6, '"a.xml", "a.xsd", null'),
    ("XmlDataSource", lambda o: ((io.BytesIO(), io.BytesIO(), None), {}), 7, "obj, obj, null"),
    ("XmlDataSource", lambda o: ((), {"xml_stream": None, "xml_schema_stream": None}), 3, "null, null"),
]


@pytest.mark.parametrize("name", ["CsvDataSource", "JsonDataSource", "XmlDataSource"])
def test_data_source_constructor_orders(name):
    cls = getattr(reporting, name)
    for row, (_, make, number, token) in enumerate(row for row in SOURCE_ORDERS if row[0] == name):
        made = []

        def options(option_class):
            made.append(option_class())
            return made[-1]

        args, kwargs = make(options)
        fresh_log()
        assert type(cls(*args, **kwargs)) is cls
        if made:
            token = token.replace("OPT", handle(made[0]))
        assert reached(name, ["ctor_%03d_%s" % (n, name) for n in range(8)]) == {
            "ctor_%03d_%s" % (number, name): [token]}, row


def test_data_source_calls_without_a_match_list_every_failure():
    fresh_log()
    for make, count, checks in (
            (lambda: reporting.CsvDataSource(5), 4,
             {0: "can't build String from 'int'", 2: "can't build Stream from 'int'"}),
            (lambda: reporting.JsonDataSource("a.json", reporting.CsvDataLoadOptions()), 4,
             {2: "can't build JsonDataLoadOptions value from 'tovrin.scrivel.reporting.CsvDataLoadOptions'"}),
            (lambda: reporting.XmlDataSource("a.xml", io.BytesIO()), 8,
             {2: "can't build String from '_io.BytesIO'",
              4: "can't build XmlDataLoadOptions value from '_io.BytesIO'"}),
            (lambda: reporting.XmlDataSource(io.BytesIO(), "a.xsd"), 8, {3: "can't build Stream from 'str'"}),
            (lambda: reporting.CsvDataLoadOptions(1), 2, {1: "can't build bool from 'int'"})):
        with pytest.raises(TypeError) as excinfo:
            make()
        entries = texts(excinfo)
        assert len(entries) == count and {n: entries[n] for n in checks} == checks, entries
    assert not any("::ctor_" in line and "LoadOptions" not in line for line in standin.log_lines())
    with pytest.raises(TypeError) as excinfo:
        reporting.CsvDataLoadOptions(1)
    # The parser's own refusal of the first form stands first in the list.
    assert texts(excinfo)[0].startswith("CsvDataLoadOptions()")


def test_a_one_constructor_load_option_class_raises_the_parser_error_itself():
    with pytest.raises(TypeError) as excinfo:
        reporting.JsonDataLoadOptions(1)
    assert isinstance(excinfo.value.args[0], str)


def test_exact_date_time_parse_formats_take_any_iterable():
    options = reporting.JsonDataLoadOptions()
    fresh_log()
    options.exact_date_time_parse_formats = ["yyyy-MM-dd", "dd.MM.yyyy"]
    options.exact_date_time_parse_formats = "yyyy"  # kept: handed over as the iterable of its characters
    options.exact_date_time_parse_formats = iter(["yyyy"])
    options.exact_date_time_parse_formats = None
    own = handle(options)
    assert calls("JsonDataLoadOptions", "set_ExactDateTimeParseFormats") == [
        "%s, obj" % own, "%s, obj" % own, "%s, obj" % own, "%s, null" % own]
    fresh_log()
    with pytest.raises(TypeError, match="^can't build IEnumerable value from 'int'$"):
        options.exact_date_time_parse_formats = 5
    assert calls("JsonDataLoadOptions", "set_ExactDateTimeParseFormats") == []


# ---- characters: exactly one UTF-16 code unit ----------------------------------------------

@pytest.mark.parametrize("make, attr, delegate", [
    (reporting.CsvDataLoadOptions, "delimiter", "set_Delimiter"),
    (reporting.CsvDataLoadOptions, "comment_char", "set_CommentChar"),
    (settings.Odso, "column_delimiter", "set_ColumnDelimiter"),
])
def test_character_properties_take_one_utf16_code_unit(make, attr, delegate):
    obj = make()
    fresh_log()
    setattr(obj, attr, ";")
    setattr(obj, attr, "\u00e9")
    assert calls(type(obj).__name__, delegate) == ["%s, 59" % handle(obj), "%s, 233" % handle(obj)]
    assert getattr(obj, attr) == "\u00e9"
    fresh_log()
    for value, message in (("", "string must contain one UTF-16 code unit"),
                           (";;", "string must contain one UTF-16 code unit"),
                           ("\U0001F600", "string must contain one UTF-16 code unit"),
                           (None, "can't build Char from 'NoneType'"),
                           (59, "can't build Char from 'int'")):
        with pytest.raises(TypeError) as excinfo:
            setattr(obj, attr, value)
        assert str(excinfo.value) == message
    assert calls(type(obj).__name__, delegate) == []
    assert getattr(obj, attr) == "\u00e9"


# ---- settings: member names are literals ---------------------------------------------------

LITERAL_NAMES = [
    (settings.CompatibilityOptions, "ui_compat_97_to_2003", "set_UICompat97To2003", "ui_compat97_to2003"),
    (settings.CompatibilityOptions, "use_single_borderfor_contiguous_cells",
     "set_UseSingleBorderforContiguousCells", "use_single_border_for_contiguous_cells"),
    (settings.CompatibilityOptions, "line_wrap_like_word6", "set_LineWrapLikeWord6", "line_wrap_like_word_6"),
    (settings.MailMergeSettings, "do_not_supress_blank_lines", "set_DoNotSupressBlankLines",
     "do_not_suppress_blank_lines"),
]


def test_settings_properties_keep_their_literal_names():
    for cls, attr, delegate, regular in LITERAL_NAMES:
        obj = wrap(cls)
        fresh_log()
        setattr(obj, attr, True)
        assert calls(cls.__name__, delegate) == ["%s, true" % handle(obj)]
        assert getattr(obj, attr) is True
        assert not hasattr(obj, regular)
        with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
            setattr(obj, attr, 0)
        assert getattr(obj, attr) is True


def test_settings_enumeration_names_are_literals():
    names = list(settings.Compatibility.__members__)
    assert len(names) == 71
    for name in ("UI_COMPAT_97_TO_2003", "USE_SINGLE_BORDERFOR_CONTIGUOUS_CELLS", "DO_NOT_SNAP_TO_GRID_IN_CELL",
                 "TRUNCATE_FONT_HEIGHT_LIKE_WP6", "USE_FE_LAYOUT"):
        assert name in names
    assert names.index("UI_COMPAT_97_TO_2003") == names.index("USE_FE_LAYOUT") + 1
    assert list(settings.MsWordVersion.__members__) == [
        "WORD2000", "WORD2002", "WORD2003", "WORD2007", "WORD2010", "WORD2013", "WORD2016", "WORD2019"]


def test_optimize_for_takes_a_version_number():
    options = wrap(settings.CompatibilityOptions)
    fresh_log()
    options.optimize_for(version=settings.MsWordVersion.WORD2010)
    assert calls("CompatibilityOptions", "call_000_OptimizeFor") == [
        "%s, %d" % (handle(options), settings.MsWordVersion.WORD2010)]
    fresh_log()
    with pytest.raises(TypeError, match="^can't build 'Int32' from 'bool'$"):
        options.optimize_for(True)
    with pytest.raises(TypeError):
        options.optimize_for()
    assert calls("CompatibilityOptions", "call_000_OptimizeFor") == []


def test_odso_object_properties_take_none_or_their_own_class():
    merge = settings.MailMergeSettings()
    odso = settings.Odso()
    fresh_log()
    merge.odso = None
    merge.odso = odso
    odso.field_map_datas = None
    odso.recipient_datas = None
    assert calls("MailMergeSettings", "set_Odso") == ["%s, null" % handle(merge), "%s, %s" % (handle(merge), handle(odso))]
    assert calls("Odso", "set_FieldMapDatas") == ["%s, null" % handle(odso)]
    assert calls("Odso", "set_RecipientDatas") == ["%s, null" % handle(odso)]
    odso.table_name = "still usable"  # the object keeps its own handle after being assigned
    with pytest.raises(TypeError, match="^can't build Odso value from 'tovrin.scrivel.settings.MailMergeSettings'$"):
        merge.odso = merge
    with pytest.raises(TypeError, match="^can't build OdsoFieldMapDataCollection value from "
                                        "'tovrin.scrivel.settings.OdsoRecipientDataCollection'$"):
        odso.field_map_datas = settings.OdsoRecipientDataCollection()


# ---- Odso and web-extension collections: item assignment ------------------------------------

ITEM_COLLECTIONS = [
    (settings.OdsoFieldMapDataCollection, settings.OdsoFieldMapData, "value", settings.OdsoRecipientData),
    (settings.OdsoRecipientDataCollection, settings.OdsoRecipientData, "value", settings.OdsoFieldMapData),
    (webext.TaskPaneCollection, webext.TaskPane, "item", webext.WebExtensionReference),
    (webext.WebExtensionBindingCollection, webext.WebExtensionBinding, "item", webext.WebExtensionProperty),
    (webext.WebExtensionPropertyCollection, webext.WebExtensionProperty, "item", webext.WebExtensionBinding),
    (webext.WebExtensionReferenceCollection, webext.WebExtensionReference, "item", webext.TaskPane),
]
ITEM_IDS = [row[0].__name__ for row in ITEM_COLLECTIONS]


@pytest.mark.parametrize("cls, element, keyword, other", ITEM_COLLECTIONS, ids=ITEM_IDS)
def test_item_assignment(cls, element, keyword, other):
    items = collection(cls, element.__name__, 2)
    item = wrap(element)
    fresh_log()
    items[1] = item
    items[0] = None
    assert calls(cls.__name__, "btp_SqSetItem") == [
        "%s, 1, %s" % (handle(items), handle(item)), "%s, 0, null" % handle(items)]
    stored = items[1]
    assert type(stored) is element and stored == item and stored is not item
    listed = list(items)
    assert listed[0] is None and type(listed[1]) is element and listed[1] == item
    fresh_log()
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[2] = item  # the managed side reports it out of range
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[-1] = item  # handed over unchanged
    assert [args.split(", ")[1] for args in calls(cls.__name__, "btp_SqSetItem")] == ["2", "-1"]
    fresh_log()
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[2 ** 32] = item
    with pytest.raises(ValueError, match="^elements removing not supported$"):
        del items[1]
    with pytest.raises(TypeError, match="^can't build %s value from 'str'$" % element.__name__):
        items[1] = "x"
    with pytest.raises(TypeError):
        items[0:1] = [item]
    with pytest.raises(TypeError):
        len(items)
    assert calls(cls.__name__, "btp_SqSetItem") == []
    assert items[1] == item  # neither removed nor replaced
    fresh_log()
    items.add(**{keyword: None})
    assert calls(cls.__name__, "call_000_Add") == ["%s, null" % handle(items)]
    stranger = wrap(other)
    with pytest.raises(TypeError) as excinfo:
        items.add(stranger)
    assert str(excinfo.value) == "can't build %s value from '%s'" % (element.__name__, full_name(stranger))
    assert len(calls(cls.__name__, "call_000_Add")) == 1


@pytest.mark.parametrize("cls, element", [(vba.VbaModuleCollection, "VbaModule"),
                                          (vba.VbaReferenceCollection, "VbaReference")])
def test_vba_collections_read_by_position_only(cls, element):
    items = collection(cls, element, 2)
    assert type(items[0]) is getattr(vba, element)
    assert [type(item) for item in items] == [getattr(vba, element)] * 2
    with pytest.raises(TypeError):
        items["Module1"]
    check_items_read_only(items)


def test_vba_arguments():
    modules = wrap(vba.VbaModuleCollection)
    fresh_log()
    assert modules.get_by_name(name="Module1") is None
    assert modules.add(None) is None
    assert modules.remove(module=None) is None
    assert calls("VbaModuleCollection", "call_000_GetByName") == ['%s, "Module1"' % handle(modules)]
    assert calls("VbaModuleCollection", "call_000_Add") == ["%s, null" % handle(modules)]
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        modules.get_by_name(5)
    with pytest.raises(TypeError, match="^can't build VbaModule value from 'tovrin.scrivel.vba.VbaProject'$"):
        modules.add(vba.VbaProject())
    document = scrivel.Document()
    fresh_log()
    document.vba_project = None
    assert calls("Document", "set_VbaProject") == ["%s, null" % handle(document)]
    with pytest.raises(TypeError, match="^can't build VbaProject value from 'tovrin.scrivel.vba.VbaModule'$"):
        document.vba_project = vba.VbaModule()


def test_vba_source_is_text_passed_unchanged():
    module = vba.VbaModule()
    source = 'Sub Main()\r\n  MsgBox "gr\u00fc\u00df \u4e16\u754c \U0001F600"\r\nEnd Sub'
    module.source_code = source
    assert module.source_code == source
    fresh_log()
    module.source_code = None
    assert calls("VbaModule", "set_SourceCode") == ["%s, None" % handle(module)]


# ---- find and replace -----------------------------------------------------------------------

BACKWARD = replacing.FindReplaceDirection.BACKWARD

REPLACE_ORDER = [
    ((), {}, 0, ""),
    ((BACKWARD,), {}, 1, str(int(BACKWARD))),
    ((), {"direction": BACKWARD}, 1, str(int(BACKWARD))),
    ((2.9,), {}, 1, "2"),
    ((None,), {}, 2, "null"),  # None fails the integer first
    ((), {"replacing_callback": None}, 2, "null"),
    ((BACKWARD, None), {}, 3, "%d, null" % BACKWARD),
    ((), {"replacing_callback": None, "direction": BACKWARD}, 3, "%d, null" % BACKWARD),
]


def test_find_replace_options_constructor_order():
    forms = ["ctor_%03d_FindReplaceOptions" % n for n in range(4)]
    for args, kwargs, number, token in REPLACE_ORDER:
        fresh_log()
        assert type(replacing.FindReplaceOptions(*args, **kwargs)) is replacing.FindReplaceOptions
        assert reached("FindReplaceOptions", forms) == {forms[number]: [token]}, (args, kwargs)


def test_find_replace_options_without_a_match():
    for value in (True, "forward"):
        with pytest.raises(TypeError) as excinfo:
            replacing.FindReplaceOptions(value)
        entries = texts(excinfo)
        name = type(value).__name__
        assert len(entries) == 4
        assert entries[1:] == ["can't build 'Int32' from '%s'" % name,
                               "can't build IReplacingCallback value from '%s'" % name,
                               "can't build 'Int32' from '%s'" % name]


def test_replacing_callbacks_are_managed_objects_only():
    class Callback:
        def replacing(self, args):
            return 0

    options = replacing.FindReplaceOptions()
    with pytest.raises(TypeError, match="^can't build IReplacingCallback value from 'Callback'$"):
        options.replacing_callback = Callback()
    callback = wrap(replacing.IReplacingCallback)
    options.replacing_callback = callback
    assert type(options.replacing_callback) is replacing.IReplacingCallback
    options.replacing_callback = None
    assert options.replacing_callback is None
    fresh_log()
    assert callback.replacing(None) == 0
    assert calls("IReplacingCallback", "call_000_Replacing") == ["%s, null" % handle(callback)]
    with pytest.raises(TypeError) as excinfo:
        replacing.IReplacingCallback._reinterpret_obj(options)
    assert str(excinfo.value) == ("cannot convert from  'tovrin.scrivel.replacing.FindReplaceOptions' "
                                  "to 'tovrin.scrivel.replacing.IReplacingCallback'")


# ---- theme colours: exactly tovrin.canvix.Color, the record passed whole ----------------------

class _PosingAsColor:
    """Claims to be a Color to isinstance() without holding one."""
    __class__ = property(lambda self: canvix.Color)


def test_theme_colours_take_only_drawing_colours():
    colours = wrap(themes.ThemeColors)
    colours.light2 = canvix.Color(1, 2, 3, 4)
    fresh_log()
    for value, name in ((None, "NoneType"), (5, "int"), ("red", "str"), ((255, 255, 0, 0), "tuple"),
                        (_PosingAsColor(), "_PosingAsColor"), (canvix.Point(1, 2), "tovrin.canvix.Point")):
        with pytest.raises(TypeError) as excinfo:
            colours.light2 = value
        assert str(excinfo.value) == "argument should be Color, not '%s'" % name
    assert calls("ThemeColors", "set_Light2") == []
    assert colours.light2 == canvix.Color(1, 2, 3, 4)


def test_theme_colours_cross_as_whole_records():
    first, second = wrap(themes.ThemeColors), wrap(themes.ThemeColors)
    first.dark1 = canvix.Color.red
    second.light2 = first.dark1
    copied = second.light2
    # The state word travels with the components: a named colour stays named.
    assert copied == canvix.Color.red and copied.is_named_color
    assert copied != canvix.Color.from_argb(255, 255, 0, 0)
    one, two = first.dark1, first.dark1
    assert one is not two and one == two and type(one) is canvix.Color


def test_theme_colour_managed_failures():
    colours = wrap(themes.ThemeColors)
    colours.accent3 = canvix.Color(9, 8, 7, 6)
    for delegate in ("get_Accent3", "set_Accent3"):
        standin.script_raise(ASSEMBLY, host("ThemeColors"), delegate, "System.InvalidOperationException", "locked")
    with pytest.raises(RuntimeError, match="locked"):
        colours.accent3
    with pytest.raises(RuntimeError, match="locked"):
        colours.accent3 = canvix.Color(1, 1, 1, 1)


# ---- constructors without parameters ----------------------------------------------------------

SURPLUS_ARGUMENTS = [
    (settings.HyphenationOptions, (), {"auto_hyphenation": True}),
    (settings.MailMergeSettings, (1,), {}),
    (settings.Odso, (), {"table_name": "t"}),
    (settings.OdsoRecipientDataCollection, (None,), {}),
    (themes.Theme, (1,), {}),
    (vba.VbaProject, ("Project",), {}),
    (vba.VbaModule, (), {"name": "Module1"}),
    (webext.TaskPane, (), {"row": 1}),
    (webext.WebExtensionReference, ("id",), {}),
    (webext.WebExtensionBinding, ("id",), {}),        # two required arguments missing
    (reporting.ReportingEngine, (1,), {}),
    (reporting.XmlDataLoadOptions, (), {"always_generate_root_object": True}),
]


def test_surplus_constructor_arguments_make_no_managed_object():
    for cls, args, kwargs in SURPLUS_ARGUMENTS:
        cls._type_of()
        before = standin.live_handles()
        fresh_log()
        with pytest.raises(TypeError):
            cls(*args, **kwargs)
        assert calls(cls.__name__, "ctor_000_%s" % cls.__name__) == [], cls
        assert standin.live_handles() == before, cls


# ---- passwords pass through and are shown nowhere ---------------------------------------------

def test_passwords_reach_the_managed_side_unchanged():
    protection = wrap(settings.WriteProtection)
    fresh_log()
    protection.set_password("s3cret")
    protection.set_password(None)
    assert protection.validate_password(password="p\u00e4ss w\u00f6rd \U0001F600") is False
    own = handle(protection)
    assert calls("WriteProtection", "call_000_SetPassword") == ['%s, "s3cret"' % own, "%s, None" % own]
    assert calls("WriteProtection", "call_000_ValidatePassword") == [
        '%s, "p\u00e4ss w\u00f6rd \U0001F600"' % own]
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        protection.set_password(b"s3cret")
    assert str(excinfo.value) == "can't build String from 'bytes'"  # the type, never the value
    with pytest.raises(TypeError):
        protection.validate_password()
    assert calls("WriteProtection", "call_000_SetPassword") == []


def test_passwords_never_appear_in_output_or_errors(isolated):
    secret = "Quokka-7731-pw"
    result = isolated("""
        import standin, interop_probe
        import tovrin.scrivel as s
        cls = s.settings.WriteProtection
        cls._type_of()
        protection = interop_probe.wrap(cls, standin.new_object(%r))
        secret = %r
        standin.log()
        protection.set_password(secret)
        print("valid", protection.validate_password(secret))
        standin.script_raise(%r, %r, "call_000_SetPassword", "System.ArgumentException", "password rejected")
        try:
            protection.set_password(secret)
        except RuntimeError as error:
            print("raised", secret in str(error) or secret in repr(error))
        try:
            protection.set_password(secret.encode())
        except TypeError as error:
            print("refused", secret in str(error))
        print("reached", sum(secret in line for line in standin.log_lines()))
        del protection
    """ % (managed_name("WriteProtection"), secret, ASSEMBLY, host("WriteProtection")),
        COREHOST_TRACE="1")
    assert result.returncode == 0, result.stderr
    assert "CLR host tracing enabled" in result.stdout  # the host traced all the while
    assert secret not in result.stdout and secret not in result.stderr
    lines = [line for line in result.stdout.splitlines() if line.split(" ")[0] in ("valid", "raised", "refused", "reached")]
    assert lines == ["valid False", "raised False", "refused False", "reached 3"]
