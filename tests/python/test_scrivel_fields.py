"""tovrin.scrivel.fields: what its members do beyond the shapes the conformance
test covers. The typed views of Field and the field-code classes they lead to,
which overload the field builders reach, the field characters and which host
their inherited members call, item access of the field collections, the
argument converter of FieldDatabase, the provider interfaces and options, the
data helpers' constructor groups, and field-code properties by their own names."""

import re

import pytest

import interop_probe
import standin
import tovrin.scrivel as scrivel
from scrivel_members import ASSEMBLY, calls, collection, fresh_log, handle, host, managed_calls, texts, wrap

F = scrivel.fields
G = scrivel._wrpgen._generic
INTEROP = scrivel._wrpgen._interop

pytestmark = pytest.mark.usefixtures("no_leaked_handles")

FIELD_CODES = sorted((cls for cls in vars(F).values()
                      if isinstance(cls, type) and issubclass(cls, F.Field) and cls is not F.Field),
                     key=lambda cls: cls.__name__)


def hosts_called(delegate):
    """The wrapper types on which the delegate was called."""
    marker = "::%s(" % delegate
    return [line.split(" ", 1)[1].split(marker, 1)[0] for line in managed_calls(marker)]


def snake(name):
    """A word starts at a capital followed by lower-case letters; a run of capitals is one word."""
    return "_".join(word.lower() for word in re.findall(r"[A-Z][a-z0-9]+|[A-Z]+(?![a-z])", name))


# ---- Field and its typed views -------------------------------------------------------------

def test_every_field_code_class_derives_from_field_and_has_its_typed_view():
    assert len(FIELD_CODES) == 94
    for cls in FIELD_CODES:
        assert cls.__bases__ == (F.Field,), cls
        assert "as_" + snake(cls.__name__) in F.Field.__dict__, cls
    views = [name for name in F.Field.__dict__ if name.startswith("as_field")]
    assert len(views) == 95 and views[0] == "as_field"
    # The rule's corner cases, spelt out.
    assert [snake(name) for name in ("FieldAddIn", "FieldEQ", "FieldAutoNumLgl", "FieldRD", "FieldGoToButton")] == [
        "field_add_in", "field_eq", "field_auto_num_lgl", "field_rd", "field_go_to_button"]


@pytest.mark.parametrize("method, delegate", [
    ("as_field", "AsField"),
    ("as_field_unknown", "AsFieldUnknown"),              # first of the binding order
    ("as_field_add_in", "AsFieldAddIn"),
    ("as_field_eq", "AsFieldEQ"),
    ("as_field_auto_num_lgl", "AsFieldAutoNumLgl"),
    ("as_field_rd", "AsFieldRD"),
    ("as_field_merge_field", "AsFieldMergeField"),       # the class without a constructor
    ("as_field_database", "AsFieldDatabase"),
    ("as_field_form_text", "AsFieldFormText"),           # last of the binding order
])
def test_a_typed_view_calls_its_own_delegate_with_the_fields_handle(method, delegate):
    field = wrap(F.Field)
    fresh_log()
    # The stand-in hands back no object: a null handle is None, whatever the class.
    assert getattr(field, method)() is None
    assert calls("Field", "call_000_" + delegate) == [handle(field)]
    assert len(managed_calls("::call_000_As")) == 1


def test_a_typed_view_of_a_field_code_object_goes_through_fields_host():
    field_if = F.FieldIf()
    fresh_log()
    assert field_if.as_field_toc() is None
    assert calls("Field", "call_000_AsFieldToc") == [handle(field_if)]
    with pytest.raises(TypeError):
        field_if.as_field_toc(1)
    assert len(calls("Field", "call_000_AsFieldToc")) == 1


def test_field_cannot_be_made_in_python():
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        F.Field()


@pytest.mark.parametrize("call, group, delegate, tail", [
    (lambda f: f.update(), "Update", "call_000_Update", None),
    (lambda f: f.update(True), "Update", "call_001_Update", "true"),
    (lambda f: f.update(ignore_merge_format=False), "Update", "call_001_Update", "false"),
    (lambda f: f.get_field_code(), "GetFieldCode", "call_000_GetFieldCode", None),
    (lambda f: f.get_field_code(include_child_field_codes=False), "GetFieldCode", "call_001_GetFieldCode", "false"),
])
def test_field_overload_groups_take_no_arguments_first(call, group, delegate, tail):
    field = wrap(F.Field)
    fresh_log()
    call(field)
    reached = [d for d in ("call_000_" + group, "call_001_" + group) if calls("Field", d)]
    assert reached == [delegate]
    assert calls("Field", delegate) == [handle(field) if tail is None else "%s, %s" % (handle(field), tail)]


@pytest.mark.parametrize("args, kwargs, second", [
    ((1,), {}, "can't build bool from 'int'"),
    ((None,), {}, "can't build bool from 'NoneType'"),
    ((True, False), {}, None),
    ((), {"ignore": True}, None),
])
def test_field_update_with_arguments_of_no_overload(args, kwargs, second):
    field = wrap(F.Field)
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        field.update(*args, **kwargs)
    entries = texts(excinfo)
    assert len(entries) == 2
    if second:
        assert entries[1] == second
    assert calls("Field", "call_000_Update") == calls("Field", "call_001_Update") == []


def test_a_managed_failure_of_the_first_update_overload_ends_the_group():
    field = wrap(F.Field)
    standin.script_raise(ASSEMBLY, host("Field"), "call_000_Update", "System.InvalidOperationException", "locked")
    standin.log()
    with pytest.raises(RuntimeError, match="locked"):
        field.update()
    assert calls("Field", "call_001_Update") == []


# ---- field characters ----------------------------------------------------------------------

def test_field_char_members_of_a_subclass_go_through_field_chars_host():
    separator = wrap(F.FieldSeparator)
    assert isinstance(separator, F.FieldChar) and isinstance(separator, scrivel.SpecialChar)
    fresh_log()
    assert separator.get_field() is None
    separator.is_locked = True
    assert type(separator.field_type) is int
    assert calls("FieldChar", "call_000_GetField") == [handle(separator)]
    assert calls("FieldChar", "set_IsLocked") == [handle(separator) + ", true"]
    # Its own accept and node_type shadow SpecialChar's.
    separator.accept(None)
    separator.node_type
    assert hosts_called("call_000_Accept") == hosts_called("get_NodeType") == [host("FieldSeparator")]


def test_an_object_of_exactly_field_char_takes_accept_from_special_char():
    char = wrap(F.FieldChar)
    fresh_log()
    char.accept(None)
    char.node_type
    assert hosts_called("call_000_Accept") == hosts_called("get_NodeType") == [host("SpecialChar")]
    with pytest.raises(TypeError, match="^can't build DocumentVisitor value from 'int'$"):
        char.accept(1)
    assert len(hosts_called("call_000_Accept")) == 1


def test_field_data_is_handed_back_as_the_managed_side_built_it():
    start = wrap(F.FieldStart)
    fresh_log()
    data = start.field_data
    # The stand-in builds a string; the native side passes the object on untouched.
    assert type(data) is str and calls("FieldStart", "get_FieldData") == [handle(start)]
    for name in ("field_data", "node_type", "field_type"):
        with pytest.raises(AttributeError):
            setattr(start, name, b"x")
    standin.script_raise(ASSEMBLY, host("FieldStart"), "get_FieldData", "System.InvalidOperationException", "gone")
    with pytest.raises(RuntimeError, match="gone"):
        start.field_data


# ---- the field collections -----------------------------------------------------------------

@pytest.mark.parametrize("cls, element, item_type", [
    (F.FieldCollection, "Tovrin.Scrivel.Fields.FieldIf", F.Field),      # the run-time type is not looked up
    (F.FormFieldCollection, "Tovrin.Scrivel.Fields.FormField", F.FormField),
])
def test_field_collections_index_and_iterate_as_the_declared_class(cls, element, item_type):
    F.FieldIf._type_of()
    items = collection(cls, element, 2)
    assert type(items[1]) is item_type
    assert [type(item) for item in items] == [item_type, item_type]
    assert items.count == 2
    with pytest.raises(TypeError):
        len(items)
    with pytest.raises(TypeError):
        items[0:1]
    with pytest.raises(TypeError):
        items[0] = None
    fresh_log()
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[-1]
    assert calls(cls.__name__, "btp_SqGetItem")[0].split(", ")[1] == "-1"


def test_field_collection_remove_takes_a_field_or_none():
    fields = collection(F.FieldCollection, "Tovrin.Scrivel.Fields.Field", 1)
    field_if = F.FieldIf()
    fresh_log()
    fields.remove(None)
    fields.remove(field=field_if)
    assert [args.split(", ")[1] for args in calls("FieldCollection", "call_000_Remove")] == ["null", handle(field_if)]
    with pytest.raises(TypeError, match="^can't build Field value from 'str'$"):
        fields.remove("IF")
    assert len(calls("FieldCollection", "call_000_Remove")) == 2


def test_general_formats_are_plain_ints_and_cannot_be_assigned():
    formats = collection(F.GeneralFormatCollection, "Tovrin.Scrivel.Fields.GeneralFormat", 3)
    assert formats[2] == 2 and type(formats[2]) is int
    fresh_log()
    formats.add(F.GeneralFormat.AIUEO)
    formats.remove(item=2)
    formats.remove_at(1.9)
    assert calls("GeneralFormatCollection", "call_000_Add") == [handle(formats) + ", 1"]
    assert calls("GeneralFormatCollection", "call_000_Remove") == [handle(formats) + ", 2"]
    assert calls("GeneralFormatCollection", "call_000_RemoveAt") == [handle(formats) + ", 1"]
    with pytest.raises(TypeError, match="^can't build 'Int32' from 'bool'$"):
        formats.remove_at(True)
    with pytest.raises(TypeError):
        formats[0] = 1
    with pytest.raises(TypeError):
        del formats[0]


def test_drop_down_items_are_replaced_by_index_but_not_deleted():
    assert F.DropDownItemCollection._additional_interfaces == F.DropDownItemCollection._implicit_interfaces == {
        G._IterableWrapper_CBE911FC, INTEROP._IterableWrapper}
    items = collection(F.DropDownItemCollection, "System.String", 2)
    items[1] = "changed"
    assert items[1] == "changed" and list(items) == ["s0", "changed"]
    fresh_log()
    items[0] = None
    assert calls("DropDownItemCollection", "btp_SqSetItem") == [handle(items) + ", 0, None"]
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        items[0] = 5
    with pytest.raises(ValueError, match="^elements removing not supported$"):
        del items[0]
    with pytest.raises(IndexError, match="^list index out of range$"):
        items[2] = "x"
    assert len(calls("DropDownItemCollection", "btp_SqSetItem")) == 2
    with pytest.raises(TypeError):
        len(items)
    # `in` walks the items; contains() asks the managed side.
    fresh_log()
    assert "changed" in items
    assert calls("DropDownItemCollection", "call_000_Contains") == []
    assert items.contains("changed") is False
    items.insert(0, "a")
    items.insert(index=0, value="a")
    items.add(None)
    inserted = calls("DropDownItemCollection", "call_000_Insert")
    assert inserted == [handle(items) + ', 0, "a"'] * 2
    assert calls("DropDownItemCollection", "call_000_Add") == [handle(items) + ", None"]


def test_toa_categories_assign_items_and_iterate_through_item_reads():
    assert not hasattr(F.ToaCategories, "__iter__")
    categories = collection(F.ToaCategories, "System.String", 3)
    fresh_log()
    # Without an iteration slot Python reads index after index up to the first IndexError.
    assert list(categories) == ["s0", "s1", "s2"]
    assert [args.split(", ")[1] for args in calls("ToaCategories", "btp_SqGetItem")] == ["0", "1", "2", "3"]
    assert "s1" in categories
    categories[2] = "Statutes"
    categories[0] = None
    assert calls("ToaCategories", "btp_SqSetItem") == [handle(categories) + ', 2, "Statutes"',
                                                      handle(categories) + ", 0, None"]
    assert categories[2] == "Statutes"
    with pytest.raises(ValueError, match="^elements removing not supported$"):
        del categories[1]
    with pytest.raises(IndexError, match="^list index out of range$"):
        categories[3] = "x"
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        categories[0] = 1
    assert len(calls("ToaCategories", "btp_SqSetItem")) == 3   # the deletion and the int reached nothing
    with pytest.raises(TypeError):
        len(categories)


@pytest.mark.parametrize("cls, name, delegate", [
    (F.UserInformation, "default_user", "getsa_DefaultUser"),
    (F.ToaCategories, "default_categories", "getsa_DefaultCategories"),
])
def test_static_properties_give_a_new_object_on_every_read(cls, name, delegate):
    instance = cls()
    fresh_log()
    first, second = getattr(cls, name), getattr(instance, name)
    assert type(first) is cls and type(second) is cls and first is not second
    assert calls(cls.__name__, delegate) == ["", ""]
    with pytest.raises((AttributeError, TypeError)):
        setattr(instance, name, None)
    with pytest.raises((AttributeError, TypeError)):
        setattr(cls, name, None)


def test_default_categories_without_items_list_as_empty():
    categories = F.ToaCategories.default_categories
    assert list(categories) == []
    with pytest.raises(IndexError, match="^list index out of range$"):
        categories[0]


# ---- field builders ------------------------------------------------------------------------

@pytest.mark.parametrize("make, delegate, token", [
    (lambda: "x", "call_000_AddArgument", '"x"'),
    (lambda: None, "call_000_AddArgument", "None"),             # a null string, never a null builder
    (lambda: 7, "call_001_AddArgument", "7"),
    (lambda: 2.5, "call_001_AddArgument", "2"),                 # kept: the int overload is tried first
    (lambda: -2.9, "call_001_AddArgument", "-2"),
    (lambda: 2 ** 31, "call_002_AddArgument", "2147483648"),    # just past the int converter's range
    (lambda: 2 ** 63, "call_002_AddArgument", "9.2233720368547758e+18"),
    (lambda: F.FieldBuilder(1), "call_003_AddArgument", None),
    (lambda: F.FieldArgumentBuilder(), "call_004_AddArgument", None),
])
def test_add_argument_reaches_the_first_overload_that_takes_the_value(make, delegate, token):
    builder = F.FieldBuilder(F.FieldType.FIELD_IF)
    argument = make()
    fresh_log()
    result = builder.add_argument(argument)
    assert result is not builder
    reached = [d for n in range(5) for d in ["call_%03d_AddArgument" % n] if calls("FieldBuilder", d)]
    assert reached == [delegate]
    (args,) = calls("FieldBuilder", delegate)
    expected = token if token is not None else handle(argument)
    assert args == "%s, %s" % (handle(builder), expected)


def test_add_argument_with_a_bool_lists_every_overloads_refusal():
    builder = F.FieldBuilder(1)
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        builder.add_argument(True)
    assert texts(excinfo) == ["can't build String from 'bool'", "can't build 'Int32' from 'bool'",
                              "can't build 'Double' from 'bool'", "can't build FieldBuilder value from 'bool'",
                              "can't build FieldArgumentBuilder value from 'bool'"]
    assert not managed_calls("AddArgument")


def test_a_managed_failure_in_the_int_overload_does_not_fall_through_to_float():
    builder = F.FieldBuilder(1)
    standin.script_raise(ASSEMBLY, host("FieldBuilder"), "call_001_AddArgument", "System.ArgumentException", "bad")
    standin.log()
    with pytest.raises(RuntimeError, match="bad"):
        builder.add_argument(2.5)
    assert calls("FieldBuilder", "call_002_AddArgument") == []


@pytest.mark.parametrize("args, kwargs, delegate, tail", [
    (("\\f",), {}, "call_000_AddSwitch", '"\\f"'),
    (("\\f", "a"), {}, "call_001_AddSwitch", '"\\f", "a"'),
    (("\\f", None), {}, "call_001_AddSwitch", '"\\f", None'),
    (("\\f",), {"switch_argument": 3}, "call_002_AddSwitch", '"\\f", 3'),
    (("\\f",), {"switch_argument": 1.5}, "call_002_AddSwitch", '"\\f", 1'),
    ((), {"switch_name": "\\f", "switch_argument": 2 ** 40}, "call_003_AddSwitch", '"\\f", 1099511627776'),
])
def test_add_switch_overloads(args, kwargs, delegate, tail):
    builder = F.FieldBuilder(1)
    fresh_log()
    builder.add_switch(*args, **kwargs)
    reached = ["call_%03d_AddSwitch" % n for n in range(4) if calls("FieldBuilder", "call_%03d_AddSwitch" % n)]
    assert reached == [delegate]
    assert calls("FieldBuilder", delegate) == ["%s, %s" % (handle(builder), tail)]


@pytest.mark.parametrize("args", [(), ("\\f", True), ("\\f", "a", "b")])
def test_add_switch_that_fits_no_overload(args):
    builder = F.FieldBuilder(1)
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        builder.add_switch(*args)
    assert len(texts(excinfo)) == 4
    assert not managed_calls("AddSwitch")


def test_build_and_insert_takes_an_inline_then_a_paragraph():
    builder = F.FieldBuilder(1)
    run, paragraph, section = scrivel.Run(None), wrap(scrivel.Paragraph), scrivel.Section(None)
    fresh_log()
    assert builder.build_and_insert(run) is None
    builder.build_and_insert(None)
    builder.build_and_insert(ref_node=paragraph)
    assert [args.split(", ")[1] for args in calls("FieldBuilder", "call_000_BuildAndInsert")] == [handle(run), "null"]
    assert [args.split(", ")[1] for args in calls("FieldBuilder", "call_001_BuildAndInsert")] == [handle(paragraph)]
    with pytest.raises(TypeError) as excinfo:
        builder.build_and_insert(section)
    assert texts(excinfo) == ["can't build Inline value from 'tovrin.scrivel.Section'",
                              "can't build Paragraph value from 'tovrin.scrivel.Section'"]


def test_builder_constructors():
    fresh_log()
    F.FieldBuilder(3.9)
    assert calls("FieldBuilder", "ctor_000_FieldBuilder") == ["3"]
    for make in (lambda: F.FieldBuilder(), lambda: F.FieldArgumentBuilder(1),
                 lambda: F.FieldArgumentBuilder(x=1)):
        with pytest.raises(TypeError):
            make()
    assert len(calls("FieldBuilder", "ctor_000_FieldBuilder")) == 1
    assert calls("FieldArgumentBuilder", "ctor_000_FieldArgumentBuilder") == []


# ---- FieldMergeField and FieldIf -------------------------------------------------------------

@pytest.mark.parametrize("args, kwargs", [((), {}), ((1,), {"x": 2})])
def test_field_merge_field_has_no_constructor(args, kwargs):
    fresh_log()
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        F.FieldMergeField(*args, **kwargs)
    assert not managed_calls("::ctor_")


def test_field_merge_field_type_shadows_fields_and_is_read_only():
    merge_field = wrap(F.FieldMergeField)
    standin.script_result(ASSEMBLY, host("FieldMergeField"), "get_Type", -5)
    standin.log()
    value = merge_field.type
    assert value == -5 and type(value) is int
    assert calls("FieldMergeField", "get_Type") == [handle(merge_field)] and calls("Field", "get_Type") == []
    # Field's own descriptor reads through Field's wrapper type.
    assert F.Field.type.__get__(merge_field) == 0
    assert calls("Field", "get_Type") == [handle(merge_field)]
    fresh_log()
    for name, value in (("type", 3), ("field_name_no_prefix", "Name")):
        with pytest.raises(AttributeError):
            setattr(merge_field, name, value)
        with pytest.raises(AttributeError):
            delattr(merge_field, name)
    assert not managed_calls("::set_")


def test_evaluate_condition_returns_the_managed_int_as_is():
    field_if = F.FieldIf()
    standin.script_result(ASSEMBLY, host("FieldIf"), "call_000_EvaluateCondition", -1)
    value = field_if.evaluate_condition()
    assert value == -1 and type(value) is int


# ---- the FieldDatabase argument converter -----------------------------------------------------

@pytest.mark.parametrize("make, checks_assignability", [
    (lambda: None, False),
    (lambda: F.FieldDatabase(), False),
    (lambda: wrap(F.Field, "Tovrin.Scrivel.Fields.FieldDatabase"), True),   # a Field the managed side accepts
])
def test_the_database_provider_takes_a_field_database(make, checks_assignability):
    provider = wrap(F.IFieldDatabaseProvider)
    F.FieldDatabase._type_of()
    field = make()
    fresh_log()
    assert provider.get_query_result("db.mdb", "DSN=x", "SELECT 1", field) is None
    (args,) = calls("IFieldDatabaseProvider", "call_000_GetQueryResult")
    assert args == '%s, "db.mdb", "DSN=x", "SELECT 1", %s' % (handle(provider),
                                                              "null" if field is None else handle(field))
    assert len(calls("FieldDatabase", "btp_IsAssignable")) == (1 if checks_assignability else 0)


@pytest.mark.parametrize("make, name", [
    (lambda: F.FieldIf(), "tovrin.scrivel.fields.FieldIf"),
    (lambda: wrap(F.Field), "tovrin.scrivel.fields.Field"),
    (lambda: "DATABASE", "str"),
])
def test_the_database_provider_refuses_what_is_no_field_database(make, name):
    provider = wrap(F.IFieldDatabaseProvider)
    field = make()
    fresh_log()
    with pytest.raises(TypeError, match="^can't build FieldDatabase value from '%s'$" % re.escape(name)):
        provider.get_query_result("db.mdb", "DSN=x", "SELECT 1", field=field)
    assert calls("IFieldDatabaseProvider", "call_000_GetQueryResult") == []


def test_the_managed_sides_answer_decides_assignability():
    provider = wrap(F.IFieldDatabaseProvider)
    field_if = F.FieldIf()
    standin.script_result(ASSEMBLY, host("FieldDatabase"), "btp_IsAssignable", 1)
    standin.log()
    provider.get_query_result("db.mdb", "DSN=x", "SELECT 1", field_if)
    assert calls("IFieldDatabaseProvider", "call_000_GetQueryResult")[0].endswith(handle(field_if))


def test_a_managed_failure_of_the_assignability_test_is_not_a_wrong_argument():
    provider = wrap(F.IFieldDatabaseProvider)
    field_if = F.FieldIf()
    standin.script_raise(ASSEMBLY, host("FieldDatabase"), "btp_IsAssignable", "System.InvalidOperationException",
                         "broken")
    standin.log()
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): broken$"):
        provider.get_query_result("db.mdb", "DSN=x", "SELECT 1", field_if)
    assert len(calls("FieldDatabase", "btp_IsAssignable")) == 1
    assert calls("IFieldDatabaseProvider", "call_000_GetQueryResult") == []


# ---- provider interfaces and field options ------------------------------------------------------

class PythonCallback:
    def field_updating(self, field):
        pass

    def field_updated(self, field):
        pass


def test_interface_properties_take_only_wrapped_managed_implementations():
    options = wrap(F.FieldOptions)
    callback = wrap(F.IFieldUpdatingCallback)
    options.field_updating_callback = callback
    with pytest.raises(TypeError, match="^can't build IFieldUpdatingCallback value from 'PythonCallback'$"):
        options.field_updating_callback = PythonCallback()
    refusal = "^can't build IFieldUpdatingCallback value from 'tovrin.scrivel.fields.FieldIf'$"
    with pytest.raises(TypeError, match=refusal):
        options.field_updating_callback = F.FieldIf()
    # The refused values left the managed callback in place.
    assert type(options.field_updating_callback) is F.IFieldUpdatingCallback
    fresh_log()
    options.field_updating_callback = None
    assert calls("FieldOptions", "set_FieldUpdatingCallback") == [handle(options) + ", null"]
    assert options.field_updating_callback is None
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        F.IFieldUpdatingCallback()


def test_options_array_and_class_properties():
    options = wrap(F.FieldOptions)
    fresh_log()
    options.built_in_templates_paths = ["a", "b"]
    options.built_in_templates_paths = ("a",)
    assert [args.split(", ")[1] for args in calls("FieldOptions", "set_BuiltInTemplatesPaths")] == ["obj", "seq"]
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        options.built_in_templates_paths = 5
    options.current_user = None
    with pytest.raises(TypeError, match="^can't build UserInformation value from 'str'$"):
        options.current_user = "me"
    with pytest.raises(TypeError, match="^can't build bool from 'int'$"):
        options.legacy_number_format = 1


@pytest.mark.parametrize("args, delegate, tail", [
    (("12", 1), "call_000_Format", '"12", 1'),
    ((None, 1), "call_000_Format", "None, 1"),
    ((2.5, 1), "call_001_Format", "2.5, 1"),
    ((3, 1), "call_001_Format", "3, 1"),           # an int fails the str overload, the float one takes it
])
def test_result_formatter_format_tries_str_then_float(args, delegate, tail):
    formatter = wrap(F.IFieldResultFormatter)
    fresh_log()
    formatter.format(*args)
    assert [d for d in ("call_000_Format", "call_001_Format") if calls("IFieldResultFormatter", d)] == [delegate]
    assert calls("IFieldResultFormatter", delegate) == ["%s, %s" % (handle(formatter), tail)]


def test_result_formatter_format_with_a_bool_fails_both():
    with pytest.raises(TypeError) as excinfo:
        wrap(F.IFieldResultFormatter).format(True, 1)
    assert texts(excinfo) == ["can't build String from 'bool'", "can't build 'Double' from 'bool'"]


def test_interface_members_and_reinterpretation():
    respondent = wrap(F.IFieldUserPromptRespondent)
    fresh_log()
    respondent.respond(None, None)
    assert calls("IFieldUserPromptRespondent", "call_000_Respond") == [handle(respondent) + ", None, None"]
    with pytest.raises(TypeError):
        respondent.respond("a")
    # An interface reinterprets nothing, whatever it is given.
    for value, name in ((5, "int"), (respondent, "tovrin.scrivel.fields.IFieldUserPromptRespondent")):
        with pytest.raises(TypeError, match="^cannot convert from  '%s' to 'tovrin.scrivel.fields.IBarcodeGenerator'$"
                           % re.escape(name)):
            F.IBarcodeGenerator._reinterpret_obj(value)
    assert len(managed_calls()) == 1


# ---- data helpers -------------------------------------------------------------------------

@pytest.mark.parametrize("cls, args, kwargs, delegate, token", [
    (F.ComparisonEvaluationResult, (True,), {}, "ctor_000_ComparisonEvaluationResult", "true"),
    (F.ComparisonEvaluationResult, ("no match",), {}, "ctor_001_ComparisonEvaluationResult", '"no match"'),
    (F.ComparisonEvaluationResult, (), {"error_message": None}, "ctor_001_ComparisonEvaluationResult", "None"),
    (F.MergeFieldImageDimension, (5,), {}, "ctor_000_MergeFieldImageDimension", "5"),
    (F.MergeFieldImageDimension, (5, 1), {}, "ctor_001_MergeFieldImageDimension", "5, 1"),
    (F.MergeFieldImageDimension, (), {"value": 5.0, "unit": 1}, "ctor_001_MergeFieldImageDimension", "5, 1"),
])
def test_constructor_groups_of_the_data_helpers(cls, args, kwargs, delegate, token):
    fresh_log()
    assert type(cls(*args, **kwargs)) is cls
    reached = [line.split("::", 1)[1] for line in managed_calls("::ctor_")]
    assert reached == ["%s(%s)" % (delegate, token)]


@pytest.mark.parametrize("cls, args, kwargs, entries", [
    (F.ComparisonEvaluationResult, (1,), {}, ["can't build bool from 'int'", "can't build String from 'int'"]),
    (F.ComparisonEvaluationResult, (), {"result": True, "error_message": None}, None),
    (F.MergeFieldImageDimension, (), {}, None),
    (F.MergeFieldImageDimension, (), {"unit": 1}, None),
    (F.MergeFieldImageDimension, (True,), {}, ["can't build 'Double' from 'bool'"] * 2),
])
def test_constructor_groups_that_fit_no_overload(cls, args, kwargs, entries):
    fresh_log()
    with pytest.raises(TypeError) as excinfo:
        cls(*args, **kwargs)
    got = texts(excinfo)
    assert len(got) == 2 and (entries is None or got == entries)
    assert not managed_calls("::ctor_")


def test_a_database_row_takes_its_values_as_the_array_converter_places_them():
    strings = interop_probe.wrap(G._ArrayWrapper_CBE911FC, standin.new_sequence("System.String[]", "System.String", 2))
    fresh_log()
    for values in (["a", "b"], ("a", "b"), None, "ab", strings):
        F.FieldDatabaseDataRow(values)
    assert calls("FieldDatabaseDataRow", "ctor_000_FieldDatabaseDataRow") == [
        "obj", "seq", "null", "seq", handle(strings)]
    with pytest.raises(TypeError, match="^can't build Array value from 'int'$"):
        F.FieldDatabaseDataRow(5)


def test_database_table_rows_is_a_read_only_list_of_rows():
    table = F.FieldDatabaseDataTable(["name"])
    fresh_log()
    # The stand-in's table keeps no row list: the null value gives None.
    assert table.rows is None
    assert calls("FieldDatabaseDataTable", "get_Rows") == [handle(table) + ", ptr"]
    with pytest.raises(AttributeError):
        table.rows = []
    standin.script_raise(ASSEMBLY, host("FieldDatabaseDataTable"), "get_Rows", "System.InvalidOperationException",
                         "closed")
    with pytest.raises(RuntimeError, match="closed"):
        table.rows


def test_the_row_list_takes_rows_and_nothing_else():
    F.FieldDatabaseDataRow._type_of()
    rows = interop_probe.wrap(G._IListWrapper_49B7A941, standin.new_sequence(
        "System.Collections.Generic.List`1[Tovrin.Scrivel.Fields.FieldDatabaseDataRow]",
        "Tovrin.Scrivel.Fields.FieldDatabaseDataRow", 1))
    row = F.FieldDatabaseDataRow(["a"])
    rows.append(row)
    assert len(rows) == 2 and type(rows[1]) is F.FieldDatabaseDataRow and rows[1] is not row
    with pytest.raises(TypeError, match="^can't build FieldDatabaseDataRow value from 'str'$"):
        rows.append("a")
    assert len(rows) == 2


def test_barcode_parameters_take_text_settings():
    with pytest.raises(TypeError):
        F.BarcodeParameters(1)
    with pytest.raises(TypeError):
        F.BarcodeParameters(x=1)
    parameters = F.BarcodeParameters()
    with pytest.raises(TypeError, match="^can't build String from 'int'$"):
        parameters.symbol_height = 50
    parameters.symbol_height = "50"
    assert parameters.symbol_height == "50"


# ---- field-code properties by their own names -------------------------------------------------

@pytest.mark.parametrize("cls, name, setter, value, token", [
    (F.FieldSymbol, "dont_affects_line_spacing", "set_DontAffectsLineSpacing", True, "true"),
    (F.FieldIncludeText, "xpath", "set_XPath", "/a/b", '"/a/b"'),
    (F.FieldIncludeText, "xsl_transformation", "set_XslTransformation", "t.xsl", '"t.xsl"'),
    (F.FieldIncludeText, "mime_type", "set_MimeType", "text/html", '"text/html"'),
    (F.FieldPrint, "post_script_group", "set_PostScriptGroup", "page", '"page"'),
    (F.FieldBarcode, "is_us_postal_address", "set_IsUSPostalAddress", True, "true"),
    (F.FieldAddressBlock, "format_address_on_country_or_region", "set_FormatAddressOnCountryOrRegion", False,
     "false"),
])
def test_properties_spelt_as_named(cls, name, setter, value, token):
    obj = cls()
    fresh_log()
    setattr(obj, name, value)
    assert calls(cls.__name__, setter) == ["%s, %s" % (handle(obj), token)]
    assert getattr(obj, name) == value


@pytest.mark.parametrize("cls, name", [
    (F.FieldIncludeText, "x_path"),
    (F.FieldSymbol, "dont_affect_line_spacing"),
    (F.FieldPrint, "postscript_group"),
    (F.FieldInclude, "xpath"),
    (F.FieldDdeAuto, "auto_update"),
    (F.FieldDde, "format_update_type"),
    (F.FieldTime, "use_lunar_calendar"),
    (F.FieldFileSize, "include_full_path"),
    (F.FieldPageRef, "number_separator"),
    (F.FieldNext, "left_expression"),
])
def test_names_a_class_does_not_declare(cls, name):
    obj = cls()
    fresh_log()
    with pytest.raises(AttributeError):
        getattr(obj, name)
    with pytest.raises(AttributeError):
        setattr(obj, name, "x")
    assert not [line for line in managed_calls() if "::get_" in line or "::set_" in line]


def test_field_code_classes_share_no_base_but_field():
    for derived, other in ((F.FieldIf, F.FieldCompare), (F.FieldNextIf, F.FieldNext), (F.FieldSkipIf, F.FieldNextIf),
                           (F.FieldPageRef, F.FieldRef), (F.FieldDdeAuto, F.FieldDde),
                           (F.FieldIncludeText, F.FieldInclude), (F.FieldIncludePicture, F.FieldImport),
                           (F.FieldFileSize, F.FieldFileName), (F.FieldMacroButton, F.FieldGoToButton)):
        assert not issubclass(derived, other) and not issubclass(other, derived), derived


def test_cast_results_are_exactly_the_casting_class():
    start = wrap(F.FieldStart)
    cast = F.FieldChar._cast_as(start)
    assert cast.success is True and type(cast.item) is F.FieldChar
    cast = F.Field._cast_to(F.FieldIf())
    assert cast.success is True and type(cast.item) is F.Field
    fresh_log()
    assert F.FieldIf._reinterpret_obj(None) is None
    assert calls("FieldIf", "btp_ReInterpretObj") == ["null, ptr"]
    with pytest.raises(TypeError, match="^_reinterpret_obj\\(\\) expects a .Net Object argument, got a int object$"):
        F.FieldIf._reinterpret_obj(5)
    assert F.FieldIf._is_assignable("text") is False and F.FieldIf._cast_as(None).success is False
    assert F.FieldIf()._cast_from(start).success is False
    assert len(calls("FieldIf", "btp_ReInterpretObj")) == 1
    assert calls("FieldIf", "btp_IsAssignable") == calls("FieldIf", "btp_CastAs") == []


@pytest.mark.parametrize("cls, name, setter", [
    (F.FieldSymbol, "font_size", "set_FontSize"),
    (F.FieldSymbol, "character_code", "set_CharacterCode"),
    (F.FieldAdvance, "down_offset", "set_DownOffset"),
    (F.FieldListNum, "starting_number", "set_StartingNumber"),
    (F.FieldSeq, "reset_heading_level", "set_ResetHeadingLevel"),
    (F.FieldDisplayBarcode, "symbol_height", "set_SymbolHeight"),
    (F.FieldMergeBarcode, "scaling_factor", "set_ScalingFactor"),
    (F.FieldDatabase, "first_record", "set_FirstRecord"),
    (F.FieldAddressBlock, "language_id", "set_LanguageId"),
    (F.FieldLink, "format_update_type", "set_FormatUpdateType"),
])
def test_numeric_looking_settings_are_text(cls, name, setter):
    obj = cls()
    fresh_log()
    for number, type_name in ((12, "int"), (1.5, "float"), (F.GeneralFormat.AIUEO, "GeneralFormat")):
        with pytest.raises(TypeError, match="^can't build String from '%s'$" % type_name):
            setattr(obj, name, number)
    assert calls(cls.__name__, setter) == []
    setattr(obj, name, "12")
    assert calls(cls.__name__, setter) == [handle(obj) + ', "12"']
    assert getattr(obj, name) == "12"


def test_display_text_converts_by_each_classs_own_kind():
    button, barcode = F.FieldGoToButton(), F.FieldDisplayBarcode()
    fresh_log()
    with pytest.raises(TypeError, match="^can't build String from 'bool'$"):
        button.display_text = True
    with pytest.raises(TypeError, match="^can't build bool from 'str'$"):
        barcode.display_text = "yes"
    button.display_text = "Go"
    barcode.display_text = True
    assert hosts_called("set_DisplayText") == [host("FieldGoToButton"), host("FieldDisplayBarcode")]


@pytest.mark.parametrize("cls, name, setter, value", [
    (F.FieldTitle, "text", "set_Text", "t"),
    (F.FieldSaveDate, "use_lunar_calendar", "set_UseLunarCalendar", True),
    (F.FieldGlossary, "entry_name", "set_EntryName", "e"),
    (F.FieldPageRef, "bookmark_name", "set_BookmarkName", "b"),
    (F.FieldDdeAuto, "source_full_name", "set_SourceFullName", "s"),
    (F.FieldAutoNumLgl, "separator_character", "set_SeparatorCharacter", ""),
])
def test_a_shared_property_name_reaches_only_its_own_classs_wrapper(cls, name, setter, value):
    obj = cls()
    fresh_log()
    setattr(obj, name, value)
    assert hosts_called(setter) == [host(cls.__name__)]


# ---- classes that cannot bind ---------------------------------------------------------------

def test_a_missing_delegate_leaves_only_its_own_class_unusable(isolated):
    # Where two hidden delegates are declared in a different order, the message
    # names the one the class binds first.
    hidden = {"FieldAsk": ["get_PromptOnceOnMailMerge", "get_DefaultResponse"],
              "FieldFillIn": ["get_DefaultResponse", "get_PromptOnceOnMailMerge"],
              "FieldRef": ["get_IncludeNoteOrComment", "get_NumberSeparator"],
              "FieldLink": ["get_InsertAsHtml", "get_FormatUpdateType"],
              "FieldMergeField": ["get_Type"],
              "FieldMergeBarcode": ["set_FixCheckDigit"],
              "FieldDatabase": ["btp_IsAssignable"]}
    setup = "".join('standin.hide("%s", "%s", "%s")\n' % (ASSEMBLY, host(cls), delegate)
                    for cls, delegates in hidden.items() for delegate in delegates)
    result = isolated("""
import standin
%s
import interop_probe
import tovrin.scrivel as s
F = s.fields
for name in %r + ["FieldDisplayBarcode", "FieldIf"]:
    try:
        getattr(F, name)()
        print(name, "| usable")
    except TypeError as error:
        print(name, "|", error, "|", error.__cause__)
F.Field._type_of()
field = interop_probe.wrap(F.Field, standin.new_object("Tovrin.Scrivel.Fields.Field"))
print("views |", field.as_field_merge_barcode(), field.as_field_merge_field(), type(field.type).__name__)
F.IFieldDatabaseProvider._type_of()
provider = interop_probe.wrap(F.IFieldDatabaseProvider,
                              standin.new_object("Tovrin.Scrivel.Fields.IFieldDatabaseProvider"))
print("null field |", provider.get_query_result("f", "c", "q", None))
try:
    provider.get_query_result("f", "c", "q", field)
except TypeError as error:
    print("converter |", error)
""" % (setup, list(hidden)))
    lines = dict(line.split(" | ", 1) for line in result.stdout.splitlines())
    assert len(lines) == 12, result.stdout + result.stderr
    named = {"FieldAsk": "get_DefaultResponse", "FieldFillIn": "get_PromptOnceOnMailMerge",
             "FieldRef": "get_NumberSeparator", "FieldLink": "get_FormatUpdateType",
             "FieldMergeField": "get_Type", "FieldMergeBarcode": "set_FixCheckDigit",
             "FieldDatabase": "btp_IsAssignable"}
    for cls, delegate in named.items():
        assert "'%s (Assembly=%s)'" % (host(cls), ASSEMBLY) in lines[cls], lines[cls]
        assert "Method '%s' not found" % delegate in lines[cls] and lines[cls].endswith(" | None")
    assert lines["FieldDisplayBarcode"] == lines["FieldIf"] == "usable"
    # A null handle is None without the class's check.
    assert lines["views"] == "None None int"
    # The converter of an unusable FieldDatabase fails with the class's own error.
    assert lines["null field"] == "None"
    assert lines["converter"] + " | None" == lines["FieldDatabase"]


def test_an_unusable_field_makes_every_field_code_class_unusable(isolated):
    result = isolated("""
import standin
standin.hide("%s", "%s", "get_LocaleId")
import tovrin.scrivel as s
F = s.fields
for cls in (F.FieldIf, F.FieldMergeField, F.FieldStart):
    for attempt in range(2):
        try:
            cls()
        except TypeError as error:
            print(cls.__name__, "|", error, "|", error.__cause__)
""" % (ASSEMBLY, host("Field")))
    lines = result.stdout.splitlines()
    assert len(lines) == 6, result.stdout + result.stderr
    for line in lines[:4]:
        name, outer, cause = line.split(" | ")
        assert outer == "one or more refereced type is not initialized"
        assert "Method 'get_LocaleId' not found" in cause and host("Field") in cause
    assert lines[0] == lines[1] and lines[2] == lines[3]
    # The field characters do not depend on Field.
    assert lines[4] == lines[5] == "FieldStart | type has no available constructor | None"
