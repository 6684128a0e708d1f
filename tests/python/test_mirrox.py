"""tovrin.mirrox: Type, Enum and Object as generated from the API model, over
the stand-in's generated WrpInterop.Tovrin.Mirrox; the tests marked `clr` run
on the real runtime's as well."""

import collections
import uuid

import pytest

import standin
import tovrin.kernova as kernova
import tovrin.mirrox as mirrox

ASSEMBLY = "WrpInterop.Tovrin.Mirrox"
TYPE_HOST = "WrpNs_Tovrin.WrpNs_Mirrox.WrpCs_Type_C6480AB9"
OBJECT_HOST = "WrpNs_Tovrin.WrpNs_Mirrox.WrpCs_Object_F372CE9B"
ENUM_HOST = "WrpNs_Tovrin.WrpNs_Mirrox.WrpCs_Enum_B52C6CAD"

Type, Enum, Object = mirrox.Type, mirrox.Enum, mirrox.Object


@pytest.fixture
def obj_type():
    return Type.get_type("System.Object")


@pytest.fixture
def day_type():
    return Type.get_type("System.DayOfWeek")


@pytest.fixture
def dictionary():
    """A generic type definition of two parameters."""
    return Type.get_type("System.Collections.Generic.Dictionary`2")


def calls(method):
    return [line for line in standin.log_lines() if method in line]


@pytest.mark.clr
def test_module_attributes_and_capsules():
    names = [n for n in vars(mirrox) if not n.startswith("__")]
    assert names == ["_FieldDescrType", "_MixMethodDescrType", "Type", "_C_APIT_Type", "Enum", "_C_APIT_Enum",
                     "Object", "_C_APIT_Object", "_wrpgen", "_ModuleVersionType", "VERSION",
                     "_BACKWARD_COMPATIBILITY_THRESHOLD"]
    assert "tovrin.mirrox._C_APIT_Type" in repr(mirrox._C_APIT_Type)
    assert str(mirrox.VERSION) == "22.12.0.0"
    assert not issubclass(Type, Object) and not issubclass(Enum, Object)
    with pytest.raises(TypeError):
        type("Derived", (Object,), {})


@pytest.mark.clr
@pytest.mark.parametrize("cls", [Type, Enum])
def test_type_and_enum_cannot_be_constructed(cls):
    with pytest.raises(TypeError, match="type has no available constructor"):
        cls()


@pytest.mark.clr
def test_object_constructor_and_its_argument_check(no_leaked_handles):
    o = Object()
    assert o.get_type().full_name == "System.Object"
    for args, kwargs in (((1,), {}), ((), {"x": 1})):
        with pytest.raises(TypeError):
            Object(*args, **kwargs)


def test_init_again_replaces_the_handle_and_a_failed_init_keeps_it():
    before = standin.live_handles()
    o = Object()
    o.__init__()
    assert standin.live_handles() == before + 1
    kept = hash(o)
    standin.script_raise(ASSEMBLY, OBJECT_HOST, "ctor_000_Object", "System.OutOfMemoryException", "no memory")
    with pytest.raises(Exception, match="no memory"):
        o.__init__()
    assert hash(o) == kept and standin.live_handles() == before + 1
    del o
    assert standin.live_handles() == before


# One table of result kinds across the generated properties.
@pytest.mark.clr
@pytest.mark.parametrize("name, expected", [
    ("full_name", "System.DayOfWeek"),
    ("namespace", "System"),
    ("is_enum", True),
    ("is_interface", False),
    ("generic_type_arguments", mirrox._wrpgen._generic._ArrayWrapper_C6480AB9),
    ("guid", uuid.UUID),
    ("base_type", Type),
    ("underlying_system_type", Type),
])
def test_property_result_kinds(day_type, name, expected):
    value = getattr(day_type, name)
    if isinstance(expected, type):
        assert type(value) is expected
    else:
        assert value == expected and type(value) is type(expected)


@pytest.mark.clr
def test_a_member_that_does_not_apply_raises_the_managed_exception(day_type):
    with pytest.raises(RuntimeError, match=r"InvalidOperationException\): Method may only be called on a Type "
                                           r"for which Type.IsGenericParameter is true"):
        day_type.generic_parameter_position
    with pytest.raises(RuntimeError, match="InvalidOperationException"):
        day_type.get_generic_type_definition()


@pytest.mark.clr
def test_properties_are_read_only(obj_type):
    with pytest.raises(AttributeError):
        obj_type.full_name = "x"


@pytest.mark.clr
def test_get_type_is_mixed(obj_type):
    assert Type.get_type("System.Object", True).full_name == "System.Object"
    assert Type.get_type("system.object", False, True).full_name == "System.Object"
    # A type object's own type derives from System.Type.
    runtime_type = obj_type.get_type()
    assert runtime_type.full_name == "System.RuntimeType" and runtime_type.is_subclass_of(Type._type_of())
    with pytest.raises(TypeError):
        obj_type.get_type("System.Object")


@pytest.mark.clr
@pytest.mark.parametrize("call, count", [
    (lambda: Type.get_type("System.Object", 1), 3),
    (lambda: Type.get_type(), 3),
    (lambda: Type.get_type_from_clsid("x"), 4),
    (lambda: Type.get_type("System.Object").make_array_type(2, 3), 2),
    (lambda: Enum.to_object(5, 5), 9),
    (lambda: Enum.try_parse(Type.get_type("System.DayOfWeek"), "Monday", ()), 2),
])
def test_overload_groups_that_fit_no_overload_list_every_failure(call, count):
    with pytest.raises(TypeError) as info:
        call()
    assert len(info.value.args) == 1 and len(info.value.args[0]) == count


def test_overload_group_resolves_by_arguments(obj_type):
    standin.log()
    assert obj_type.make_array_type().full_name == "System.Object[]"
    obj_type.make_array_type(rank=2)
    assert calls("call_000_MakeArrayType") and calls("call_001_MakeArrayType")


def test_a_managed_exception_in_the_chosen_overload_ends_the_trial(obj_type):
    standin.log()
    standin.script_raise(ASSEMBLY, TYPE_HOST, "call_000_GetInterface", "System.ArgumentException", "bad name")
    with pytest.raises(Exception, match="bad name"):
        obj_type.get_interface("IFoo")
    assert not calls("call_001_GetInterface")


@pytest.mark.clr
def test_type_arguments(obj_type, day_type):
    assert day_type.is_subclass_of(Type.get_type("System.Enum"))
    assert obj_type.is_assignable_from(Object)  # a wrapper class stands for its _type_of()
    assert not obj_type.is_assignable_from(None)
    with pytest.raises(TypeError, match="can't build Type value from 'int'"):
        obj_type.is_assignable_from(5)
    with pytest.raises(TypeError, match="can't build Type value from 'tovrin.mirrox.Object'"):
        obj_type.equals(Object())


def test_static_fields_ask_the_managed_side_on_every_read():
    standin.log()
    assert Type.DELIMITER == Type.DELIMITER == "."
    assert len(calls("getsa_Delimiter")) == 2
    assert len(Type.EMPTY_TYPES) == 0


@pytest.mark.clr
def test_arrays_of_results(day_type):
    names = day_type.get_enum_names()
    assert type(names).__name__ == "_ArrayWrapper_CBE911FC"
    assert names.length == len(names) == 7 and names[-1] == "Saturday"
    with pytest.raises(IndexError):
        names[7]
    with pytest.raises(IndexError):
        names[2 ** 40]


@pytest.mark.clr
def test_wrpgen_holds_the_interop_and_generic_modules():
    wrpgen = mirrox._wrpgen
    assert wrpgen._interop.__name__ == "tovrin.mirrox._wrpgen._interop"
    assert [n for n in vars(wrpgen._generic) if not n.startswith("__")][:2] == [
        "_ArrayWrapper_C6480AB9", "_ArrayWrapper_CBE911FC"]
    interop = wrpgen._interop
    marks = (interop._IListWrapper, interop._IColWrapper, interop._IterableWrapper)
    for array in (wrpgen._generic._ArrayWrapper_C6480AB9, wrpgen._generic._ArrayWrapper_CBE911FC):
        assert set(array._additional_interfaces) == set(marks) == set(array._implicit_interfaces)


@pytest.mark.clr
def test_interop_types_of_the_module_share_its_cast_pointers():
    # The module fills the runtime's one cast-result constructor and strict
    # Object extraction, which its interop types use as well.
    array = mirrox._wrpgen._interop._ArrayWrapper
    result = array._cast_to(Object())
    assert result.success is False and result.item is None
    assert array._reinterpret_obj(None) is None
    with pytest.raises(TypeError, match="expects a .Net Object argument"):
        array._reinterpret_obj(Type.get_type("System.Object"))


class Sized(collections.abc.Sequence):
    """A sequence that is neither a list nor a tuple."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        return self.items[index]


def arguments_of(constructed):
    return [t.full_name for t in constructed.get_generic_arguments()]


@pytest.mark.clr
@pytest.mark.parametrize("make", [list, tuple, Sized], ids=["list", "tuple", "sequence"])
def test_array_arguments_are_read_through_the_item_readers(dictionary, day_type, make):
    # A wrapper class in a Type[] stands for its _type_of(); the temporary Type
    # it makes is released after the call.
    made = dictionary.make_generic_type(make([day_type, Object]))
    assert made.get_generic_type_definition() == dictionary and made.is_constructed_generic_type
    assert arguments_of(made) == ["System.DayOfWeek", "System.Object"]
    types = Type.get_type_array(make([Object(), "text", True, 1, 2 ** 40, 1.5]))
    assert [t.full_name for t in types] == ["System.Object", "System.String", "System.Boolean", "System.Int32",
                                            "System.Int64", "System.Double"]
    # Read to the end, then refused: a definition takes as many arguments as it has parameters.
    with pytest.raises(RuntimeError, match="ArgumentException.*arity of the generic type definition"):
        dictionary.make_generic_type(make([]))


@pytest.mark.clr
def test_array_arguments_of_managed_arrays(dictionary, obj_type):
    types = Type.get_type_array([Object(), Object()])
    assert arguments_of(dictionary.make_generic_type(types)) == ["System.Object", "System.Object"]
    with pytest.raises(RuntimeError, match="ArgumentNullException"):
        dictionary.make_generic_type([obj_type, None])
    with pytest.raises(RuntimeError, match="InvalidOperationException.*System.Object is not a GenericTypeDefinition"):
        obj_type.make_generic_type(types)


@pytest.mark.clr
@pytest.mark.parametrize("make", [list, tuple, Sized], ids=["list", "tuple", "sequence"])
def test_an_item_the_element_converter_refuses_fails_the_call(obj_type, make):
    with pytest.raises(TypeError, match="can't build Type value from 'int'"):
        obj_type.make_generic_type(make([obj_type, 5]))


class Failing(Sized):
    def __getitem__(self, index):
        raise KeyError("broken")


@pytest.mark.clr
@pytest.mark.parametrize("value, error", [({1}, TypeError), ((t for t in ()), TypeError), (5, TypeError),
                                          (Failing([1]), KeyError)])
def test_array_arguments_refused(obj_type, value, error):
    with pytest.raises(error):
        obj_type.make_generic_type(value)


@pytest.mark.clr
def test_enum_members(day_type):
    assert Enum.parse(day_type, "Friday") == 5
    assert Enum.parse(day_type, "friday", True) == 5
    result = []
    assert Enum.try_parse(day_type, "Monday", result) is True and result == [1]
    result = [None, "kept"]
    assert Enum.try_parse(day_type, "nope", False, result) is False and result == [None, "kept"]
    assert list(Enum.get_names(day_type))[0] == "Sunday"
    assert Enum.get_underlying_type(day_type).full_name == "System.Int32"


def test_enum_objects_and_their_converter(day_type):
    probe = pytest.importorskip("wrapper_probe")
    value = Enum._cast_to(probe.wrap(standin.new_object("System.DayOfWeek"))).item
    assert type(value) is Enum and value.to_string(None) == "Sunday"
    assert value.has_flag(value) is True
    with pytest.raises(TypeError, match="can't build Enum value from 'int'"):
        value.has_flag(3)
    with pytest.raises(Exception, match="flag"):
        value.has_flag(None)


@pytest.mark.parametrize("cls", [Type, Enum, Object])
def test_cast_protocol_without_managed_calls(cls):
    standin.log()
    for method, arg in (("_cast_as", None), ("_cast_as", 5)):
        result = getattr(cls, method)(arg)
        assert result.success is False and result.item is None
    assert cls._is_assignable(None) is False
    assert not calls("btp_CastAs") and not calls("btp_IsAssignable")
    with pytest.raises(TypeError, match="expects a .Net Object argument, got a tovrin.mirrox.Type object"):
        cls._reinterpret_obj(Type.get_type("System.Object"))
    assert cls._type_of().full_name == "System." + cls.__name__


@pytest.mark.clr
def test_cast_protocol_with_the_managed_side():
    o = Object()
    assert Object._cast_to(None).success is True
    assert Object._cast_to(3).success is False
    result = Object._cast_to(o)
    assert result.success is True and type(result.item) is Object
    assert o._cast_from(o).success is False
    assert Object._reinterpret_obj(None) is None
    assert type(Object._reinterpret_obj(o)) is Object
    assert Type._cast_to(o).success is False and Object._is_assignable(o) is True


def test_is_assignable_reads_one_byte():
    o = Object()
    standin.script_result(ASSEMBLY, OBJECT_HOST, "btp_IsAssignable", 0x100)
    assert Object._is_assignable(o) is False


def test_a_managed_exception_fails_the_member(obj_type):
    standin.script_raise(ASSEMBLY, TYPE_HOST, "get_FullName", "System.InvalidOperationException", "broken")
    with pytest.raises(Exception, match="broken"):
        obj_type.full_name


@pytest.mark.clr
def test_kernova_casts_these_types(obj_type):
    o = Object()
    assert type(kernova.cast(Object, o)) is Object
    assert kernova.is_assignable(obj_type, Type) and kernova.is_assignable(o, Object)
    assert kernova.as_of(o, Type) is None
    assert kernova.type_of(Object).full_name == "System.Object"


@pytest.mark.clr
def test_kernova_casts_type_objects_by_their_run_time_type(obj_type):
    # A type object held as an Object casts back to Type; its exact run-time
    # type is not System.Type but one derived from it.
    held = kernova.cast(Object, obj_type)
    assert type(held) is Object and held == obj_type
    again = kernova.cast(Type, held)
    assert type(again) is Type and again.full_name == "System.Object"
    assert kernova.is_assignable(held, Type) is True and kernova.is_typeof_eq(held, Type) is False
    with pytest.raises(ValueError) as error:
        kernova.cast(Type, Object())
    assert str(error.value) == "Unable to cast a 'System.Object' .Net object to tovrin.mirrox.Type type"


def test_a_missing_delegate_fails_the_first_use_not_the_import(isolated):
    result = isolated("""
        import standin
        standin.hide("%s", "%s", "get_IsInterface")
        import tovrin.mirrox as m
        for attempt in range(2):
            try:
                m.Type.get_type("System.Object")
            except TypeError as e:
                print(e)
        o = m.Object()
        print(type(o).__name__)
    """ % (ASSEMBLY, TYPE_HOST))
    lines = result.stdout.splitlines()
    assert result.returncode == 0, result.stderr
    assert len(lines) == 3 and lines[0] == lines[1] and "Method 'get_IsInterface' not found" in lines[0]
    assert lines[2] == "Object"
