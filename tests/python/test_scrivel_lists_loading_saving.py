"""tovrin.scrivel's lists, loading, markup and saving sub-modules: what their
members do beyond the shapes the conformance test covers. Which overload a
call reaches (the constructor groups of the load and save options, the
variant-first comparison of lists, the two kinds of custom XML part adding,
the factory of save options, page selection), the functions that content
controls take from their interface, item access of the typed collections,
callbacks and streams handed to the managed side, and the conversions special
to these classes (dates, colours, single precision, bytes, chars)."""

import datetime
import enum
import io
import sys

import pytest

import interop_probe
import standin
import tovrin.canvix as canvix
import tovrin.scrivel as scrivel
from scrivel_members import ASSEMBLY, calls, collection, fresh_log, handle, host, managed_calls, texts, wrap

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

lists = scrivel.lists
loading = scrivel.loading
markup = scrivel.markup
saving = scrivel.saving


def int32_text(type_name):
    return "can't build '%s' from '%s'" % ("Int32", type_name)


def only_ctor_called(delegate):
    """The one constructor delegate the call reached."""
    reached = managed_calls("::ctor_")
    return len(reached) == 1 and "::%s(" % delegate in reached[0]


# ---- objects that only the managed side makes ---------------------------------------------

NOT_CONSTRUCTIBLE = [
    lists.List, lists.ListCollection, lists.ListFormat, lists.ListLabel, lists.ListLevel, lists.ListLevelCollection,
    loading.IResourceLoadingCallback, loading.IDocumentLoadingCallback, loading.DocumentLoadingArgs,
    loading.ResourceLoadingArgs,
    markup.CustomXmlPropertyCollection, markup.CustomXmlSchemaCollection, markup.IStructuredDocumentTag,
    markup.StructuredDocumentTagCollection, markup.SdtListItemCollection, markup.XmlMapping,
    saving.SaveOptions, saving.FixedPageSaveOptions, saving.TxtSaveOptionsBase, saving.SaveOutputParameters,
    saving.IResourceSavingCallback, saving.IPageSavingCallback, saving.ResourceSavingArgs, saving.CssSavingArgs,
]


def test_classes_without_constructors_refuse_calls():
    for cls in NOT_CONSTRUCTIBLE:
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            cls()
    # No Python class can stand in for a managed interface.
    for cls in (saving.IResourceSavingCallback, saving.IDocumentSavingCallback, loading.IResourceLoadingCallback,
                markup.IStructuredDocumentTag):
        with pytest.raises(TypeError, match="not an acceptable base type"):
            type("PythonCallback", (cls,), {})


def test_single_constructors_raise_the_parsers_own_error():
    for make in (lambda: loading.ChmLoadOptions("secret"), lambda: loading.PdfLoadOptions("secret"),
                 lambda: loading.LanguagePreferences(0), lambda: markup.CustomXmlPart(0),
                 lambda: markup.CustomPartCollection(0), lambda: saving.RtfSaveOptions(0),
                 lambda: saving.PdfSaveOptions(0), lambda: saving.PclSaveOptions(0),
                 lambda: saving.TxtListIndentation(0), lambda: saving.PageSavingArgs(page_index=1),
                 lambda: saving.PdfEncryptionDetails(), lambda: saving.ImageSaveOptions()):
        fresh_log()
        with pytest.raises(TypeError) as excinfo:
            make()
        # One constructor: the parser's text itself, not a list of overload failures.
        assert isinstance(excinfo.value.args[0], str)
        assert managed_calls("::ctor_") == []


# ---- item access of the typed collections ---------------------------------------------------

# collection, managed element type, Python type of an item
COLLECTIONS = [
    (lists.ListCollection, lists.List, lists.List),
    (lists.ListLevelCollection, lists.ListLevel, lists.ListLevel),
    (markup.CustomPartCollection, markup.CustomPart, markup.CustomPart),
    (markup.CustomXmlPartCollection, markup.CustomXmlPart, markup.CustomXmlPart),
    (markup.CustomXmlPropertyCollection, markup.CustomXmlProperty, markup.CustomXmlProperty),
    (markup.CustomXmlSchemaCollection, "System.String", str),
    (markup.SdtListItemCollection, markup.SdtListItem, markup.SdtListItem),
    (markup.StructuredDocumentTagCollection, markup.StructuredDocumentTag, markup.StructuredDocumentTag),
    (saving.BookmarksOutlineLevelCollection, "System.Int32", int),
]


@pytest.mark.parametrize("cls, element, item_type", COLLECTIONS, ids=[c[0].__name__ for c in COLLECTIONS])
def test_items_are_read_by_index_and_by_iteration(cls, element, item_type):
    items = collection(cls, element, 2)
    assert items.count == 2
    assert type(items[1]) is item_type
    iterated = list(items)
    assert len(iterated) == 2 and all(type(item) is item_type for item in iterated)
    if item_type not in (str, int):
        # Every read is a new wrapper; equality is the managed side's.
        first, again = items[0], items[0]
        assert first is not again and first == again
    with pytest.raises(TypeError):
        len(items)
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[2]
    fresh_log()
    # No length slot: a negative index reaches the managed side as it is.
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[-1]
    assert calls(cls, "btp_SqGetItem")[0].split(", ")[1] == "-1"
    # A managed exception with status 0 is no item; nor is a failure status without an exception.
    standin.script_raise(ASSEMBLY, host(cls), "btp_SqGetItem", "System.InvalidOperationException", "broken")
    with pytest.raises(RuntimeError, match="broken"):
        items[0]
    standin.reset()
    standin.script_result(ASSEMBLY, host(cls), "btp_SqGetItem", 1)
    with pytest.raises(SystemError):
        items[0]


# collection, element, a value to store, what the managed side receives, a wrong value, its text
ASSIGNABLE = [
    (lists.ListLevelCollection, lists.ListLevel, None, "null", "x", "can't build ListLevel value from 'str'"),
    (markup.CustomPartCollection, markup.CustomPart, None, "null", markup.CustomXmlPart,
     "can't build CustomPart value from 'tovrin.scrivel.markup.CustomXmlPart'"),
    (markup.CustomXmlPartCollection, markup.CustomXmlPart, None, "null", "x",
     "can't build CustomXmlPart value from 'str'"),
    (markup.CustomXmlSchemaCollection, "System.String", None, "None", 5, "can't build String from 'int'"),
    (saving.BookmarksOutlineLevelCollection, "System.Int32", 2.9, "2", True, int32_text("bool")),
]


@pytest.mark.parametrize("cls, element, value, received, wrong, wrong_text", ASSIGNABLE,
                         ids=[c[0].__name__ for c in ASSIGNABLE])
def test_items_are_replaced_by_index(cls, element, value, received, wrong, wrong_text):
    items = collection(cls, element, 2)
    fresh_log()
    items[1] = value
    assert calls(cls, "btp_SqSetItem") == ["%s, 1, %s" % (handle(items), received)]
    if isinstance(wrong, type):
        wrong = wrong()
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        items[0] = wrong
    assert str(excinfo.value) == wrong_text
    # Deleting is refused before any managed call, whether the index exists or not.
    for index in (0, 7):
        with pytest.raises(ValueError, match="^elements removing not supported$"):
            del items[index]
    assert calls(cls, "btp_SqSetItem") == []
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[2] = value
    standin.script_raise(ASSEMBLY, host(cls), "btp_SqSetItem", "System.InvalidOperationException", "broken")
    with pytest.raises(RuntimeError, match="broken"):
        items[0] = value


def test_read_only_collections_have_no_item_assignment():
    for cls, element in ((lists.ListCollection, lists.List),
                         (markup.CustomXmlPropertyCollection, markup.CustomXmlProperty),
                         (markup.SdtListItemCollection, markup.SdtListItem),
                         (markup.StructuredDocumentTagCollection, markup.StructuredDocumentTag)):
        items = collection(cls, element, 1)
        with pytest.raises(TypeError, match="does not support item assignment"):
            items[0] = None
        with pytest.raises(TypeError, match="doesn't support item deletion"):
            del items[0]
    levels = saving.BookmarksOutlineLevelCollection()
    # Positions only: names go through get_by_name.
    with pytest.raises(TypeError, match="sequence index must be integer, not 'str'"):
        levels["chapter"]


# ---- None passed on as a null value --------------------------------------------------------

NULL_ARGUMENTS = [
    (lists.List, lambda o: o.equals(None), "call_000_Equals"),
    (lists.List, lambda o: o.has_same_template(None), "call_000_HasSameTemplate"),
    (lists.ListFormat, lambda o: setattr(o, "list", None), "set_List"),
    (lists.ListLevel, lambda o: setattr(o, "linked_style", None), "set_LinkedStyle"),
    (loading.LoadOptions, lambda o: setattr(o, "font_settings", None), "set_FontSettings"),
    (loading.LoadOptions, lambda o: setattr(o, "resource_loading_callback", None), "set_ResourceLoadingCallback"),
    (loading.IResourceLoadingCallback, lambda o: o.resource_loading(None), "call_000_ResourceLoading"),
    (markup.CustomXmlPartCollection, lambda o: o.add(None), "call_000_Add"),
    (markup.SdtListItemCollection, lambda o: setattr(o, "selected_value", None), "set_SelectedValue"),
    (saving.PdfSaveOptions, lambda o: setattr(o, "encryption_details", None), "set_EncryptionDetails"),
    (saving.PdfSaveOptions, lambda o: setattr(o, "metafile_rendering_options", None), None),
    (saving.PdfDigitalSignatureDetails, lambda o: setattr(o, "timestamp_settings", None), "set_TimestampSettings"),
    (saving.HtmlFixedSaveOptions, lambda o: setattr(o, "resource_saving_callback", None),
     "set_ResourceSavingCallback"),
    (saving.IResourceSavingCallback, lambda o: o.resource_saving(args=None), "call_000_ResourceSaving"),
]


def test_none_reaches_the_managed_side_as_null():
    for cls, act, delegate in NULL_ARGUMENTS:
        obj = wrap(cls)
        fresh_log()
        act(obj)
        if delegate is None:        # a member of the base class
            cls, delegate = saving.FixedPageSaveOptions, "set_MetafileRenderingOptions"
        assert calls(cls, delegate) == ["%s, null" % handle(obj)], delegate
    # And a null result reads as None.
    options = loading.LoadOptions()
    assert options.resource_loading_callback is None and options.font_settings is None
    assert saving.PdfSaveOptions().encryption_details is None
    assert wrap(lists.ListLevel).image_data is None
    assert wrap(markup.StructuredDocumentTagCollection).get_by_title("none") is None


# ---- lists ------------------------------------------------------------------------------------

def test_compare_to_tries_the_variant_then_the_list():
    lst = wrap(lists.List)
    h = handle(lst)
    for call, delegate, received in (
            (lambda: lst.compare_to(lst), "call_000_CompareTo", h),      # a list is also a variant
            (lambda: lst.compare_to(5), "call_000_CompareTo", "kind6"),
            (lambda: lst.compare_to(obj=lst), "call_000_CompareTo", h),
            (lambda: lst.compare_to(other=lst), "call_001_CompareTo", h)):
        fresh_log()
        assert call() == 0
        other = "call_001_CompareTo" if delegate == "call_000_CompareTo" else "call_000_CompareTo"
        assert calls(lists.List, delegate) == ["%s, %s" % (h, received)]
        assert calls(lists.List, other) == []
    with pytest.raises(TypeError) as excinfo:
        lst.compare_to(object())
    assert texts(excinfo) == ["unknown variant type", "can't build List value from 'object'"]


def test_list_collection_add_tries_the_template_then_the_style():
    items = wrap(lists.ListCollection)
    style = wrap(scrivel.Style)
    template = lists.ListTemplate.NUMBER_DEFAULT
    for value, delegate, received in (
            (template, "call_000_Add", str(int(template))),     # a member is an int
            (style, "call_001_Add", handle(style)),
            (None, "call_001_Add", "null")):                     # None fails the integer, not the style
        fresh_log()
        assert items.add(value) is None
        assert calls(lists.ListCollection, delegate) == ["%s, %s" % (handle(items), received)]
        assert len(calls(lists.ListCollection, "call_000_Add") + calls(lists.ListCollection, "call_001_Add")) == 1
    with pytest.raises(TypeError) as excinfo:
        items.add("bullets")
    assert texts(excinfo) == [int32_text("str"), "can't build Style value from 'str'"]


def test_effective_value_is_a_static_call_without_a_handle():
    fresh_log()
    for owner in (lists.ListLevel, wrap(lists.ListLevel)):
        assert owner.get_effective_value(1, scrivel.NumberStyle.ARABIC, None) is None
    assert calls(lists.ListLevel, "call_000_GetEffectiveValue") == [
        "1, %d, None" % scrivel.NumberStyle.ARABIC] * 2
    with pytest.raises(TypeError, match="custom_number_style_format"):
        lists.ListLevel.get_effective_value(1, 2)


def test_effective_value_of_an_unusable_list_level_raises_its_binding_error(isolated):
    result = isolated("""
        import standin
        standin.hide("%s", "%s", "get_ImageData")
        import tovrin.scrivel as s
        for attempt in range(2):
            try:
                s.lists.ListLevel.get_effective_value(1, 0, None)
            except TypeError as error:
                print(error)
    """ % (ASSEMBLY, host(lists.ListLevel)))
    lines = result.stdout.splitlines()
    assert len(lines) == 2 and lines[0] == lines[1], result.stderr
    assert "get_ImageData" in lines[0]


def test_the_list_of_a_list_format_takes_lists_only():
    list_format = wrap(lists.ListFormat)
    with pytest.raises(TypeError, match="^can't build List value from 'tovrin.scrivel.lists.ListLevel'$"):
        list_format.list = wrap(lists.ListLevel)
    chosen = wrap(lists.List)
    list_format.list = chosen
    first, second = list_format.list, list_format.list
    assert type(first) is lists.List and first is not second and first == chosen


# ---- load options -------------------------------------------------------------------------

@pytest.mark.parametrize("cls", [loading.LoadOptions, loading.HtmlLoadOptions], ids=lambda c: c.__name__)
def test_load_options_try_no_arguments_then_a_password_then_all_three(cls):
    for args, kwargs, number, received in (
            ((), {}, 0, ""),
            (("secret",), {}, 1, '"secret"'),
            ((), {"password": None}, 1, "None"),
            ((7, None, None), {}, 2, "7, None, None"),
            ((), {"load_format": 1, "password": "p", "base_uri": "b"}, 2, '1, "p", "b"')):
        fresh_log()
        assert type(cls(*args, **kwargs)) is cls
        assert calls(cls, "ctor_%03d_%s" % (number, cls.__name__)) == [received]
        assert only_ctor_called("ctor_%03d_%s" % (number, cls.__name__))
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        cls(load_format=7)     # the third overload needs all three
    assert len(texts(excinfo)) == 3
    with pytest.raises(TypeError) as excinfo:
        cls(7)
    entries = texts(excinfo)
    assert len(entries) == 3 and entries[1] == "can't build String from 'int'"
    assert managed_calls("::ctor_") == []


def test_a_format_kind_reaches_the_inherited_options_through_the_base():
    assert "password" not in vars(loading.HtmlLoadOptions)
    options = loading.HtmlLoadOptions()
    assert isinstance(options, loading.LoadOptions)
    fresh_log()
    options.password = "p"
    options.msw_version = 3.9
    assert calls(loading.LoadOptions, "set_Password") == ['%s, "p"' % handle(options)]
    assert calls(loading.LoadOptions, "set_MswVersion") == ["%s, 3" % handle(options)]
    with pytest.raises(TypeError, match="^%s$" % int32_text("NoneType")):
        options.msw_version = None
    assert options.msw_version == 3


def test_a_loading_callback_moves_between_options_without_a_managed_query():
    source, target = loading.LoadOptions(), loading.LoadOptions()
    source.resource_loading_callback = wrap(loading.IResourceLoadingCallback)
    callback = source.resource_loading_callback
    assert type(callback) is loading.IResourceLoadingCallback
    assert callback is not source.resource_loading_callback
    fresh_log()
    target.resource_loading_callback = callback
    assert calls(loading.IResourceLoadingCallback, "btp_IsAssignable") == []
    assert calls(loading.LoadOptions, "set_ResourceLoadingCallback") == [
        "%s, %s" % (handle(target), handle(callback))]
    # Python look-alikes are no callbacks.
    for name, method, interface in (("resource_loading_callback", "resource_loading", "IResourceLoadingCallback"),
                                    ("progress_callback", "notify", "IDocumentLoadingCallback"),
                                    ("warning_callback", "warning", "IWarningCallback")):
        look_alike = type("LookAlike", (), {method: lambda self, args: None})()
        with pytest.raises(TypeError, match="^can't build %s value from 'LookAlike'$" % interface):
            setattr(target, name, look_alike)


def test_a_warning_collection_is_a_warning_callback():
    options = loading.LoadOptions()
    options.warning_callback = scrivel.WarningInfoCollection()
    # Read back as the registered type, which lists the interface among its implicit ones.
    assert type(options.warning_callback) is scrivel.WarningInfoCollection


def test_a_warning_collection_is_taken_by_its_marks_alone():
    options = loading.LoadOptions()
    warnings = scrivel.WarningInfoCollection()
    expected = ["%s, %s" % (handle(options), handle(warnings))]
    standin.script_result(ASSEMBLY, host("IWarningCallback"), "btp_IsAssignable", 0)
    standin.log()
    try:
        options.warning_callback = warnings
        error = None
    except TypeError as refused:
        error = str(refused)
    del options, warnings
    assert error is None
    assert calls(loading.LoadOptions, "set_WarningCallback") == expected
    assert not any("btp_IsAssignable" in line for line in standin.log_lines())


def test_editing_languages_pass_lists_and_sequences():
    preferences = wrap(loading.LanguagePreferences)
    for languages, received in (([1, 2], "obj"),      # the list itself
                                ((1, 2), "seq"),      # another sequence with a length
                                (None, "null")):
        fresh_log()
        preferences.add_editing_languages(languages)
        assert calls(loading.LanguagePreferences, "call_000_AddEditingLanguages") == [
            "%s, %s" % (handle(preferences), received)]
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        preferences.add_editing_languages(5)


def test_a_document_takes_any_kind_of_load_options():
    options = loading.HtmlLoadOptions()
    fresh_log()
    assert type(scrivel.Document("in.html", options)) is scrivel.Document
    assert calls(scrivel.Document, "ctor_002_Document") == ['"in.html", %s' % handle(options)]
    with pytest.raises(TypeError) as excinfo:
        scrivel.Document("in.html", wrap(loading.LanguagePreferences))
    assert "can't build LoadOptions value from 'tovrin.scrivel.loading.LanguagePreferences'" in texts(excinfo)


def test_resource_loading_takes_its_own_arguments_only():
    callback = wrap(loading.IResourceLoadingCallback)
    fresh_log()
    with pytest.raises(TypeError, match="^can't build ResourceLoadingArgs value from "
                                        "'tovrin.scrivel.loading.DocumentLoadingArgs'$"):
        callback.resource_loading(wrap(loading.DocumentLoadingArgs))
    assert calls(loading.IResourceLoadingCallback, "call_000_ResourceLoading") == []


def test_interfaces_never_reinterpret():
    for cls in (loading.IResourceLoadingCallback, loading.IDocumentLoadingCallback, markup.IStructuredDocumentTag,
                saving.IResourceSavingCallback):
        for argument in (None, 5):
            fresh_log()
            with pytest.raises(TypeError) as excinfo:
                cls._reinterpret_obj(argument)
            # Two blanks after "from", as the message has always been written.
            assert str(excinfo.value) == "cannot convert from  '%s' to '%s.%s'" % (
                type(argument).__name__, cls.__module__, cls.__name__)
            assert standin.log_lines() == []


# ---- bytes handed to the managed side -------------------------------------------------------

@pytest.mark.parametrize("make, member, delegate", [
    (lambda: wrap(loading.ResourceLoadingArgs), "set_data", "call_000_SetData"),
    (markup.CustomXmlPart, "data", "set_Data"),
    (markup.CustomPart, "data", "set_Data"),
], ids=["set_data", "CustomXmlPart.data", "CustomPart.data"])
def test_bytes_arguments_take_any_contiguous_buffer(make, member, delegate):
    obj = make()
    cls = type(obj)

    def give(value):
        if member == "data":
            obj.data = value
        else:
            obj.set_data(value)

    for value, received in ((b"abc", "bytes[3]"), (bytearray(b"abc"), "bytes[3]"),
                            (memoryview(b"xabc")[1:], "bytes[3]"), (None, "None")):
        fresh_log()
        give(value)
        assert calls(cls, delegate) == ["%s, %s" % (handle(obj), received)]
    fresh_log()
    with pytest.raises(TypeError, match="^can't build byte\\[\\] from 'str'$"):
        give("abc")
    with pytest.raises(BufferError, match="^can't get internal buffer$"):
        give(memoryview(b"abcdef")[::2])
    assert calls(cls, delegate) == []
    if member == "data":
        give(b"abc")
        assert type(obj.data) is bytearray and obj.data == bytearray(b"abc")


def test_the_checksum_of_a_custom_xml_part_has_64_bits():
    part = markup.CustomXmlPart()
    standin.script_result(ASSEMBLY, host(markup.CustomXmlPart), "get_DataChecksum", 2 ** 40 + 1)
    assert part.data_checksum == 2 ** 40 + 1


# ---- custom parts -------------------------------------------------------------------------

def test_custom_xml_parts_are_added_as_parts_or_as_text():
    parts = markup.CustomXmlPartCollection()
    part = markup.CustomXmlPart()
    h = handle(parts)
    for args, kwargs, delegate, received in (
            ((part,), {}, "call_000_Add", handle(part)),
            (("id1", "<a/>"), {}, "call_001_Add", '"id1", "<a/>"'),
            ((), {"id": "id1", "xml": "<a/>"}, "call_001_Add", '"id1", "<a/>"')):
        fresh_log()
        # The text overload returns the new part, of which the stand-in makes none.
        assert parts.add(*args, **kwargs) is None
        assert calls(markup.CustomXmlPartCollection, delegate) == ["%s, %s" % (h, received)]
        other = "call_001_Add" if delegate == "call_000_Add" else "call_000_Add"
        assert calls(markup.CustomXmlPartCollection, other) == []
    with pytest.raises(TypeError) as excinfo:
        parts.add("id1")
    entries = texts(excinfo)
    assert len(entries) == 2 and entries[0] == "can't build CustomXmlPart value from 'str'" and "xml" in entries[1]


def test_schema_removal_is_by_name():
    schemas = collection(markup.CustomXmlSchemaCollection, "System.String", 2)
    fresh_log()
    schemas.remove(name="s1")
    assert calls(markup.CustomXmlSchemaCollection, "call_000_Remove") == ['%s, "s1"' % handle(schemas)]
    with pytest.raises(TypeError):
        schemas.remove(value="s1")


# ---- structured document tags ------------------------------------------------------------------

def test_the_interface_functions_follow_the_own_methods():
    for cls, own in ((markup.StructuredDocumentTag,
                      ["set_checked_symbol", "set_unchecked_symbol", "remove_self_only", "accept", "clear"]),
                     (markup.StructuredDocumentTagRangeStart,
                      ["get_child_nodes", "accept", "append_child", "remove_all_children", "remove_self_only"])):
        names = [name for name in vars(cls) if not name.startswith("__")]
        assert names[:names.index("get_type")] == own + ["is_ranged", "structured_document_tag_node"]


def test_the_interface_functions_call_the_interface_with_the_objects_handle():
    interface = markup.IStructuredDocumentTag
    for cls in (markup.StructuredDocumentTag, markup.StructuredDocumentTagRangeStart, interface):
        tag = wrap(cls)
        fresh_log()
        assert tag.is_ranged() is False
        assert tag.structured_document_tag_node() is None
        assert calls(interface, "call_000_IsRanged") == [handle(tag)]
        assert calls(interface, "call_000_StructuredDocumentTagNode") == [handle(tag)]
        with pytest.raises(TypeError):
            tag.is_ranged(True)


def test_tags_come_back_as_their_registered_classes():
    for element in (markup.StructuredDocumentTag, markup.StructuredDocumentTagRangeStart):
        tags = collection(markup.StructuredDocumentTagCollection, element, 2)
        assert type(tags[0]) is element
        assert [type(tag) for tag in tags] == [element, element]
    interface = markup.IStructuredDocumentTag
    # A cast to the interface gives the interface type itself.
    cast = interface._cast_to(wrap(markup.StructuredDocumentTag))
    assert cast.success and type(cast.item) is interface
    assert interface._is_assignable(5) is False
    assert interface._cast_as(None).success is False
    fresh_log()
    interface._cast_to(None)
    assert calls(interface, "btp_CastTo")[0].startswith("null, ")


def test_full_date_round_trips():
    tag = markup.StructuredDocumentTag(scrivel.Document(), 1, 2)
    plus_two = datetime.timezone(datetime.timedelta(hours=2))
    for value, expected in (
            (datetime.datetime(2020, 1, 2, 3, 4, 5, 6), datetime.datetime(2020, 1, 2, 3, 4, 5, 6)),
            (datetime.date(2020, 1, 2), datetime.datetime(2020, 1, 2)),
            (datetime.time(3, 4, 5), datetime.datetime(1, 1, 1, 3, 4, 5)),
            (datetime.datetime(2020, 1, 2, tzinfo=plus_two),
             datetime.datetime(2020, 1, 1, 22, tzinfo=datetime.timezone.utc))):
        tag.full_date = value
        result = tag.full_date
        assert type(result) is datetime.datetime and result == expected, value
    with pytest.raises(TypeError, match="^can't build DateTime from 'str'$"):
        tag.full_date = "2020-01-02"
    assert tag.full_date == expected


def test_tag_colours_are_drawing_colours():
    for cls in (markup.StructuredDocumentTag, markup.StructuredDocumentTagRangeStart, markup.IStructuredDocumentTag):
        tag = wrap(cls)
        tag.color = canvix.Color(10, 20, 30, 40)
        first, second = tag.color, tag.color
        assert type(first) is canvix.Color and first is not second
        assert (first.a, first.r, first.g, first.b) == (10, 20, 30, 40)
        fresh_log()
        for wrong in (1, None):
            with pytest.raises(TypeError, match="^argument should be Color, not '%s'$" % type(wrong).__name__):
                tag.color = wrong
        assert calls(cls, "set_Color") == []


def test_a_tag_needs_its_level():
    document = scrivel.Document()
    with pytest.raises(TypeError, match="level"):
        markup.StructuredDocumentTag(document, 1)
    assert type(markup.StructuredDocumentTag(doc=document, type=1, level=2)) is markup.StructuredDocumentTag


def test_list_items_try_display_text_and_value_then_value():
    for args, kwargs, delegate, received in (
            (("v",), {}, "ctor_001_SdtListItem", '"v"'),                 # one string is the value
            (("d", "v"), {}, "ctor_000_SdtListItem", '"d", "v"'),
            ((), {"display_text": "d", "value": "v"}, "ctor_000_SdtListItem", '"d", "v"'),
            ((), {"value": "v"}, "ctor_001_SdtListItem", '"v"'),
            ((None, None), {}, "ctor_000_SdtListItem", "None, None")):
        fresh_log()
        assert type(markup.SdtListItem(*args, **kwargs)) is markup.SdtListItem
        assert calls(markup.SdtListItem, delegate) == [received] and only_ctor_called(delegate)
    with pytest.raises(TypeError) as excinfo:
        markup.SdtListItem(5)
    assert texts(excinfo) == ["can't build String from 'int'"] * 2


def test_list_item_and_smart_tag_arguments():
    items = collection(markup.SdtListItemCollection, markup.SdtListItem, 1)
    fresh_log()
    smart_tag = markup.SmartTag(None)
    assert calls(markup.SmartTag, "ctor_000_SmartTag") == ["null"]
    with pytest.raises(TypeError, match="^can't build SdtListItem value from 'tovrin.scrivel.markup.SmartTag'$"):
        items.selected_value = smart_tag


# ---- save options: the factory and the class tree ------------------------------------------------

def test_create_save_options_tries_the_format_then_the_file_name():
    pdf_format = scrivel.SaveFormat.PDF
    for args, kwargs, delegate, received in (
            ((pdf_format,), {}, "call_000_CreateSaveOptions", str(int(pdf_format))),
            ((2.9,), {}, "call_000_CreateSaveOptions", "2"),            # floats are truncated
            (("out.pdf",), {}, "call_001_CreateSaveOptions", '"out.pdf"'),
            ((), {"file_name": "out.pdf"}, "call_001_CreateSaveOptions", '"out.pdf"'),
            ((None,), {}, "call_001_CreateSaveOptions", "None")):       # None fails the format only
        # A static group: on the class and on an instance of any class of the tree.
        for owner in (saving.SaveOptions, saving.PdfSaveOptions()):
            fresh_log()
            assert owner.create_save_options(*args, **kwargs) is None
            assert calls(saving.SaveOptions, delegate) == [received]
            assert len(calls(saving.SaveOptions, "call_000_CreateSaveOptions")
                       + calls(saving.SaveOptions, "call_001_CreateSaveOptions")) == 1
    for args, first, second in (((True,), int32_text("bool"), "can't build String from 'bool'"),
                                ((), "save_format", "file_name")):
        with pytest.raises(TypeError) as excinfo:
            saving.SaveOptions.create_save_options(*args)
        entries = texts(excinfo)
        assert len(entries) == 2 and first in entries[0] and second in entries[1]


def test_a_managed_failure_of_the_format_overload_ends_the_trial():
    standin.script_raise(ASSEMBLY, host(saving.SaveOptions), "call_000_CreateSaveOptions",
                         "System.ArgumentException", "no such format")
    standin.log()
    with pytest.raises(RuntimeError, match="no such format"):
        saving.SaveOptions.create_save_options(1)
    assert calls(saving.SaveOptions, "call_001_CreateSaveOptions") == []


FORMAT_CLASSES = [
    (saving.PdfSaveOptions, ()), (saving.ImageSaveOptions, (1,)), (saving.HtmlFixedSaveOptions, ()),
    (saving.PclSaveOptions, ()), (saving.PsSaveOptions, ()), (saving.SvgSaveOptions, ()),
    (saving.XamlFixedSaveOptions, ()), (saving.XpsSaveOptions, ()), (saving.HtmlSaveOptions, ()),
    (saving.DocSaveOptions, ()), (saving.OdtSaveOptions, ()), (saving.OoxmlSaveOptions, ()),
    (saving.RtfSaveOptions, ()), (saving.WordML2003SaveOptions, ()), (saving.XamlFlowSaveOptions, ()),
    (saving.MarkdownSaveOptions, ()), (saving.TxtSaveOptions, ()),
]


def test_save_format_is_served_by_each_format_classs_own_host():
    declaring = {cls for cls in vars(saving).values() if isinstance(cls, type) and "save_format" in vars(cls)}
    assert declaring == {cls for cls, _ in FORMAT_CLASSES} | {saving.SaveOptions}
    for cls, args in FORMAT_CLASSES:
        options = cls(*args)
        fresh_log()
        options.save_format = 40
        assert options.save_format == 40
        assert calls(cls, "set_SaveFormat") == ["%s, 40" % handle(options)]
        assert calls(cls, "get_SaveFormat") == [handle(options)]
        assert calls(saving.SaveOptions, "set_SaveFormat") == calls(saving.SaveOptions, "get_SaveFormat") == []
        # A member not declared again goes to the base's host with the derived object's handle.
        options.temp_folder = None
        assert calls(saving.SaveOptions, "set_TempFolder") == ["%s, None" % handle(options)]


def test_members_declared_again_take_precedence():
    for make, name, value, served_by, not_by in (
            (saving.PdfSaveOptions, "jpeg_quality", 80, saving.PdfSaveOptions, saving.FixedPageSaveOptions),
            (saving.PdfSaveOptions, "dml_effects_rendering_mode", 1, saving.PdfSaveOptions, saving.SaveOptions),
            (lambda: saving.ImageSaveOptions(1), "jpeg_quality", 80, saving.ImageSaveOptions,
             saving.FixedPageSaveOptions),
            (lambda: saving.ImageSaveOptions(1), "page_set", None, saving.ImageSaveOptions,
             saving.FixedPageSaveOptions),
            (saving.HtmlFixedSaveOptions, "optimize_output", True, saving.HtmlFixedSaveOptions,
             saving.FixedPageSaveOptions),
            (saving.XpsSaveOptions, "optimize_output", True, saving.FixedPageSaveOptions, saving.XpsSaveOptions)):
        options = make()
        setter = "set_" + "".join(part.capitalize() for part in name.split("_"))
        fresh_log()
        setattr(options, name, value)
        assert len(calls(served_by, setter)) == 1 and calls(not_by, setter) == [], (make, name)


def test_image_save_options_make_the_metafile_options_read_only():
    image = saving.ImageSaveOptions(1)
    for value in (None, saving.MetafileRenderingOptions()):
        with pytest.raises(AttributeError):
            image.metafile_rendering_options = value
    fresh_log()
    assert image.metafile_rendering_options is None
    assert len(calls(saving.ImageSaveOptions, "get_MetafileRenderingOptions")) == 1
    assert calls(saving.FixedPageSaveOptions, "get_MetafileRenderingOptions") == []
    # Writable where the base declares it.
    pdf = saving.PdfSaveOptions()
    pdf.metafile_rendering_options = saving.MetafileRenderingOptions()
    assert type(pdf.metafile_rendering_options) is saving.MetafileRenderingOptions
    with pytest.raises(TypeError, match="^can't build MetafileRenderingOptions value from "
                                        "'tovrin.scrivel.saving.DownsampleOptions'$"):
        pdf.metafile_rendering_options = saving.DownsampleOptions()


def test_image_save_options_conversions():
    with pytest.raises(TypeError, match="^%s$" % int32_text("str")):
        saving.ImageSaveOptions("png")
    image = saving.ImageSaveOptions(save_format=1)
    image.scale = 0.1
    assert image.scale == 0.10000000149011612          # held in single precision
    image.scale = 2
    assert image.scale == 2.0 and type(image.scale) is float
    with pytest.raises(TypeError, match="^can't build 'Single' from 'bool'$"):
        image.scale = True
    image.threshold_for_floyd_steinberg_dithering = 255
    assert image.threshold_for_floyd_steinberg_dithering == 255
    with pytest.raises(OverflowError, match="^value too big to convert to 'Byte'$"):
        image.threshold_for_floyd_steinberg_dithering = 256
    with pytest.raises(OverflowError):
        image.threshold_for_floyd_steinberg_dithering = -1
    assert image.threshold_for_floyd_steinberg_dithering == 255
    with pytest.raises(TypeError, match="^argument should be Color, not 'NoneType'$"):
        image.paper_color = None


def test_save_options_constructor_groups():
    for cls, args, kwargs, delegate in (
            (saving.XpsSaveOptions, (), {}, "ctor_000_XpsSaveOptions"),
            (saving.XpsSaveOptions, (5,), {}, "ctor_001_XpsSaveOptions"),
            (saving.XpsSaveOptions, (), {"save_format": 5}, "ctor_001_XpsSaveOptions"),
            (saving.HtmlSaveOptions, (5.7,), {}, "ctor_001_HtmlSaveOptions"),
            (saving.OdtSaveOptions, (None,), {}, "ctor_001_OdtSaveOptions"),        # a null password
            (saving.OdtSaveOptions, ("secret",), {}, "ctor_001_OdtSaveOptions"),
            (saving.OdtSaveOptions, (5.5,), {}, "ctor_002_OdtSaveOptions"),
            (saving.OdtSaveOptions, (), {"save_format": 5}, "ctor_002_OdtSaveOptions")):
        fresh_log()
        assert type(cls(*args, **kwargs)) is cls
        assert only_ctor_called(delegate), (cls, args, kwargs)
    for cls, args, kwargs, count, last in (
            (saving.XpsSaveOptions, ("x",), {}, 2, int32_text("str")),
            (saving.XpsSaveOptions, (1, 2), {}, 2, "argument"),
            (saving.XpsSaveOptions, (), {"zoom": 1}, 2, "save_format"),
            (saving.HtmlSaveOptions, ("x",), {}, 2, int32_text("str")),
            (saving.OdtSaveOptions, (b"x",), {}, 3, int32_text("bytes"))):
        fresh_log()
        with pytest.raises(TypeError) as excinfo:
            cls(*args, **kwargs)
        entries = texts(excinfo)
        assert len(entries) == count and last in entries[-1], entries
        assert managed_calls("::ctor_") == []
    assert entries[1] == "can't build String from 'bytes'"


# ---- page selection --------------------------------------------------------------------------

def test_the_ready_made_page_sets_are_static_fields():
    names = list(vars(saving.PageSet))
    assert names[-3:] == ["all", "even", "odd"]
    assert all(type(vars(saving.PageSet)[name]).__name__ == "_FieldDescrType" for name in names[-3:])
    fresh_log()
    first, second = saving.PageSet.all, saving.PageSet.all
    assert type(first) is saving.PageSet and first is not second
    assert type(saving.PageSet(1).odd) is saving.PageSet
    assert type(saving.PageSet.even) is saving.PageSet
    assert calls(saving.PageSet, "getsa_All") == ["", ""]
    assert len(calls(saving.PageSet, "getsa_Odd")) == len(calls(saving.PageSet, "getsa_Even")) == 1
    with pytest.raises(TypeError, match="^descriptor 'all' needs a type, not 'int', as arg 2$"):
        vars(saving.PageSet)["all"].__get__(None, 5)
    with pytest.raises((AttributeError, TypeError)):
        saving.PageSet.all = None
    standin.script_raise(ASSEMBLY, host(saving.PageSet), "getsa_Even", "System.InvalidOperationException", "broken")
    with pytest.raises(RuntimeError, match="broken"):
        saving.PageSet.even


def test_page_set_tries_a_page_then_pages_then_ranges():
    saving.PageSet._type_of()
    array = interop_probe.wrap(scrivel._wrpgen._generic._ArrayWrapper_A4A29720,
                               standin.new_sequence("System.Int32[]", "System.Int32", 2))
    page_range = saving.PageRange(1, 2)
    for args, kwargs, delegate, received in (
            ((3,), {}, "ctor_000_PageSet", "3"),
            ((), {"page": 3}, "ctor_000_PageSet", "3"),
            ((2.5,), {}, "ctor_000_PageSet", "2"),
            (([1, 2],), {}, "ctor_001_PageSet", "obj"),
            (((1, 2),), {}, "ctor_001_PageSet", "seq"),
            (([],), {}, "ctor_001_PageSet", "obj"),
            ((), {"pages": [1]}, "ctor_001_PageSet", "obj"),
            ((array,), {}, "ctor_001_PageSet", handle(array)),
            ((), {"ranges": [page_range]}, "ctor_002_PageSet", "obj"),
            ((), {"ranges": (page_range,)}, "ctor_002_PageSet", "seq"),
            ((None,), {}, "ctor_001_PageSet", "null")):
        fresh_log()
        assert type(saving.PageSet(*args, **kwargs)) is saving.PageSet
        assert only_ctor_called(delegate) and calls(saving.PageSet, delegate) == [received], (args, kwargs)
    # A list given by position is taken for page indices, whatever it holds (a
    # str is a sized sequence); the managed side then reads the items and
    # refuses what is no page index.
    for value, received, item_type in (([page_range], "obj", "tovrin.scrivel.saving.PageRange"), ("13", "seq", "str")):
        fresh_log()
        with pytest.raises(TypeError, match="^%s$" % int32_text(item_type)):
            saving.PageSet(value)
        assert only_ctor_called("ctor_001_PageSet") and calls(saving.PageSet, "ctor_001_PageSet") == [received]
    for args, check in (
            (({},), lambda e: e == [int32_text("dict")] + ["can't build Array value from 'dict'"] * 2),
            ((set(),), lambda e: e == [int32_text("set")] + ["can't build Array value from 'set'"] * 2),
            ((), lambda e: "page" in e[0] and "pages" in e[1] and "ranges" in e[2])):
        fresh_log()
        with pytest.raises(TypeError) as excinfo:
            saving.PageSet(*args)
        entries = texts(excinfo)
        assert len(entries) == 3 and check(entries), entries
        assert managed_calls("::ctor_") == []


def test_page_ranges_keep_the_keyword_from_address():
    fresh_log()
    saving.PageRange(1, 3)
    saving.PageRange(from_address=1, to=3)
    saving.PageRange(1.9, to=3)
    assert calls(saving.PageRange, "ctor_000_PageRange") == ["1, 3"] * 3
    for args, kwargs in (((1,), {}), ((), {"start": 1, "to": 3})):
        with pytest.raises(TypeError):
            saving.PageRange(*args, **kwargs)


def test_page_set_property_takes_page_sets_only():
    pdf = saving.PdfSaveOptions()
    with pytest.raises(TypeError, match="^can't build PageSet value from 'tovrin.scrivel.saving.PageRange'$"):
        pdf.page_set = saving.PageRange(1, 2)
    pdf.page_set = saving.PageSet(1)
    first, second = pdf.page_set, pdf.page_set
    assert type(first) is saving.PageSet and first is not second


# ---- saving callbacks and their arguments ---------------------------------------------------------

def test_saving_callbacks_are_managed_objects_only():
    options = saving.HtmlFixedSaveOptions()
    fresh_log()
    for value, text in ((object(), "object"),
                        (type("Saver", (), {"resource_saving": lambda self, args: None})(), "Saver"),
                        (scrivel.Document(), "tovrin.scrivel.Document")):
        with pytest.raises(TypeError, match="^can't build IResourceSavingCallback value from '%s'$" % text):
            options.resource_saving_callback = value
    assert calls(saving.HtmlFixedSaveOptions, "set_ResourceSavingCallback") == []


def test_a_saving_callback_moves_between_options_of_its_interface():
    html = saving.HtmlFixedSaveOptions()
    html.resource_saving_callback = wrap(saving.IResourceSavingCallback)
    callback = html.resource_saving_callback
    again = html.resource_saving_callback
    assert type(callback) is saving.IResourceSavingCallback and callback is not again and callback == again
    svg = saving.SvgSaveOptions()
    fresh_log()
    svg.resource_saving_callback = callback
    assert calls(saving.IResourceSavingCallback, "btp_IsAssignable") == []
    assert calls(saving.SvgSaveOptions, "set_ResourceSavingCallback") == ["%s, %s" % (handle(svg), handle(callback))]
    # Another interface asks the managed side, which says no here.
    fresh_log()
    with pytest.raises(TypeError, match="^can't build IImageSavingCallback value from "
                                        "'tovrin.scrivel.saving.IResourceSavingCallback'$"):
        saving.HtmlSaveOptions().image_saving_callback = callback
    assert calls(saving.IImageSavingCallback, "btp_IsAssignable") == [handle(callback)]


def test_a_saving_callback_is_called_with_its_own_arguments_only():
    callback = wrap(saving.IResourceSavingCallback)
    fresh_log()
    with pytest.raises(TypeError, match="^can't build ResourceSavingArgs value from 'object'$"):
        callback.resource_saving(object())
    page_args = saving.PageSavingArgs()
    with pytest.raises(TypeError, match="^can't build ResourceSavingArgs value from "
                                        "'tovrin.scrivel.saving.PageSavingArgs'$"):
        callback.resource_saving(page_args)
    assert calls(saving.ResourceSavingArgs, "btp_IsAssignable") == [handle(page_args)]
    assert calls(saving.IResourceSavingCallback, "call_000_ResourceSaving") == []
    arguments = wrap(saving.ResourceSavingArgs)
    callback.resource_saving(arguments)
    assert calls(saving.IResourceSavingCallback, "call_000_ResourceSaving") == [
        "%s, %s" % (handle(callback), handle(arguments))]
    cast = callback._cast_from(saving.IResourceSavingCallback)
    assert cast.success is False and cast.item is None
    page_callback = wrap(saving.IPageSavingCallback)
    standin.script_raise(ASSEMBLY, host(saving.IPageSavingCallback), "call_000_PageSaving",
                         "System.IO.IOException", "disk full")
    with pytest.raises(RuntimeError, match="disk full"):
        page_callback.page_saving(None)


def test_event_streams_take_python_byte_streams(tmp_path):
    path = str(tmp_path / "page.bin")
    args = saving.PageSavingArgs()
    with open(path, "wb") as for_writing:
        for stream, received in ((io.BytesIO(), "obj"), (for_writing, "obj"), (None, "null")):
            fresh_log()
            args.page_stream = stream
            assert calls(saving.PageSavingArgs, "set_PageStream") == ["%s, %s" % (handle(args), received)]
    with open(path, "rb") as for_reading:
        fresh_log()
        args.page_stream = for_reading
        assert calls(saving.PageSavingArgs, "set_PageStream") == ["%s, obj" % handle(args)]
    args.page_stream = None
    assert args.page_stream is None
    fresh_log()
    with open(str(tmp_path / "page.txt"), "w") as text_file:
        with pytest.raises(TypeError, match="^can't build Stream from '_io.TextIOWrapper'$"):
            args.page_stream = text_file
    with pytest.raises(TypeError, match="^can't build Stream from 'str'$"):
        args.page_stream = "page.bin"
    assert calls(saving.PageSavingArgs, "set_PageStream") == []


def test_a_text_stream_without_the_stream_module_raises_its_import_error(isolated):
    result = isolated("""
        import io, sys
        sys.modules["tovrin.streva"] = None
        import tovrin.scrivel as s
        args = s.saving.PageSavingArgs()
        try:
            args.page_stream = io.StringIO()
        except BaseException as error:
            print(type(error).__name__)
        args.page_stream = io.BytesIO()
        print("bytes taken")
    """)
    assert result.stdout.splitlines() == ["ImportError", "bytes taken"], result.stderr


def test_a_python_stream_is_kept_by_the_event_and_read_back_as_itself():
    args = saving.PageSavingArgs()
    stream = io.BytesIO()
    before = sys.getrefcount(stream)
    args.page_stream = stream
    held = sys.getrefcount(stream) - before
    same = args.page_stream is stream
    args.page_stream = None
    released = sys.getrefcount(stream) - before
    del args
    assert (held, same, released) == (1, True, 0)


def test_event_scalar_members():
    args = saving.PageSavingArgs()
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        args.keep_page_stream_open = 1
    with pytest.raises(TypeError, match="^can't build String from 'bytes'$"):
        args.page_file_name = b"page.png"
    with pytest.raises(AttributeError):
        args.page_index = 1
    assert type(args.page_index) is int


# ---- PDF details -------------------------------------------------------------------------

def test_pdf_details_constructors():
    signature, timestamp = saving.PdfDigitalSignatureDetails, saving.PdfDigitalSignatureTimestampSettings
    for cls, args, kwargs, delegate, received in (
            (signature, (), {}, "ctor_000_PdfDigitalSignatureDetails", ""),
            (signature, (None, None, None, datetime.date(2020, 1, 2)), {},
             "ctor_001_PdfDigitalSignatureDetails", "null, None, None, 637135200000000000"),
            (timestamp, ("u", "n", "p"), {}, "ctor_001_PdfDigitalSignatureTimestampSettings", '"u", "n", "p"'),
            (timestamp, ("u", "n", "p", datetime.timedelta(seconds=1)), {},
             "ctor_002_PdfDigitalSignatureTimestampSettings", '"u", "n", "p", 10000000'),
            (timestamp, ("u", "n", "p"), {"timeout": datetime.timedelta(seconds=2)},
             "ctor_002_PdfDigitalSignatureTimestampSettings", '"u", "n", "p", 20000000'),
            (saving.PdfEncryptionDetails, (None, None), {}, "ctor_000_PdfEncryptionDetails", "None, None")):
        fresh_log()
        assert type(cls(*args, **kwargs)) is cls
        assert only_ctor_called(delegate) and calls(cls, delegate) == [received]
    for cls, args, count, last in (
            (signature, (None, "reason"), 2, "location"),
            (signature, (None, None, None, "2020"), 2, "can't build DateTime from 'str'"),
            (timestamp, ("u", "n", "p", 5), 3, "can't build TimeSpan from 'int'")):
        with pytest.raises(TypeError) as excinfo:
            cls(*args)
        entries = texts(excinfo)
        assert len(entries) == count and last in entries[-1], entries


def test_permissions_combine_as_plain_ints():
    permissions = saving.PdfPermissions
    assert issubclass(permissions, enum.IntEnum) and not issubclass(permissions, enum.IntFlag)
    combined = permissions.CONTENT_COPY | permissions.PRINTING
    assert type(combined) is int and combined not in {int(m) for m in permissions}
    details = saving.PdfEncryptionDetails("user", "owner")
    fresh_log()
    details.permissions = combined
    assert details.permissions == combined and type(details.permissions) is int
    assert calls(saving.PdfEncryptionDetails, "set_Permissions") == ["%s, %d" % (handle(details), combined)]
    member = permissions.PRINTING
    assert permissions._cast_to(member._as_uni_enum()).item is member
    # A boxed value that no member holds, boxed the way a member boxes itself: the
    # enumeration is no flag type, so the cast cannot make a member of it.
    boxed = int.__new__(permissions, combined)._as_uni_enum()
    with pytest.raises(ValueError):
        permissions._cast_to(boxed)
    with pytest.raises(ValueError):
        permissions._cast_as(boxed)


# ---- text save options ------------------------------------------------------------------------

def test_the_indentation_character_is_one_utf16_code_unit():
    indentation = saving.TxtListIndentation()
    for value, received in ((" ", "32"), ("\t", "9"), ("\u00e9", "233")):
        fresh_log()
        indentation.character = value
        assert calls(saving.TxtListIndentation, "set_Character") == ["%s, %s" % (handle(indentation), received)]
        assert indentation.character == value
    fresh_log()
    for value, text in (("", "string must contain one UTF-16 code unit"),
                        ("ab", "string must contain one UTF-16 code unit"),
                        ("\U0001F600", "string must contain one UTF-16 code unit"),   # two code units
                        (None, "can't build Char from 'NoneType'"),
                        (5, "can't build Char from 'int'")):
        with pytest.raises(TypeError, match="^%s$" % text):
            indentation.character = value
    assert calls(saving.TxtListIndentation, "set_Character") == []
    with pytest.raises(AttributeError):
        saving.TxtSaveOptions().list_indentation = indentation
