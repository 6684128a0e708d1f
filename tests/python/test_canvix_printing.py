"""The printing and design classes of the drawing module beyond their member
tables: the read-only collections of category names and of printer
capabilities used as Python sequences, the nested collections and the static
field of the printer settings, the trial order of the constructors and
overload groups (printer unit conversion, page settings, paper sizes,
margins), the print controllers' own tables and inherited members, the print
document as a context manager, the event arguments and the preview page
information, and the casts of the generic iterator types."""

import decimal

import pytest

import interop_probe as p
import standin
import tovrin.canvix as canvix
from canvix_members import ASSEMBLY, args_after_handle, calls, fresh_log, handle, host, managed_name, texts
from tovrin.canvix import design, imaging, printing

PS = printing.PrinterSettings
G = canvix._wrpgen._generic

pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def make(cls, element, count=3):
    """A managed collection of the class holding `count` new elements of the
    managed type `element`. The nested collections are known to the API model
    by their inner name."""
    cls._type_of()
    return p.wrap(cls, standin.new_sequence(managed_name(cls.__name__), element, count))


def first_args(name, delegate):
    """The first argument after the handle of each logged call."""
    return [args.split(", ")[0] for args in args_after_handle(name, delegate)]


# ---- the read-only collections ------------------------------------------------------------

# name: (class, managed element, Python element type)
COLLECTIONS = {
    "CategoryNameCollection": (design.CategoryNameCollection, "System.String", str),
    "PaperSizeCollection": (PS.PaperSizeCollection, "System.Drawing.Printing.PaperSize", printing.PaperSize),
    "PaperSourceCollection": (PS.PaperSourceCollection, "System.Drawing.Printing.PaperSource", printing.PaperSource),
    "PrinterResolutionCollection": (PS.PrinterResolutionCollection, "System.Drawing.Printing.PrinterResolution",
                                    printing.PrinterResolution),
    "StringCollection": (PS.StringCollection, "System.String", str),
}
CLASS_ITEMS = [name for name, (_, _, element) in COLLECTIONS.items() if element is not str]


def collection(name, count=3):
    cls, element, _ = COLLECTIONS[name]
    return make(cls, element, count)


def outsider(name):
    """An item the collection does not hold."""
    element = COLLECTIONS[name][2]
    return "zz" if element is str else element()


@pytest.mark.parametrize("name", COLLECTIONS)
def test_a_read_only_collection_measures_iterates_and_searches(name):
    c = collection(name)
    element = COLLECTIONS[name][2]
    assert len(c) == c.length == 3
    # Iteration walks the managed enumerator, not the item slot.
    assert type(iter(c)) is canvix._wrpgen._interop._IterWrapper
    items = list(c)
    assert [type(item) for item in items] == [element] * 3
    if element is str:
        assert items == ["s0", "s1", "s2"]
    assert items[1] in c and c.contains(items[1]) is True
    assert outsider(name) not in c and c.contains(outsider(name)) is False
    assert c.count(items[0]) == 1 and c.count(outsider(name)) == 0
    copy = c.copy()
    assert type(copy) is list and copy == items


@pytest.mark.parametrize("name", COLLECTIONS)
def test_indices_count_from_the_end_once_and_slices_give_lists(name):
    c = collection(name)
    first, second, third = c[0], c[1], c[2]
    fresh_log()
    assert c[-1] == third and c[-3] == first and c[True] == second
    assert first_args(name, "btp_SqGetItem") == ["2", "0", "1"]
    if COLLECTIONS[name][2] is str:
        assert (first, second, third) == ("s0", "s1", "s2")
    for outside in (3, -4):
        with pytest.raises(IndexError, match="^list index out of range$"):
            c[outside]
    # An index still negative after adding the length reaches the managed side, which refuses it.
    assert first_args(name, "btp_SqGetItem")[3:] == ["3", "-1"]

    fresh_log()
    backwards = c[::-1]
    assert first_args(name, "btp_SqGetItemNoCheck") == ["2", "1", "0"]
    assert calls(name, "btp_SqGetItem") == []
    assert type(backwards) is list and backwards == [third, second, first]
    assert c[1:] == [second, third] and c[5:9] == [] and type(c[5:9]) is list


@pytest.mark.parametrize("name", ["CategoryNameCollection", "PaperSizeCollection"])
def test_an_index_beyond_32_bits_never_reaches_the_managed_side(name):
    c = collection(name)
    fresh_log()
    for index in (2 ** 32, 2 ** 32 + 1, -(2 ** 40)):
        with pytest.raises(IndexError):
            c[index]
    assert calls(name, "btp_SqGetItem") == []


@pytest.mark.parametrize("name", COLLECTIONS)
@pytest.mark.parametrize("key, type_name", [("x", "str"), (1.0, "float"), (None, "NoneType"), ((0,), "tuple")])
def test_keys_of_other_kinds_are_refused(name, key, type_name):
    c = collection(name, 2)
    with pytest.raises(TypeError) as raised:
        c[key]
    assert str(raised.value) == "list indices must be integers or slices, not %s" % type_name


@pytest.mark.parametrize("name", COLLECTIONS)
def test_concatenation_and_repetition_give_python_lists(name):
    c = collection(name, 2)
    items = c.copy()
    assert c + ["d"] == items + ["d"] and type(c + ["d"]) is list
    assert c + ("d",) == items + ["d"]
    twice = c * 2
    assert type(twice) is list and twice == items + items
    assert c * 0 == [] and c * -1 == []
    with pytest.raises(ValueError, match="argument must be iterable or sequence"):
        c + 5


@pytest.mark.parametrize("name", COLLECTIONS)
def test_a_collection_takes_no_assignment_deletion_or_subclass(name):
    c = collection(name, 2)
    items = c.copy()
    with pytest.raises(TypeError):
        c[0] = items[1]
    with pytest.raises(TypeError):
        del c[0]
    with pytest.raises(TypeError):
        c[0:1] = items[:1]
    with pytest.raises(TypeError):
        type("Derived", (COLLECTIONS[name][0],), {})
    assert c.copy() == items
    # Reversed iteration walks the items through the item slot.
    assert list(reversed(c)) == items[::-1]


@pytest.mark.parametrize("name", CLASS_ITEMS)
def test_a_null_class_item_reads_as_none(name):
    # Elements the collection cannot hand out as objects come back as null handles.
    c = make(COLLECTIONS[name][0], "System.Int32", 2)
    assert c[0] is None and c[-1] is None
    assert c[:] == [None, None] and c[::-1] == [None, None]


@pytest.mark.parametrize("name, good, logged, bad, message", [
    ("StringCollection", "printer", '"printer"', 5, "can't build String from 'int'"),
    ("PaperSizeCollection", None, "null", "printer", "can't build PaperSize value from 'str'"),
    ("PaperSourceCollection", None, "null", "printer", "can't build PaperSource value from 'str'"),
    ("PrinterResolutionCollection", None, "null", "printer", "can't build PrinterResolution value from 'str'"),
])
def test_add_converts_its_element_by_the_collection_kind(name, good, logged, bad, message):
    c = collection(name, 1)
    fresh_log()
    standin.script_result(ASSEMBLY, host(name), "call_000_Add", 4)
    assert c.add(good) == 4
    with pytest.raises(TypeError) as raised:
        c.add(bad)
    assert str(raised.value) == message
    assert args_after_handle(name, "call_000_Add") == [logged]


def test_string_items_come_back_as_the_delivered_strings():
    c = collection("StringCollection", 2)
    assert [type(item) for item in (c[0], c[-1], *c[:], *c)] == [str] * 6
    assert c[1] == "s1"
    fresh_log()
    assert c.add(None) == 0
    assert args_after_handle("StringCollection", "call_000_Add")[-1] == "None"
    # A class collection adds the element's handle instead.
    sizes, size = collection("PaperSizeCollection", 1), printing.PaperSize()
    fresh_log()
    sizes.add(size)
    assert args_after_handle("PaperSizeCollection", "call_000_Add") == [handle(size)]


@pytest.mark.parametrize("name", COLLECTIONS)
def test_copy_to_a_python_list_writes_nothing_back(name):
    c = collection(name, 2)
    target = [None, None, None]
    fresh_log()
    assert c.copy_to(target, 1) is None
    assert target == [None, None, None]
    assert [args.rsplit(", ", 1)[1] for args in args_after_handle(name, "call_000_CopyTo")] == ["1"]
    with pytest.raises(OverflowError, match="value too big to convert to 'Int32'"):
        c.copy_to(target, 2 ** 31)


def test_category_names_try_the_collection_constructor_first():
    other = collection("CategoryNameCollection", 2)
    fresh_log()
    for value in (["a", "b"], "ab", ("a",)):
        design.CategoryNameCollection(value)
    design.CategoryNameCollection(other)
    design.CategoryNameCollection(None)
    assert len(calls("CategoryNameCollection", "ctor_001_CategoryNameCollection")) == 3
    assert calls("CategoryNameCollection", "ctor_000_CategoryNameCollection") == [handle(other), "null"]

    with pytest.raises(TypeError) as raised:
        design.CategoryNameCollection(5)
    assert texts(raised) == ["can't build CategoryNameCollection value from 'int'",
                             "can't build Array value from 'int'"]
    with pytest.raises(TypeError) as raised:
        design.CategoryNameCollection()
    assert len(texts(raised)) == 2 and all("missing required argument 'value'" in text for text in texts(raised))


def test_category_names_index_of_passes_the_string_and_returns_the_managed_index():
    c = collection("CategoryNameCollection")
    fresh_log()
    standin.script_result(ASSEMBLY, host("CategoryNameCollection"), "call_000_IndexOf", 2)
    assert c.index_of("s2") == 2 and c.index_of(None) == 2
    assert args_after_handle("CategoryNameCollection", "call_000_IndexOf") == ['"s2"', "None"]
    with pytest.raises(TypeError, match="can't build String from 'int'"):
        c.index_of(2)


# ---- printer settings: nested collections and the static field -----------------------------

NESTED = ["PaperSourceCollection", "PaperSizeCollection", "PrinterResolutionCollection", "StringCollection"]


def test_the_nested_collections_live_in_the_printer_settings_type():
    settings = PS()
    for name in NESTED:
        cls = PS.__dict__[name]
        assert isinstance(cls, type) and getattr(settings, name) is cls
        assert cls.__module__ + "." + cls.__qualname__ == "tovrin.canvix.printing.PrinterSettings." + name
        assert not hasattr(printing, name)
        key = "PrinterSettings+" + name
        assert cls._type_of().full_name == "System.Drawing.Printing." + key
        capsule = getattr(printing, "_C_APIT_" + key)
        assert '"tovrin.canvix.printing._C_APIT_%s"' % key in repr(capsule)
    # A managed object of a nested type comes back as that type: the type map knows the "+" names.
    objects = "|".join("o:System.Drawing.Printing.PrinterSettings+" + name for name in NESTED)
    built = list(p.wrap(canvix._wrpgen._interop._IListWrapper,
                        p.new_sequence("System.Collections.Generic.List`1[System.Object]", objects)))
    assert [type(item) for item in built] == [PS.__dict__[name] for name in NESTED]


def test_installed_printers_is_a_static_field_read_anew_each_time():
    assert type(PS.__dict__["installed_printers"]).__name__ == "_FieldDescrType"
    settings = PS()
    fresh_log()
    through_class, through_instance = PS.installed_printers, settings.installed_printers
    assert type(through_class) is type(through_instance) is PS.StringCollection
    assert through_class is not through_instance
    assert len(calls("PrinterSettings", "getsa_InstalledPrinters")) == 2
    with pytest.raises(AttributeError):
        settings.installed_printers = None


@pytest.mark.parametrize("args, kwargs, delegate", [
    ((), {}, "call_000_CreateMeasurementGraphics"),
    ((True,), {}, "call_001_CreateMeasurementGraphics"),
    ((None,), {}, "call_002_CreateMeasurementGraphics"),
    ((), {"page_settings": None, "honor_origin_at_margins": False}, "call_003_CreateMeasurementGraphics"),
])
def test_measurement_graphics_overloads_in_trial_order(args, kwargs, delegate):
    settings = PS()
    fresh_log()
    settings.create_measurement_graphics(*args, **kwargs)
    delegates = [line.split("::")[1].split("(")[0] for line in standin.log_lines() if "CreateMeasurement" in line]
    assert delegates == [delegate]


def test_overload_groups_of_the_printer_settings_list_every_failure():
    settings = PS()
    with pytest.raises(TypeError) as raised:
        settings.create_measurement_graphics(1)
    assert texts(raised)[1:] == ["can't build bool from 'int'", "can't build PageSettings value from 'int'",
                                 "can't build PageSettings value from 'int'"]
    fresh_log()
    image_format = p.wrap(imaging.ImageFormat, standin.new_object("System.Drawing.Imaging.ImageFormat"))
    settings.is_direct_printing_supported(image_format=None)
    settings.is_direct_printing_supported(image_format)
    settings.is_direct_printing_supported(None)
    assert calls("PrinterSettings", "call_001_IsDirectPrintingSupported") == [
        "%s, null" % handle(settings), "%s, %s" % (handle(settings), handle(image_format))]
    assert calls("PrinterSettings", "call_000_IsDirectPrintingSupported") == ["%s, null" % handle(settings)]
    with pytest.raises(TypeError) as raised:
        settings.is_direct_printing_supported(5)
    assert texts(raised) == ["can't build Image value from 'int'", "can't build ImageFormat value from 'int'"]


# ---- printer unit conversion ---------------------------------------------------------------

@pytest.mark.parametrize("value, delegate, result_type", [
    (100, "call_000_Convert", float),            # an int is taken as a double first
    (1.5, "call_000_Convert", float),
    (decimal.Decimal(100), "call_001_Convert", int),
    (canvix.Point(1, 2), "call_002_Convert", canvix.Point),
    (canvix.Size(1, 2), "call_003_Convert", canvix.Size),
    (canvix.Rectangle(1, 2, 3, 4), "call_004_Convert", canvix.Rectangle),
    (None, "call_005_Convert", type(None)),       # a null Margins handle
])
def test_convert_tries_its_six_overloads_in_order(value, delegate, result_type):
    printing.PrinterUnitConvert._type_of()
    fresh_log()
    for result in (printing.PrinterUnitConvert.convert(value, 0, 1),
                   printing.PrinterUnitConvert.convert(value=value, from_unit=0, to_unit=1)):
        assert type(result) is result_type
    delegates = [line.split("::")[1].split("(")[0] for line in standin.log_lines() if "::call_" in line]
    assert delegates == [delegate, delegate]


def test_convert_is_a_static_group_without_instances():
    cls = printing.PrinterUnitConvert
    assert isinstance(cls.__dict__["convert"], staticmethod)
    margins = printing.Margins()
    fresh_log()
    converted = cls.convert(margins, printing.PrinterUnit.DISPLAY, 1)
    assert type(converted) in (printing.Margins, type(None))
    assert calls("PrinterUnitConvert", "call_005_Convert") == ["%s, 0, 1" % handle(margins)]
    assert calls("PrinterUnitConvert", "call_000_Convert") == []
    with pytest.raises(TypeError) as raised:
        cls.convert(True, 0, 1)
    assert texts(raised) == ["can't build 'Double' from 'bool'", "can't build 'Int32' from 'bool'",
                             "argument should be Point, not 'bool'", "argument should be Size, not 'bool'",
                             "argument should be Rectangle, not 'bool'", "can't build Margins value from 'bool'"]
    with pytest.raises(TypeError, match="type has no available constructor"):
        cls()
    assert cls._type_of().full_name == "System.Drawing.Printing.PrinterUnitConvert"


# ---- page settings, paper sizes and margins: constructor trials ------------------------------

def test_page_settings_constructors():
    settings = PS()
    fresh_log()
    printing.PageSettings()
    printing.PageSettings(printer_settings=settings)
    printing.PageSettings(None)
    assert calls("PageSettings", "ctor_000_PageSettings") == [""]
    assert calls("PageSettings", "ctor_001_PageSettings") == [handle(settings), "null"]
    with pytest.raises(TypeError) as raised:
        printing.PageSettings(1)
    assert texts(raised)[1] == "can't build PrinterSettings value from 'int'"


def test_page_settings_reads_make_new_objects():
    page = printing.PageSettings()
    page.margins = printing.Margins()
    first, second = page.margins, page.margins
    assert type(first) is printing.Margins and first is not second and first == second
    assert type(page.hard_margin_x) is float and type(page.hard_margin_y) is float


@pytest.mark.parametrize("args, kwargs, logged", [
    ((), {}, None),
    (("Custom", 850, 1100), {}, '"Custom", 850, 1100'),
    ((), {"name": "Custom", "width": 850, "height": 1100}, '"Custom", 850, 1100'),
    ((None, 850, 1100), {}, "None, 850, 1100"),
    (("Custom", 850.9, 1100), {}, '"Custom", 850, 1100'),
])
def test_paper_size_constructors(args, kwargs, logged):
    printing.PaperSize._type_of()
    fresh_log()
    printing.PaperSize(*args, **kwargs)
    assert calls("PaperSize", "ctor_001_PaperSize") == ([] if logged is None else [logged])
    assert len(calls("PaperSize", "ctor_000_PaperSize")) == (1 if logged is None else 0)


def test_paper_classes_refuse_what_their_constructors_cannot_parse():
    with pytest.raises(TypeError) as raised:
        printing.PaperSize("Custom", 850)
    assert len(texts(raised)) == 2 and "height" in texts(raised)[1]
    # A single constructor raises the parser's own error, not a list.
    for cls in (printing.PaperSource, printing.PrinterResolution, printing.MarginsConverter):
        with pytest.raises(TypeError) as raised:
            cls(1)
        assert isinstance(raised.value.args[0], str)


def test_paper_kinds_are_plain_ints():
    size = printing.PaperSize()
    standin.script_result(ASSEMBLY, host("PaperSize"), "get_Kind", 9)
    assert type(size.kind) is int and size.kind == printing.PaperKind(9)
    with pytest.raises(AttributeError):
        size.kind = printing.PaperKind(9)
    resolution = printing.PrinterResolution()
    fresh_log()
    resolution.kind = 12345
    assert args_after_handle("PrinterResolution", "set_Kind") == ["12345"]
    fresh_log()
    assert printing.PaperSize._is_assignable(printing.PaperSource()) is False
    assert len(calls("PaperSize", "btp_IsAssignable")) == 1
    assert printing.PaperSize._is_assignable(5) is False
    assert len(calls("PaperSize", "btp_IsAssignable")) == 1


@pytest.mark.parametrize("args, second", [
    ((1, 2), "Margins() missing required argument 'top' (pos 3)"),
    ((True, 2, 3, 4), "can't build 'Int32' from 'bool'"),
    ((2 ** 40, 0, 0, 0), "value too big to convert to 'Int32'"),
])
def test_margins_constructors_list_both_failures(args, second):
    with pytest.raises(TypeError) as raised:
        printing.Margins(*args)
    entries = texts(raised)
    assert len(entries) == 2 and entries[1] == second


def test_margins_take_four_integers_by_position_or_keyword():
    printing.Margins._type_of()
    fresh_log()
    printing.Margins(1.9, 2, 3, 4)
    printing.Margins(left=1, right=2, top=3, bottom=4)
    assert calls("Margins", "ctor_001_Margins") == ["1, 2, 3, 4", "1, 2, 3, 4"]
    assert calls("Margins", "ctor_000_Margins") == []


def test_margins_casts():
    margins = printing.Margins()
    for result in (printing.Margins._cast_to(42), printing.Margins._cast_as(None), margins._cast_from(margins)):
        assert (result.success, result.item) == (False, None)
    assert printing.Margins._is_assignable(None) is False
    with pytest.raises(TypeError) as raised:
        printing.Margins._reinterpret_obj(5)
    assert str(raised.value) == "_reinterpret_obj() expects a .Net Object argument, got a int object"
    cast = printing.Margins._cast_to(margins)
    assert cast.success is True and type(cast.item) is printing.Margins and cast.item is not margins
    with pytest.raises(TypeError, match="can't build 'Int32' from 'str'"):
        margins.left = "7"


# ---- print documents and controllers ---------------------------------------------------------

CONTROLLER_METHODS = ["on_start_page", "on_end_page", "on_start_print", "on_end_print"]
REDECLARED = ["on_end_page", "on_start_print", "on_end_print", "on_start_page"]


def own_members(cls):
    return [name for name in vars(cls) if not name.startswith("_") and name != "get_type"]


def test_the_controllers_declare_their_members_in_their_own_order():
    assert own_members(printing.PrintController) == CONTROLLER_METHODS + ["is_preview"]
    assert own_members(printing.StandardPrintController) == REDECLARED
    assert own_members(printing.PreviewPrintController) == (["get_preview_page_info"] + REDECLARED +
                                                            ["is_preview", "use_anti_alias"])
    for cls in (printing.StandardPrintController, printing.PreviewPrintController):
        assert cls.__base__ is printing.PrintController
    with pytest.raises(TypeError, match="type has no available constructor"):
        printing.PrintController()


def test_is_preview_of_the_standard_controller_asks_the_base_host():
    standard, preview = printing.StandardPrintController(), printing.PreviewPrintController()
    fresh_log()
    assert standard.is_preview is False and preview.is_preview is False
    assert calls("PrintController", "get_IsPreview") == [handle(standard)]
    assert calls("PreviewPrintController", "get_IsPreview") == [handle(preview)]


@pytest.mark.parametrize("cls", [printing.StandardPrintController, printing.PreviewPrintController,
                                 printing.PrintController], ids=lambda c: c.__name__)
def test_controller_methods_call_their_own_host(cls):
    controller = cls() if cls is not printing.PrintController else p.wrap(
        cls, standin.new_object("System.Drawing.Printing.StandardPrintController"))
    document, query = printing.PrintDocument(), printing.QueryPageSettingsEventArgs(None)
    name = cls.__name__
    fresh_log()
    assert controller.on_start_print(document=document, e=query) is None
    assert controller.on_start_page(None, None) is None
    assert controller.on_end_print(document, e=printing.PrintEventArgs()) is None
    assert calls(name, "call_000_OnStartPrint") == [
        "%s, %s, %s" % (handle(controller), handle(document), handle(query))]
    assert calls(name, "call_000_OnStartPage") == ["%s, null, null" % handle(controller)]
    assert len(calls(name, "call_000_OnEndPrint")) == 1
    if cls is not printing.PrintController:
        assert calls("PrintController", "call_000_OnStartPrint") == []
    with pytest.raises(TypeError) as raised:
        controller.on_end_page(document, query)
    assert str(raised.value) == ("can't build PrintPageEventArgs value from "
                                 "'tovrin.canvix.printing.QueryPageSettingsEventArgs'")


def test_a_document_controller_reads_back_as_the_declared_type():
    document, preview = printing.PrintDocument(), printing.PreviewPrintController()
    document.print_controller = preview
    back = document.print_controller
    assert type(back) is printing.PrintController and back == preview
    cast = printing.PreviewPrintController._cast_to(back)
    assert cast.success is True and type(cast.item) is printing.PreviewPrintController
    with pytest.raises(TypeError, match="can't build PrintController value from 'tovrin.canvix.printing.PrintDoc"):
        document.print_controller = document


def test_a_print_document_is_a_context_manager():
    document = printing.PrintDocument()
    fresh_log()
    with document as entered:
        assert entered is document
    assert [line.split("::")[1] for line in standin.log_lines() if "Dispose" in line] == [
        "Dispose(%s)" % handle(document)]
    fresh_log()
    with pytest.raises(KeyError):
        with printing.PrintDocument() as other:
            raise KeyError("inside")
    assert [line.split("::")[1] for line in standin.log_lines() if "Dispose" in line] == [
        "Dispose(%s)" % handle(other)]
    with pytest.raises(TypeError):
        printing.PrintDocument(1)


def test_the_preview_page_list_of_a_fresh_controller_is_none():
    # The managed side returns no array before a preview run: a null handle gives None.
    preview = printing.PreviewPrintController()
    fresh_log()
    assert preview.get_preview_page_info() is None
    assert calls("PreviewPrintController", "call_000_GetPreviewPageInfo") == [handle(preview)]


# ---- print event arguments and the printer exception -------------------------------------------

def test_print_event_arguments():
    with pytest.raises(TypeError):
        printing.PrintEventArgs(1)
    query = printing.QueryPageSettingsEventArgs(None)
    assert isinstance(query, printing.PrintEventArgs)
    standin.script_result(ASSEMBLY, host("PrintEventArgs"), "get_PrintAction", 1)
    fresh_log()
    standin.script_result(ASSEMBLY, host("PrintEventArgs"), "get_PrintAction", 1)
    action = query.print_action
    assert type(action) is int and action == printing.PrintAction(1)
    assert calls("PrintEventArgs", "get_PrintAction") == [handle(query)]
    query.page_settings = printing.PageSettings()
    assert type(query.page_settings) is printing.PageSettings


def test_print_page_event_arguments():
    printing.PrintPageEventArgs._type_of()
    fresh_log()
    page = printing.PrintPageEventArgs(None, canvix.Rectangle(1, 2, 3, 4), canvix.Rectangle(5, 6, 7, 8), None)
    assert calls("PrintPageEventArgs", "ctor_000_PrintPageEventArgs") == ["null, ptr, ptr, null"]
    with pytest.raises(TypeError, match=r"^argument should be Rectangle, not 'tuple'$"):
        printing.PrintPageEventArgs(None, (1, 2, 3, 4), canvix.Rectangle(), None)
    with pytest.raises(TypeError, match=r"^can't build bool from 'int'$"):
        page.cancel = 0
    for name in ("graphics", "margin_bounds", "page_bounds", "page_settings"):
        with pytest.raises(AttributeError):
            setattr(page, name, None)
    first, second = page.page_bounds, page.page_bounds
    assert type(first) is canvix.Rectangle and first is not second and first == second


def test_the_printer_exception_is_no_python_exception():
    exception = printing.InvalidPrinterException(None)
    assert not isinstance(exception, BaseException)
    with pytest.raises(TypeError, match="exceptions must derive from BaseException"):
        raise exception


# ---- preview page information ------------------------------------------------------------------

def test_preview_page_information():
    printing.PreviewPageInfo._type_of()
    fresh_log()
    info = printing.PreviewPageInfo(None, canvix.Size(3, 4))
    assert calls("PreviewPageInfo", "ctor_000_PreviewPageInfo") == ["null, ptr"]
    for size, type_name in ((None, "NoneType"), ((3, 4), "tuple")):
        with pytest.raises(TypeError) as raised:
            printing.PreviewPageInfo(None, size)
        assert str(raised.value) == "argument should be Size, not '%s'" % type_name
    with pytest.raises(TypeError) as raised:
        printing.PreviewPageInfo()
    assert isinstance(raised.value.args[0], str)
    first, second = info.physical_size, info.physical_size
    assert type(first) is canvix.Size and first is not second and first == second
    first.width = 99
    assert info.physical_size == second
    for name in ("image", "physical_size"):
        with pytest.raises(AttributeError):
            setattr(info, name, None)


# ---- the generic iterator types -------------------------------------------------------------

ITERATORS = [name for name in vars(G) if name.startswith("_IterWrapper_")]


@pytest.mark.parametrize("name", ITERATORS)
def test_an_iterator_type_casts_none_as_nothing(name):
    cls = getattr(G, name)
    cls._type_of()
    fresh_log()
    result = cls._cast_as(None)
    assert (result.success, result.item) == (False, None)
    assert not [line for line in standin.log_lines() if "btp_CastAs" in line]
