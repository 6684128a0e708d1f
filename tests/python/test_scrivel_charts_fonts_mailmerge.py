"""Charts, OLE controls, fonts, layout, rendering, framesets, mail merge,
office math and notes: what their members do beyond the shapes the
conformance test covers. Which overload a call reaches (the series `add`
group among them), byte buffers lent to font sources for one call only,
the static member of FontSettings, the interface wrappers (casts, the
by-reference value of a data source), the keyword names that differ by
class, the typed collections, and the failures of hosts that did not bind."""

import datetime
import io

import pytest

import interop_probe
import registered_types
import standin
import tovrin.canvix as canvix
import tovrin.scrivel as scrivel
from scrivel_members import ASSEMBLY, args_after_handle, calls, collection, fresh_log, host, single, texts, wrap

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

charts = scrivel.drawing.charts
ole = scrivel.drawing.ole
fonts = scrivel.fonts
layout = scrivel.layout
rendering = scrivel.rendering
mailmerging = scrivel.mailmerging

UNCONVERTIBLE_INTERFACE = "cannot convert from  '%s' to '%s'"  # two blanks after "from"


# ---- chart series: the add group and its typed forms -----------------------------------

ADD_DELEGATES = ("call_000_Add", "call_001_Add", "call_002_Add", "call_003_Add",
                 "call_000_AddDouble", "call_000_AddDate")
A_DAY = datetime.datetime(2020, 1, 2)


@pytest.mark.parametrize("call, delegate, args", [
    (lambda c: c.add("S", ["a", "b"], [1, 2.5]), "call_000_Add", '"S", obj, obj'),
    (lambda c: c.add(None, None, None), "call_000_Add", "None, null, null"),
    (lambda c: c.add("S", "ab", (1, 2)), "call_000_Add", '"S", seq, seq'),
    (lambda c: c.add("S", x_values=[1.0], y_values=[2.0]), "call_001_Add", '"S", obj, obj'),
    (lambda c: c.add("S", dates=[A_DAY], values=[1.0]), "call_002_Add", '"S", obj, obj'),
    (lambda c: c.add("S", [1.0], [2.0], [3.0]), "call_003_Add", '"S", obj, obj, obj'),
    (lambda c: c.add("S", [1.0], [2.0], bubble_sizes=(3.0,)), "call_003_Add", '"S", obj, obj, seq'),
    (lambda c: c.add_double("S", [1.0, 2.0], [3.0, 4.0]), "call_000_AddDouble", '"S", obj, obj'),
    (lambda c: c.add_date("S", [A_DAY], [1.0]), "call_000_AddDate", '"S", obj, obj'),
])
def test_series_add_reaches_one_overload(call, delegate, args):
    all_series = wrap(charts.ChartSeriesCollection)
    fresh_log()
    # The stand-in answers with no series: the result is None, not an error.
    assert call(all_series) is None
    assert args_after_handle("ChartSeriesCollection", delegate) == [args]
    assert sum(len(calls("ChartSeriesCollection", d)) for d in ADD_DELEGATES) == 1


@pytest.mark.parametrize("categories, item_type", [([1.0, 2.0], "float"), ([A_DAY], "datetime.datetime")])
def test_series_add_by_position_takes_any_lists_for_categories(categories, item_type):
    # Kept: the array converters do not look at items, so by position the
    # categories overload takes two lists whatever they hold; the managed
    # side then reads the categories and refuses the items.
    all_series = wrap(charts.ChartSeriesCollection)
    fresh_log()
    with pytest.raises(TypeError, match="^can't build String from '%s'$" % item_type):
        all_series.add("S", categories, [3.0])
    assert args_after_handle("ChartSeriesCollection", "call_000_Add") == ['"S", obj, obj']
    assert sum(len(calls("ChartSeriesCollection", d)) for d in ADD_DELEGATES) == 1


def test_series_add_that_fits_no_overload_lists_four_failures():
    all_series = wrap(charts.ChartSeriesCollection)
    fresh_log()
    for args, entries in (
        ((), ["add() missing required argument 'series_name' (pos 1)"] * 4),
        # Each overload in turn, by its own keyword names.
        (("S",), ["add() missing required argument '%s' (pos 2)" % name
                  for name in ("categories", "x_values", "dates", "x_values")]),
        (("S", 1, []), ["can't build Array value from 'int'"] * 4),
    ):
        with pytest.raises(TypeError) as excinfo:
            all_series.add(*args)
        assert texts(excinfo) == entries
    assert sum(len(calls("ChartSeriesCollection", d)) for d in ADD_DELEGATES) == 0


def test_a_wrapper_stands_for_an_array_only_when_the_managed_side_says_so():
    all_series = wrap(charts.ChartSeriesCollection)
    other = wrap(charts.ChartSeries)
    with pytest.raises(TypeError) as excinfo:
        all_series.add("S", other, [])
    assert texts(excinfo) == ["can't build Array value from 'tovrin.scrivel.drawing.charts.ChartSeries'"] * 4


def test_a_managed_failure_in_the_categories_overload_ends_the_trial():
    all_series = wrap(charts.ChartSeriesCollection)
    standin.script_raise(ASSEMBLY, host("ChartSeriesCollection"), "call_000_Add",
                         "System.ArgumentException", "categories are not text")
    standin.log()
    with pytest.raises(RuntimeError, match="categories are not text"):
        all_series.add("S", [1.0], [2.0])
    assert calls("ChartSeriesCollection", "call_001_Add") == []


# ---- typed collections of this area: item access and iteration --------------------------

COLLECTIONS = [
    (charts.ChartSeriesCollection, charts.ChartSeries),
    (charts.ChartDataPointCollection, charts.ChartDataPoint),
    (charts.ChartDataLabelCollection, charts.ChartDataLabel),
    (charts.ChartLegendEntryCollection, charts.ChartLegendEntry),
    (ole.Forms2OleControlCollection, ole.Forms2OleControl),
    (scrivel.framesets.FramesetCollection, scrivel.framesets.Frameset),
    (fonts.FontInfoCollection, fonts.FontInfo),
]


@pytest.mark.parametrize("cls, element_cls", COLLECTIONS, ids=[c.__name__ for c, _ in COLLECTIONS])
def test_collections_index_and_iterate_as_their_element(cls, element_cls):
    items = collection(cls, element_cls, 3)
    assert items.count == 3
    assert type(items[2]) is element_cls
    assert [type(item) for item in items] == [element_cls] * 3
    fresh_log()
    for index in (3, -1):
        with pytest.raises(IndexError, match="list index out of range"):
            items[index]
    # No length slot: a negative index reaches the managed side unchanged.
    assert [args.split(", ")[0] for args in args_after_handle(cls.__name__, "btp_SqGetItem")] == ["3", "-1"]
    for refused in (lambda: len(items), lambda: items[0:2], lambda: items["a"]):
        with pytest.raises(TypeError):
            refused()
    with pytest.raises(TypeError):
        items[0] = None


def test_membership_in_font_infos_compares_font_objects_never_names():
    infos = collection(fonts.FontInfoCollection, fonts.FontInfo, 2)
    fresh_log()
    # Kept: `in` iterates and compares FontInfo objects, so a name is never found.
    assert ("Arial" in infos) is False
    assert calls("FontInfoCollection", "call_000_Contains") == []
    assert not [line for line in standin.log_lines() if "IsEqualsOfObj" in line]
    # An element read from the collection is found through managed equality.
    assert infos[0] in infos
    assert infos.contains("Arial") is False
    assert args_after_handle("FontInfoCollection", "call_000_Contains") == ['"Arial"']


def test_mapped_data_fields_iterate_the_managed_items_without_length_or_index():
    fields = collection(mailmerging.MappedDataFieldCollection, "System.String", 2)
    assert list(fields) == ["s0", "s1"] and fields.count == 2
    with pytest.raises(TypeError):
        len(fields)
    with pytest.raises(TypeError):
        fields["a"]


def test_math_and_notes_iterate_their_children_as_plain_nodes():
    for cls in (scrivel.math.OfficeMath, scrivel.notes.Footnote):
        node = collection(cls, "Tovrin.Scrivel.Paragraph", 2)
        assert [type(child) for child in node] == [scrivel.Node, scrivel.Node]
        assert list(wrap(cls)) == []


def test_an_ole_control_downcast_and_inherited_members():
    control = wrap(ole.Forms2OleControl)
    assert isinstance(control, ole.OleControl)
    fresh_log()
    assert control.name == "" and type(control.type) is int
    # `name` belongs to the base: its host serves it with the derived object's handle.
    assert len(calls("OleControl", "get_Name")) == 1
    assert wrap(ole.OleControl).as_forms2_ole_control() is None


# ---- members inherited from a base class run through the base's host --------------------

@pytest.mark.parametrize("cls, member, owner, delegate", [
    (fonts.TableSubstitutionRule, "enabled", "FontSubstitutionRule", "get_Enabled"),
    (fonts.FontConfigSubstitutionRule, "enabled", "FontConfigSubstitutionRule", "get_Enabled"),  # its own
    (fonts.FileFontSource, "priority", "FontSourceBase", "get_Priority"),
    (fonts.FileFontSource, "type", "FileFontSource", "get_Type"),  # shadows the base's
    (mailmerging.FieldMergingArgs, "field_name", "FieldMergingArgsBase", "get_FieldName"),
    (mailmerging.FieldMergingArgs, "text", "FieldMergingArgs", "get_Text"),
])
def test_inherited_and_shadowing_members(cls, member, owner, delegate):
    obj = wrap(cls)
    fresh_log()
    getattr(obj, member)
    assert len(calls(owner, delegate)) == 1
    others = {"FontSubstitutionRule", "FontConfigSubstitutionRule", "FontSourceBase", "FileFontSource",
              "FieldMergingArgsBase", "FieldMergingArgs"} - {owner}
    assert all(calls(other, delegate) == [] for other in others)


def test_a_base_class_cast_gives_the_base_wrapper():
    result = fonts.FontSubstitutionRule._cast_as(wrap(fonts.TableSubstitutionRule))
    assert result.success and type(result.item) is fonts.FontSubstitutionRule


# ---- interfaces: the interface form of the cast protocol ----------------------------------

INTERFACES = [charts.IChartDataPoint, layout.IPageLayoutCallback, mailmerging.IMailMergeDataSource,
              mailmerging.IMailMergeDataSourceRoot, mailmerging.IFieldMergingCallback,
              mailmerging.IMailMergeCallback]
INTERFACE_IDS = [i.__name__ for i in INTERFACES]


def python_name(cls):
    """The type's name as the interpreter reports it (its tp_name)."""
    return cls.__qualname__ if cls.__module__ == "builtins" else "%s.%s" % (cls.__module__, cls.__qualname__)


@pytest.mark.parametrize("interface", INTERFACES, ids=INTERFACE_IDS)
def test_interface_casts_take_wrappers_only(interface):
    with pytest.raises(TypeError, match="type has no available constructor"):
        interface()
    paragraph = wrap(scrivel.Paragraph)
    fresh_log()
    for argument in (5, paragraph, interface):
        with pytest.raises(TypeError) as excinfo:
            interface._reinterpret_obj(argument)
        assert str(excinfo.value) == UNCONVERTIBLE_INTERFACE % (python_name(type(argument)), python_name(interface))
    # Objects that are no wrappers never reach the managed side.
    assert interface._is_assignable(object()) is False
    assert interface._cast_as(object()).success is False
    assert interface._cast_as(None).success is False
    assert [line for line in standin.log_lines() if host(interface.__name__) in line] == []
    # A wrapper of an unrelated class is asked about; the stand-in's "as" cast answers with no object.
    assert interface._cast_as(paragraph).item is None
    assert interface._is_assignable(paragraph) is False
    assert len(calls(interface.__name__, "btp_CastAs")) == 1
    assert len(calls(interface.__name__, "btp_IsAssignable")) == 1


def test_a_series_cast_to_its_data_point_interface_uses_the_interface_delegates():
    series = wrap(charts.ChartSeries)
    result = charts.IChartDataPoint._cast_as(series)
    assert result.success and type(result.item) is charts.IChartDataPoint
    point = result.item
    fresh_log()
    point.explosion = 4
    assert point.explosion == 4
    point.bubble_3d = True
    assert point.marker is None
    assert len(calls("IChartDataPoint", "set_Explosion")) == 1
    assert len(calls("IChartDataPoint", "get_Marker")) == 1
    assert calls("ChartSeries", "set_Explosion") == []
    with pytest.raises(TypeError, match="can't build bool from 'int'"):
        point.invert_if_negative = 0


def test_a_failed_cast_with_a_pending_error_raises_it():
    series = wrap(charts.ChartSeries)
    standin.script_raise(ASSEMBLY, host("IChartDataPoint"), "btp_CastAs", "System.InvalidCastException", "no cast")
    with pytest.raises(RuntimeError, match="no cast"):
        charts.IChartDataPoint._cast_as(series)


@pytest.mark.parametrize("status", [-1, -2])
def test_a_negative_cast_status_without_an_error_is_a_system_error(status):
    series = wrap(charts.ChartSeries)
    standin.script_result(ASSEMBLY, host("IChartDataPoint"), "btp_CastAs", status)
    try:
        with pytest.raises(SystemError, match=r"IChartDataPoint\._?cast_as"):
            charts.IChartDataPoint._cast_as(series)
    finally:
        del series


def test_interface_hosts_that_fail_leave_the_classes_usable(isolated):
    result = isolated("""
        import standin
        standin.hide("%s", "%s", "btp_CastAs")
        import interop_probe
        import tovrin.scrivel as s
        charts = s.drawing.charts
        charts.ChartSeries._type_of()
        series = interop_probe.wrap(charts.ChartSeries,
                                    standin.new_object("Tovrin.Scrivel.Drawing.Charts.ChartSeries"))
        print(type(series).__name__, series.explosion)
        for attempt in (lambda: charts.IChartDataPoint._cast_as(series),
                        lambda: charts.IChartDataPoint._reinterpret_obj(series)):
            try:
                attempt()
            except TypeError as error:
                print(error)
        del series
    """ % (ASSEMBLY, host("IChartDataPoint")))
    lines = registered_types.output_lines(result)
    assert lines[0] == "ChartSeries 0"
    assert "Method 'btp_CastAs' not found" in lines[1]
    # Reinterpretation runs no validity check: its own refusal stands.
    assert lines[2] == UNCONVERTIBLE_INTERFACE % ("tovrin.scrivel.drawing.charts.ChartSeries",
                                                  "tovrin.scrivel.drawing.charts.IChartDataPoint")


# ---- mail-merge data sources: the by-reference value --------------------------------------

BIG = 10 ** 20  # not a cached small int: identity shows the item was kept, not rebuilt


@pytest.mark.parametrize("before, after, token", [
    ([], [None], "null"),                        # no input value; the output is appended
    ([None, BIG], [None, BIG], "null"),           # None at 0 is no input; later items stay
    (["x"], [None], "seq"),                       # a str goes in as a variant string
    ([5, 6, "seven"], [None, 6, "seven"], "kind6"),
])
def test_get_value_fills_item_zero_and_keeps_the_rest(before, after, token):
    source = wrap(mailmerging.IMailMergeDataSource)
    value = list(before)
    fresh_log()
    # The stand-in leaves the output slot empty: the list gets None there.
    assert source.get_value("name", value) is False
    assert value == after
    assert all(kept is was for kept, was in zip(value[1:], before[1:]))
    assert args_after_handle("IMailMergeDataSource", "call_000_GetValue") == ['"name", %s, ptr' % token]


def test_get_value_by_keyword_returns_the_managed_answer():
    source = wrap(mailmerging.IMailMergeDataSource)
    standin.script_result(ASSEMBLY, host("IMailMergeDataSource"), "call_000_GetValue", 1)
    value = []
    assert source.get_value(field_name="name", field_value=value) is True
    assert value == [None]


class ListSubclass(list):
    pass


def test_get_value_takes_exactly_a_list():
    source = wrap(mailmerging.IMailMergeDataSource)
    fresh_log()
    for value in ((), ListSubclass(), None, "x"):
        with pytest.raises(TypeError) as excinfo:
            source.get_value("name", value)
        assert str(excinfo.value) == ("argument should be empty list or list contains default value, not '%s'"
                                      % type(value).__name__)
    assert calls("IMailMergeDataSource", "call_000_GetValue") == []


def test_get_value_leaves_the_list_alone_when_it_fails():
    source = wrap(mailmerging.IMailMergeDataSource)
    unknown = [object()]
    kept = list(unknown)
    fresh_log()
    with pytest.raises(TypeError, match="unknown variant type"):
        source.get_value("name", unknown)
    assert unknown == kept and calls("IMailMergeDataSource", "call_000_GetValue") == []
    standin.script_raise(ASSEMBLY, host("IMailMergeDataSource"), "call_000_GetValue",
                         "System.InvalidOperationException", "no record")
    value = ["input"]
    with pytest.raises(RuntimeError, match="no record"):
        source.get_value("name", value)
    assert value == ["input"]


def test_data_source_results_are_none_when_the_managed_side_has_none():
    assert wrap(mailmerging.IMailMergeDataSource).get_child_data_source("t") is None
    assert wrap(mailmerging.IMailMergeDataSourceRoot).get_data_source("t") is None


# ---- mail merge: overload groups and interface arguments ----------------------------------

@pytest.mark.parametrize("call, delegate, args", [
    (lambda m, w: m.execute(["a"], [1]), "call_001_Execute", "obj, obj"),
    (lambda m, w: m.execute(field_names=("a",), values=[1]), "call_001_Execute", "seq, obj"),
    (lambda m, w: m.execute(None), "call_000_Execute", "null"),
    (lambda m, w: m.execute_with_regions(w(mailmerging.IMailMergeDataSource)), "call_000_ExecuteWithRegions", None),
    (lambda m, w: m.execute_with_regions(w(mailmerging.IMailMergeDataSourceRoot)),
     "call_001_ExecuteWithRegions", None),
    (lambda m, w: m.get_field_names_for_region("r"), "call_000_GetFieldNamesForRegion", '"r"'),
    (lambda m, w: m.get_field_names_for_region("r", 2), "call_001_GetFieldNamesForRegion", '"r", 2'),
    (lambda m, w: m.get_field_names_for_region(region_name="r", region_index=2.9),
     "call_001_GetFieldNamesForRegion", '"r", 2'),
])
def test_mail_merge_overload_groups(call, delegate, args):
    merge = wrap(mailmerging.MailMerge)
    fresh_log()
    call(merge, wrap)
    found = args_after_handle("MailMerge", delegate)
    assert len(found) == 1
    if args is not None:
        assert found == [args]
    group = delegate[len("call_000_"):]
    other = "call_%03d_%s" % (1 - int(delegate[5:8]), group)
    assert calls("MailMerge", other) == []


def test_execute_with_one_unfit_argument_lists_both_failures():
    merge = wrap(mailmerging.MailMerge)
    for argument, second in (
        # The array overload converts its first argument before it finds the second missing.
        (1, "can't build Array value from 'int'"),
        (["a"], "execute() missing required argument 'values' (pos 2)"),
    ):
        with pytest.raises(TypeError) as excinfo:
            merge.execute(argument)
        assert texts(excinfo) == ["can't build IMailMergeDataSource value from '%s'" % type(argument).__name__,
                                  second]


def test_a_foreign_wrapper_is_asked_about_before_it_is_refused_as_a_data_source():
    merge = wrap(mailmerging.MailMerge)
    paragraph = wrap(scrivel.Paragraph)
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        merge.execute(paragraph)
    assert texts(excinfo)[0] == "can't build IMailMergeDataSource value from 'tovrin.scrivel.Paragraph'"
    assert len(calls("IMailMergeDataSource", "btp_IsAssignable")) == 1
    assert calls("MailMerge", "call_000_Execute") == calls("MailMerge", "call_001_Execute") == []


def test_region_index_alone_fits_no_overload():
    merge = wrap(mailmerging.MailMerge)
    with pytest.raises(TypeError) as excinfo:
        merge.get_field_names_for_region(region_index=2)
    assert texts(excinfo) == ["get_field_names_for_region() missing required argument 'region_name' (pos 1)"] * 2


def test_merge_options_and_callbacks():
    merge = wrap(mailmerging.MailMerge)
    options = mailmerging.MailMergeCleanupOptions
    combined = options.REMOVE_EMPTY_PARAGRAPHS | options.REMOVE_UNUSED_FIELDS
    fresh_log()
    merge.cleanup_options = combined
    assert args_after_handle("MailMerge", "set_CleanupOptions") == [str(int(combined))]
    assert type(merge.cleanup_options) is int
    merge.field_merging_callback = None
    assert merge.field_merging_callback is None

    class PythonCallback:
        def field_merging(self, args):
            pass

    with pytest.raises(TypeError, match="can't build IFieldMergingCallback value from 'PythonCallback'"):
        merge.field_merging_callback = PythonCallback()
    assert args_after_handle("MailMerge", "set_FieldMergingCallback") == ["null"]


# ---- field-merging arguments: the open-typed field value ----------------------------------

def test_field_value_passes_any_variant():
    args = wrap(mailmerging.FieldMergingArgs)
    values = [5, "text", 1.5, True, b"\x01"]
    fresh_log()
    for value in values:
        args.field_value = value
        # Read back: the object the managed side hands back; the stand-in keeps the Python value itself.
        assert args.field_value is value
    # Variant kinds: integer 6, string 3 (logged as "seq"), float 7, bool 5 (before int), bytes 4.
    assert args_after_handle("FieldMergingArgsBase", "set_FieldValue") == ["kind6", "seq", "kind7", "kind5", "kind4"]


def test_field_value_takes_wrappers_and_none_and_refuses_unknown_objects():
    args = wrap(mailmerging.FieldMergingArgs)
    scrivel.Paragraph._type_of()
    handle = standin.new_object("Tovrin.Scrivel.Paragraph")
    paragraph = interop_probe.wrap(scrivel.Paragraph, handle)
    fresh_log()
    args.field_value = paragraph
    args.field_value = None
    logged = args_after_handle("FieldMergingArgsBase", "set_FieldValue")
    assert logged[0] == "%#x" % handle
    assert logged[1] in ("null", "%#x" % id(None))  # kind 0: no managed object
    with pytest.raises(TypeError, match="unknown variant type"):
        args.field_value = object()
    with pytest.raises(TypeError):
        del args.field_value
    assert len(calls("FieldMergingArgsBase", "set_FieldValue")) == 2


# ---- fonts: the static default instance -----------------------------------------------------

def test_default_instance_is_fetched_on_every_read():
    descriptor = fonts.FontSettings.__dict__["default_instance"]
    settings = fonts.FontSettings()
    fresh_log()
    first = fonts.FontSettings.default_instance
    second = fonts.FontSettings.default_instance
    through_instance = settings.default_instance
    assert len(calls("FontSettings", "getsa_DefaultInstance")) == 3
    assert all(type(obj) is fonts.FontSettings for obj in (first, second, through_instance))
    assert first is not second
    with pytest.raises((TypeError, AttributeError)):
        fonts.FontSettings.default_instance = settings
    with pytest.raises((TypeError, AttributeError)):
        settings.default_instance = settings
    assert fonts.FontSettings.__dict__["default_instance"] is descriptor


def test_font_settings_take_no_constructor_arguments():
    fresh_log()
    for args, kwargs in (((1,), {}), ((), {"default": None})):
        with pytest.raises(TypeError):
            fonts.FontSettings(*args, **kwargs)
    assert calls("FontSettings", "ctor_000_FontSettings") == []


def test_static_members_bind_nothing_at_import_and_fail_with_their_host(isolated):
    result = isolated("""
        import standin
        standin.log()
        standin.hide("%(asm)s", "%(settings)s", "getsa_DefaultInstance")
        standin.hide("%(asm)s", "%(base)s", "get_Priority")
        import tovrin.scrivel as s
        at_import = standin.log_lines()
        print(any("WrpNs_Fonts." in line for line in at_import),
              any("%(settings)s" in line for line in at_import))
        for attempt in (lambda: s.fonts.FontSettings.default_instance,
                        lambda: s.fonts.FontSettings.default_instance,
                        lambda: s.fonts.FontSettings(),
                        lambda: s.fonts.FileFontSource("a.ttf"),
                        lambda: s.fonts.SystemFontSource.get_system_font_folders()):
            try:
                attempt()
            except TypeError as error:
                print("%%s | %%s" %% (error, error.__cause__))
    """ % {"asm": ASSEMBLY, "settings": host("FontSettings"), "base": host("FontSourceBase")})
    lines = registered_types.output_lines(result)
    # The fonts' enumerations bind at import; the static installer binds no host and fetches nothing.
    assert lines[0] == "True False"
    assert len(lines) == 6
    assert lines[1] == lines[2] == lines[3]
    assert "Method 'getsa_DefaultInstance' not found" in lines[1]
    for line in lines[4:]:
        message, cause = line.split(" | ")
        assert message == "one or more refereced type is not initialized"
        assert "Method 'get_Priority' not found" in cause


# ---- fonts: sources and their constructor overloads ----------------------------------------

@pytest.mark.parametrize("make, delegate, args", [
    (lambda: fonts.FileFontSource("a.ttf", 1), "ctor_001_FileFontSource", '"a.ttf", 1'),
    (lambda: fonts.FileFontSource(file_path="a.ttf", priority=1, cache_key="k"), "ctor_002_FileFontSource",
     '"a.ttf", 1, "k"'),
    (lambda: fonts.FolderFontSource("dir", True), "ctor_000_FolderFontSource", '"dir", true'),
    (lambda: fonts.SystemFontSource(), "ctor_000_SystemFontSource", ""),
    (lambda: fonts.SystemFontSource(3), "ctor_001_SystemFontSource", "3"),
    (lambda: fonts.SystemFontSource(priority=3), "ctor_001_SystemFontSource", "3"),
    (lambda: fonts.MemoryFontSource(None, 3), "ctor_001_MemoryFontSource", "None, 3"),
])
def test_font_source_constructors_reach_one_overload(make, delegate, args):
    owner = delegate.split("_", 2)[2]
    fresh_log()
    assert type(make()).__name__ == owner
    assert calls(owner, delegate) == [args]
    others = [d for d in ("ctor_%03d_%s" % (n, owner) for n in range(3)) if d != delegate]
    assert all(calls(owner, d) == [] for d in others)


# The failure text of each overload in the order tried; None: the argument parser's own text.
FONT_SOURCE_REFUSALS = [
    (lambda: fonts.FileFontSource(file_path="a.ttf", cache_key="k"), [None] * 3),  # the third needs a priority
    (lambda: fonts.FolderFontSource("dir"), [None] * 2),
    (lambda: fonts.FolderFontSource("dir", 1), ["can't build bool from 'int'"] * 2),
    (lambda: fonts.SystemFontSource(None), [None, "can't build 'Int32' from 'NoneType'"]),
    (lambda: fonts.MemoryFontSource("data"), ["can't build byte[] from 'str'"] * 3),
    # Not contiguous: no simple buffer to lend, in any overload.
    (lambda: fonts.MemoryFontSource(memoryview(b"abcdef")[::2]), ["can't get internal buffer"] * 3),
]


def test_font_source_arguments_that_fit_no_overload():
    fresh_log()
    for number, (make, expected) in enumerate(FONT_SOURCE_REFUSALS):
        with pytest.raises(TypeError) as excinfo:
            make()
        found = texts(excinfo)
        assert len(found) == len(expected), number
        assert all(want is None or text == want for text, want in zip(found, expected)), (number, found)
    assert not [line for line in standin.log_lines() if "::ctor_" in line]
    for cls in (fonts.FontSourceBase, fonts.StreamFontSource):
        with pytest.raises(TypeError, match="type has no available constructor"):
            cls()


# ---- fonts: byte buffers lent for one call --------------------------------------------------

def test_memory_font_source_takes_any_contiguous_buffer():
    fresh_log()
    for data in (b"abc", bytearray(b"abc"), memoryview(b"xabc")[1:]):
        assert type(fonts.MemoryFontSource(data)) is fonts.MemoryFontSource
    assert calls("MemoryFontSource", "ctor_000_MemoryFontSource") == ["bytes[3]"] * 3


def test_the_font_data_buffer_is_released_after_each_attempt():
    for number, attempt in enumerate((
        lambda data: fonts.MemoryFontSource(data),
        lambda data: fonts.MemoryFontSource(data, 2, "key"),
        lambda data: fonts.MemoryFontSource(data, "not a priority"),  # every overload fails, some after taking it
        lambda data: fonts.MemoryFontSource(font_data=data, cache_key="k"),
    )):
        data = bytearray(b"font")
        try:
            attempt(data)
        except TypeError:
            pass
        # A buffer still lent out could not be resized.
        data.extend(b"more")
        assert data == bytearray(b"fontmore"), number


def test_the_font_data_buffer_is_released_when_the_managed_constructor_raises():
    standin.script_raise(ASSEMBLY, host("MemoryFontSource"), "ctor_000_MemoryFontSource",
                         "System.ArgumentException", "not a font")
    data = bytearray(b"font")
    with pytest.raises(RuntimeError, match="not a font"):
        fonts.MemoryFontSource(data)
    data.extend(b"!")


def test_panose_takes_buffers_and_comes_back_as_a_new_bytearray():
    info = wrap(fonts.FontInfo)
    data = bytearray(b"\x02\x0b\x06")
    info.panose = data
    data.extend(b"\x00")  # released after the call
    first, second = info.panose, info.panose
    assert type(first) is bytearray and first == bytearray(b"\x02\x0b\x06") and first is not second
    info.panose = memoryview(b"\x00\x01\x02\x03")[1:]
    assert info.panose == bytearray(b"\x01\x02\x03")
    fresh_log()
    info.panose = None
    assert calls("FontInfo", "set_Panose")[0].endswith(", None")
    with pytest.raises(BufferError, match="can't get internal buffer"):
        info.panose = memoryview(b"abcdef")[::2]
    with pytest.raises(TypeError, match=r"can't build byte\[\] from 'str'"):
        info.panose = "abc"
    assert len(calls("FontInfo", "set_Panose")) == 1


def test_embedded_font_styles_pass_as_plain_integers():
    info = wrap(fonts.FontInfo)
    format_, style = fonts.EmbeddedFontFormat.OPEN_TYPE, fonts.EmbeddedFontStyle.BOLD
    fresh_log()
    info.get_embedded_font(format_, style)
    info.get_embedded_font(format=int(format_), style=int(style))
    expected = "%d, %d" % (format_, style)
    assert args_after_handle("FontInfo", "call_000_GetEmbeddedFont") == [expected, expected]
    with pytest.raises(TypeError):
        info.get_embedded_font(format_)


# ---- fonts: settings and substitution overloads ---------------------------------------------

@pytest.mark.parametrize("call, delegate, args", [
    (lambda s: s.set_fonts_sources([fonts.SystemFontSource()]), "call_000_SetFontsSources", "obj"),
    (lambda s: s.set_fonts_sources((), io.BytesIO()), "call_001_SetFontsSources", "seq, obj"),
    (lambda s: s.set_fonts_sources(sources=[], cache_input_stream=None), "call_001_SetFontsSources", "obj, null"),
    (lambda s: s.set_fonts_folder(font_folder="dir", recursive=True), "call_000_SetFontsFolder", '"dir", true'),
    (lambda s: s.set_fonts_folders(fonts_folders=["a", "b"], recursive=False), "call_000_SetFontsFolders",
     "obj, false"),
    (lambda s: s.set_fonts_folders("ab", True), "call_000_SetFontsFolders", "seq, true"),  # a str is a sequence
])
def test_font_settings_calls(call, delegate, args):
    settings = fonts.FontSettings()
    fresh_log()
    call(settings)
    assert args_after_handle("FontSettings", delegate) == [args]


def test_font_settings_refusals():
    settings = fonts.FontSettings()
    fresh_log()
    for call, expected in (
        (lambda: settings.set_fonts_sources(5), ["can't build Array value from 'int'"] * 2),
        (lambda: settings.set_fonts_sources(x for x in ()), ["can't build Array value from 'generator'"] * 2),
        # The folder keywords differ: font_folder for one folder, fonts_folders for several.
        (lambda: settings.set_fonts_folder(fonts_folders="dir", recursive=True),
         "set_fonts_folder() missing required argument 'font_folder' (pos 1)"),
        (lambda: settings.set_fonts_folders(font_folder=["dir"], recursive=True),
         "set_fonts_folders() missing required argument 'fonts_folders' (pos 1)"),
        (lambda: settings.set_fonts_folder("dir", 1), "can't build bool from 'int'"),
    ):
        with pytest.raises(TypeError) as excinfo:
            call()
        assert list(excinfo.value.args) == [expected]
    assert not [line for line in standin.log_lines() if "::call_" in line]


def test_sources_come_back_as_the_base_class():
    fonts.FontSourceBase._type_of()
    array_type = scrivel._wrpgen._generic._ArrayWrapper_F664327F
    sources = interop_probe.wrap(array_type, standin.new_sequence(
        "Tovrin.Scrivel.Fonts.FontSourceBase[]", "Tovrin.Scrivel.Fonts.FileFontSource", 2))
    assert [type(source) for source in sources] == [fonts.FontSourceBase] * 2
    fresh_log()
    # The stand-in answers the downcast with no object.
    assert sources[0].as_file_font_source() is None
    assert len(calls("FontSourceBase", "call_000_AsFileFontSource")) == 1


@pytest.mark.parametrize("cls, call, delegate", [
    # Fallback settings try the file name first to load, the stream first to save.
    (fonts.FontFallbackSettings, lambda o: o.load(None), "call_000_Load"),
    (fonts.FontFallbackSettings, lambda o: o.save(None), "call_000_Save"),
    (fonts.FontFallbackSettings, lambda o: o.save("out.xml"), "call_001_Save"),
    # The table rule tries the file name first in both.
    (fonts.TableSubstitutionRule, lambda o: o.save(None), "call_000_Save"),
    (fonts.TableSubstitutionRule, lambda o: o.save(io.BytesIO()), "call_001_Save"),
])
def test_load_and_save_overload_orders(cls, call, delegate):
    obj = wrap(cls)
    fresh_log()
    call(obj)
    assert len(calls(cls.__name__, delegate)) == 1
    other = delegate.replace("000", "001") if "000" in delegate else delegate.replace("001", "000")
    assert calls(cls.__name__, other) == []


def test_substitutes_take_any_sized_sequence_of_names():
    rule = wrap(fonts.TableSubstitutionRule)
    fresh_log()
    rule.set_substitutes("Arial", ["A"])
    rule.add_substitutes("Arial", ("A", "B"))
    rule.set_substitutes("Arial", "AB")
    assert args_after_handle("TableSubstitutionRule", "call_000_SetSubstitutes") == ['"Arial", obj', '"Arial", seq']
    assert rule.get_substitutes("Arial") is None  # no list from the stand-in
    with pytest.raises(TypeError, match="can't build Array value from 'int'"):
        rule.add_substitutes("Arial", 5)


# ---- layout: keywords, overloads and results ------------------------------------------------

@pytest.mark.parametrize("cls, keyword, wrong, delegate", [
    (layout.LayoutCollector, "doc", "document", "ctor_000_LayoutCollector"),
    (layout.LayoutEnumerator, "document", "doc", "ctor_000_LayoutEnumerator"),
])
def test_layout_constructors_name_their_document_differently(cls, keyword, wrong, delegate):
    document = scrivel.Document()
    fresh_log()
    with pytest.raises(TypeError, match="missing required argument '%s'" % keyword):
        cls(**{wrong: document})
    assert calls(cls.__name__, delegate) == []
    assert type(cls(**{keyword: document})) is cls
    assert type(cls(None)) is cls
    assert [args.split(", ")[0] for args in calls(cls.__name__, delegate)][1] == "null"


def test_footnote_takes_doc_and_a_plain_footnote_type():
    document = scrivel.Document()
    notes = scrivel.notes
    fresh_log()
    footnote = notes.Footnote(doc=document, footnote_type=notes.FootnoteType.ENDNOTE)
    assert isinstance(footnote, scrivel.InlineStory)
    notes.Footnote(None, 2.9)
    logged = calls("Footnote", "ctor_000_Footnote")
    assert logged[0].endswith(", %d" % notes.FootnoteType.ENDNOTE) and logged[1] == "null, 2"
    # A single constructor: its own error, not a list of them.
    for attempt in (lambda: notes.Footnote(document), lambda: notes.Footnote(document=document, footnote_type=0),
                    lambda: notes.Footnote(wrap(scrivel.Paragraph), 0), lambda: notes.Footnote(document, True)):
        with pytest.raises(TypeError) as excinfo:
            attempt()
        assert len(excinfo.value.args) == 1 and isinstance(excinfo.value.args[0], str)
    assert len(calls("Footnote", "ctor_000_Footnote")) == 2


@pytest.mark.parametrize("call, delegate, args", [
    (lambda e: e.move_parent(), "call_000_MoveParent", ""),
    (lambda e: e.move_parent(layout.LayoutEntityType.PAGE), "call_001_MoveParent",
     str(int(layout.LayoutEntityType.PAGE))),
    (lambda e: e.move_parent(types=3), "call_001_MoveParent", "3"),
])
def test_move_parent_overloads(call, delegate, args):
    enumerator = layout.LayoutEnumerator(scrivel.Document())
    fresh_log()
    assert call(enumerator) is False
    assert args_after_handle("LayoutEnumerator", delegate) == [args]


def test_move_parent_with_a_bool_fails_both_overloads():
    enumerator = layout.LayoutEnumerator(scrivel.Document())
    with pytest.raises(TypeError) as excinfo:
        enumerator.move_parent(True)
    first, second = texts(excinfo)
    assert "move_parent()" in first
    assert second == "can't build 'Int32' from 'bool'"


def test_layout_rectangle_is_a_new_value_on_every_read():
    enumerator = layout.LayoutEnumerator(scrivel.Document())
    first, second = enumerator.rectangle, enumerator.rectangle
    assert type(first) is canvix.RectangleF and first is not second and first == second
    standin.script_raise(ASSEMBLY, host("LayoutEnumerator"), "get_Rectangle",
                         "System.InvalidOperationException", "no layout")
    with pytest.raises(RuntimeError, match="no layout"):
        enumerator.rectangle


def test_layout_node_arguments():
    document = scrivel.Document()
    collector = layout.LayoutCollector(document)
    enumerator = layout.LayoutEnumerator(document)
    paragraph = wrap(scrivel.Paragraph)
    fresh_log()
    enumerator.set_current(None, None)
    assert args_after_handle("LayoutEnumerator", "call_000_SetCurrent") == ["null, null"]
    with pytest.raises(TypeError, match="can't build LayoutCollector value from 'tovrin.scrivel.Paragraph'"):
        enumerator.set_current(paragraph, None)
    with pytest.raises(TypeError, match="can't build Node value from 'int'"):
        collector.get_start_page_index(42)
    assert collector.get_start_page_index(None) == 0
    assert len(calls("LayoutEnumerator", "call_000_SetCurrent")) == 1
    assert args_after_handle("LayoutCollector", "call_000_GetStartPageIndex") == ["null"]


def test_page_layout_callback_takes_managed_implementations_only():
    options = layout.LayoutOptions()
    callback = wrap(layout.IPageLayoutCallback)
    fresh_log()
    options.callback = None
    assert options.callback is None
    options.callback = callback
    read = options.callback
    assert type(read) is layout.IPageLayoutCallback and read is not callback
    other = layout.LayoutOptions()
    other.callback = read  # the interface type itself passes its handle
    with pytest.raises(TypeError, match="can't build IPageLayoutCallback value from "
                                        "'tovrin.scrivel.layout.RevisionOptions'"):
        options.callback = wrap(layout.RevisionOptions)
    assert len(calls("IPageLayoutCallback", "btp_IsAssignable")) == 1

    class PythonCallback:
        def notify(self, args):
            pass

    with pytest.raises(TypeError, match="can't build IPageLayoutCallback value from 'PythonCallback'"):
        options.callback = PythonCallback()
    assert len(calls("LayoutOptions", "set_Callback")) == 3
    callback.notify(None)
    with pytest.raises(TypeError, match="can't build PageLayoutCallbackArgs value from 'tovrin.scrivel.Document'"):
        callback.notify(scrivel.Document())
    assert args_after_handle("IPageLayoutCallback", "call_000_Notify") == ["null"]


def test_revision_bar_width_is_single_precision():
    revisions = wrap(layout.RevisionOptions)
    fresh_log()
    revisions.revision_bars_width = 0.1
    revisions.revision_bars_width = 2
    assert args_after_handle("RevisionOptions", "set_RevisionBarsWidth") == ["%.17g" % single(0.1), "2"]
    revisions.revision_bars_width = 0.1
    assert revisions.revision_bars_width == single(0.1) != 0.1
    with pytest.raises(TypeError, match="can't build 'Single' from 'bool'"):
        revisions.revision_bars_width = True


# ---- rendering: float32 overloads and value structures --------------------------------------

@pytest.mark.parametrize("call, delegate, args", [
    (lambda r: r.get_size_in_pixels(1.0, 96.0), "call_000_GetSizeInPixels", "1, 96"),
    (lambda r: r.get_size_in_pixels(0.1, 96), "call_000_GetSizeInPixels", "%.17g, 96" % single(0.1)),
    (lambda r: r.get_size_in_pixels(1, 96, 72), "call_001_GetSizeInPixels", "1, 96, 72"),
    (lambda r: r.get_bounds_in_pixels(scale=1.0, horizontal_dpi=2.0, vertical_dpi=3.0),
     "call_001_GetBoundsInPixels", "1, 2, 3"),
    (lambda r: r.save(None, None), "call_000_Save", "None, null"),
    (lambda r: r.save(io.BytesIO(), None), "call_001_Save", "obj, null"),
])
def test_renderer_overloads(call, delegate, args):
    renderer = rendering.ShapeRenderer(None)
    fresh_log()
    call(renderer)
    (logged,) = args_after_handle("NodeRendererBase", delegate)
    if "Pixels" in delegate:
        logged = logged.rsplit(", ", 1)[0]  # the result record's address follows the arguments
    assert logged == args
    other = delegate.replace("000", "001") if "000" in delegate else delegate.replace("001", "000")
    assert calls("NodeRendererBase", other) == []


def test_renderer_arguments_that_fit_no_overload():
    renderer = rendering.ShapeRenderer(None)
    fresh_log()
    for args, entries in (
        ((True, 96.0), ["can't build 'Single' from 'bool'"] * 2),
        ((1.0,), ["get_size_in_pixels() missing required argument 'dpi' (pos 2)",
                  "get_size_in_pixels() missing required argument 'horizontal_dpi' (pos 2)"]),
        (("x", 96.0), ["can't build 'Single' from 'str'"] * 2),
    ):
        with pytest.raises(TypeError) as excinfo:
            renderer.get_size_in_pixels(*args)
        assert texts(excinfo) == entries
    assert not [line for line in standin.log_lines() if "GetSizeInPixels" in line]
    with pytest.raises(TypeError) as excinfo:
        renderer.save("out.png", wrap(scrivel.Paragraph))
    assert texts(excinfo) == ["can't build ImageSaveOptions value from 'tovrin.scrivel.Paragraph'",
                              "can't build Stream from 'str'"]


def test_rendered_sizes_are_new_values():
    renderer = rendering.ShapeRenderer(None)
    assert isinstance(renderer, rendering.NodeRendererBase)
    first, second = renderer.get_size_in_pixels(1.0, 96.0), renderer.get_size_in_pixels(1.0, 96.0)
    assert type(first) is canvix.Size and first is not second
    points = renderer.size_in_points
    assert type(points) is canvix.SizeF and points is not renderer.size_in_points
    assert type(renderer.bounds_in_points) is canvix.RectangleF
    assert not issubclass(rendering.PageInfo, rendering.NodeRendererBase)


def test_thumbnail_size_takes_only_a_size():
    options = rendering.ThumbnailGeneratingOptions()
    fresh_log()
    for wrong, name in (((1, 2), "tuple"), (canvix.SizeF(1.0, 2.0), "tovrin.canvix.SizeF")):
        with pytest.raises(TypeError, match="argument should be Size, not '%s'" % name):
            options.thumbnail_size = wrong
    assert calls("ThumbnailGeneratingOptions", "set_ThumbnailSize") == []
    options.thumbnail_size = canvix.Size(3, 4)
    size = options.thumbnail_size
    assert type(size) is canvix.Size and (size.width, size.height) == (3, 4)
    assert options.thumbnail_size is not size


# ---- chart axes: the bound constructors and converter --------------------------------------

def test_axis_bound_constructors():
    new_year = datetime.datetime(2020, 1, 1)
    ticks = str((new_year - datetime.datetime(1, 1, 1)) // datetime.timedelta(microseconds=1) * 10)
    for args, kwargs, delegate, logged in (
        ((), {}, "ctor_000_AxisBound", ""),
        ((2.5,), {}, "ctor_001_AxisBound", "2.5"),
        ((3,), {}, "ctor_001_AxisBound", "3"),         # an int is a float64
        ((), {"value": 2.5}, "ctor_001_AxisBound", "2.5"),
        ((new_year.date(),), {}, "ctor_002_AxisBound", ticks),
        ((), {"datetime": new_year}, "ctor_002_AxisBound", ticks),
    ):
        fresh_log()
        assert type(charts.AxisBound(*args, **kwargs)) is charts.AxisBound
        hits = [(d, calls("AxisBound", d)) for d in ("ctor_000_AxisBound", "ctor_001_AxisBound", "ctor_002_AxisBound")]
        assert [hit for hit in hits if hit[1]] == [(delegate, [logged])]


def test_axis_bound_arguments_that_fit_no_overload():
    fresh_log()
    for args, kwargs in (((True,), {}), (("x",), {}), ((1.0, 2.0), {}),
                         ((), {"value": 1.0, "datetime": datetime.datetime(2020, 1, 1)})):
        with pytest.raises(TypeError) as excinfo:
            charts.AxisBound(*args, **kwargs)
        assert len(texts(excinfo)) == 3
        if args == (True,):
            # A bool is neither a float64 nor a date.
            assert texts(excinfo)[1:] == ["can't build 'Double' from 'bool'", "can't build DateTime from 'bool'"]
    assert not [line for line in standin.log_lines() if "::ctor_" in line]


def test_scaling_bounds_take_bounds_or_none():
    scaling = charts.AxisScaling()
    axis = wrap(charts.ChartAxis)
    fresh_log()
    scaling.minimum = None
    scaling.maximum = charts.AxisBound(1.5)
    with pytest.raises(TypeError, match="can't build AxisBound value from 'float'"):
        scaling.minimum = 5.0
    with pytest.raises(TypeError, match="can't build AxisBound value from 'tovrin.scrivel.drawing.charts.ChartAxis'"):
        scaling.minimum = axis
    assert len(calls("AxisBound", "btp_IsAssignable")) == 1
    assert args_after_handle("AxisScaling", "set_Minimum") == ["null"]
    assert scaling.maximum is not scaling.maximum
