"""tovrin.mirrox over the real runtime's own types: every member calls the
real System.Type, System.Enum or System.Object member, managed exceptions
arrive through the error bridge, and the members this runtime version lacks
raise the managed MissingMethodException."""
import random
import uuid

import pytest

import tovrin.mirrox as mirrox

pytestmark = [pytest.mark.clr_only, pytest.mark.usefixtures("no_leaked_handles")]

Type, Enum, Object = mirrox.Type, mirrox.Enum, mirrox.Object
CORE_LIBRARY = "System.Private.CoreLib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=7cec85d7bea7798e"
DAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]


def named(name):
    return Type.get_type(name, True)


def proxy_error(type_name, message):
    return "Proxy error(%s): %s" % (type_name, message)


def test_a_type_by_name():
    string = Type.get_type("System.String")
    assert (string.full_name, string.namespace, str(string)) == ("System.String", "System", "System.String")
    assert string.assembly_qualified_name == "System.String, " + CORE_LIBRARY
    assert string.is_class and string.is_sealed and string.is_public and not string.is_value_type
    assert string.base_type == named("System.Object") and named("System.Object").base_type is None
    assert named("System.Int32").is_primitive and named("System.DayOfWeek").is_enum
    assert type(string.guid) is uuid.UUID and string.guid == named("System.String").guid
    # The object itself is a System.Type of the runtime's own making.
    assert string.get_type().full_name == "System.RuntimeType"


def test_names_that_find_no_type():
    assert Type.get_type("No.Such") is None and Type.get_type("No.Such", False) is None
    with pytest.raises(RuntimeError) as error:
        Type.get_type("No.Such", True)
    # The lookup runs in the wrapper assembly, which the message names.
    assert str(error.value).startswith(proxy_error(
        "System.TypeLoadException", "Could not load type 'No.Such' from assembly 'WrpInterop.Tovrin.Mirrox, "))
    assert Type.get_type("system.string", False, True) == named("System.String")


def test_equality_hashing_and_text_through_the_object_host():
    first, second, other = named("System.String"), named("System.String"), named("System.Object")
    assert first is not second and first == second and first != other and first != "System.String"
    assert hash(first) == hash(second) and len({first, second, other}) == 2
    assert first.equals(second) and not first.equals(other) and first.is_equivalent_to(second)
    made, made_too = Object(), Object()
    assert made == made and made != made_too and hash(made) == hash(made)
    assert str(made) == "System.Object" and made.get_type() == other


def test_generic_definitions_and_constructed_types():
    definition = named("System.Collections.Generic.List`1")
    assert definition.is_generic_type_definition and definition.contains_generic_parameters
    int_list = definition.make_generic_type([named("System.Int32")])
    assert int_list.is_constructed_generic_type and not int_list.is_generic_type_definition
    assert int_list.full_name == "System.Collections.Generic.List`1[[System.Int32, %s]]" % CORE_LIBRARY
    assert str(int_list) == "System.Collections.Generic.List`1[System.Int32]"
    assert int_list.get_generic_type_definition() == definition
    assert int_list == named("System.Collections.Generic.List`1[System.Int32]")
    # A wrapper class stands for its own managed type.
    assert str(definition.make_generic_type([Object])) == "System.Collections.Generic.List`1[System.Object]"
    with pytest.raises(RuntimeError) as error:
        definition.make_generic_type([named("System.Int32"), named("System.String")])
    assert str(error.value) == proxy_error(
        "System.ArgumentException", "The number of generic arguments provided doesn't equal the arity of the "
                                    "generic type definition.\nParameter name: instantiation")


def test_generic_arguments_as_python_sequences():
    pair = named("System.Collections.Generic.Dictionary`2").make_generic_type(
        (named("System.String"), named("System.Int32")))
    assert [str(t) for t in pair.generic_type_arguments] == ["System.String", "System.Int32"]
    assert list(pair.get_generic_arguments()) == list(pair.generic_type_arguments)
    assert len(Type.EMPTY_TYPES) == 0 and len(named("System.String").generic_type_arguments) == 0


def test_array_types():
    element = named("System.Int32")
    vector, matrix = element.make_array_type(), element.make_array_type(2)
    assert (vector.full_name, matrix.full_name) == ("System.Int32[]", "System.Int32[,]")
    assert vector.is_array and vector.has_element_type and not element.is_array
    assert vector.get_element_type() == element and matrix.get_element_type() == element
    assert (vector.get_array_rank(), matrix.get_array_rank()) == (1, 2)
    # Members of the runtime's core library that its reference set does not show.
    assert vector.is_sz_array and not matrix.is_sz_array and matrix.is_variable_bound_array
    assert element.is_type_definition and not vector.is_type_definition
    assert vector == named("System.Int32[]") and element.make_by_ref_type().is_by_ref
    assert element.make_pointer_type().full_name == "System.Int32*"


def test_enumeration_names_and_values_as_python_sequences():
    days = named("System.DayOfWeek")
    names = days.get_enum_names()
    assert list(names) == DAYS and names[-1] == "Saturday" and names[1:3] == DAYS[1:3]
    assert list(Enum.get_names(days)) == DAYS
    values = days.get_enum_values()
    assert len(values) == 7 and list(values) == list(range(7)) and values[5] == 5
    assert list(Enum.get_values(days)) == list(range(7))


def test_enumeration_members():
    days = named("System.DayOfWeek")
    assert days.get_enum_underlying_type() == named("System.Int32") == Enum.get_underlying_type(days)
    assert Enum.parse(days, "Friday") == 5 and Enum.parse(days, "friday", True) == 5
    assert days.get_enum_name(3) == Enum.get_name(days, 3) == "Wednesday"
    assert Enum.to_object(days, 2) == 2 and Enum.format(days, 4, "G") == "Thursday"
    assert days.is_enum_defined(6) and not Enum.is_defined(days, 7)
    result = [None]
    assert Enum.try_parse(days, "Tuesday", result) is True and result == [2]
    assert Enum.try_parse(days, "Someday", True, result) is False and result == [None]
    with pytest.raises(RuntimeError) as error:
        Enum.parse(days, "Someday")
    assert str(error.value) == proxy_error("System.ArgumentException", "Requested value 'Someday' was not found.")


def test_interfaces_as_a_python_sequence():
    string = named("System.String")
    interfaces = string.get_interfaces()
    comparable = named("System.IComparable")
    assert comparable in interfaces and interfaces.count(comparable) == 1
    assert len(interfaces) == len(list(interfaces)) == len(interfaces[:]) > 3
    assert interfaces[interfaces.index(comparable)] == comparable
    assert all(t.is_interface and t.is_assignable_from(string) for t in interfaces)
    assert string.get_interface("IComparable") == comparable and string.get_interface("INothing") is None


def test_assignability():
    string, base, comparable = named("System.String"), named("System.Object"), named("System.IComparable")
    assert base.is_assignable_from(string) and comparable.is_assignable_from(string)
    assert not string.is_assignable_from(base) and not string.is_assignable_from(None)
    assert string.is_subclass_of(base) and not string.is_subclass_of(comparable)
    assert base.is_instance_of_type(Object()) and base.is_instance_of_type("text")
    assert string.is_instance_of_type("text") and not string.is_instance_of_type(5)


def test_static_members():
    assert Type.DELIMITER == "."
    # System.Reflection.Missing has no wrapper type: it comes back as its text.
    assert Type.MISSING == "System.Reflection.Missing"
    types = Type.get_type_array([Object(), "text", 1, 2 ** 40, 2 ** 63, 1.5, True])
    assert [str(t) for t in types] == ["System.Object", "System.String", "System.Int32", "System.Int64",
                                       "System.UInt64", "System.Double", "System.Boolean"]


@pytest.mark.parametrize("member, read", [
    ("IsGenericTypeParameter", lambda t: t.is_generic_type_parameter),
    ("IsGenericMethodParameter", lambda t: t.is_generic_method_parameter),
    ("IsByRefLike", lambda t: t.is_by_ref_like),
    ("IsSignatureType", lambda t: t.is_signature_type),
    ("MakeGenericSignatureType", lambda t: Type.make_generic_signature_type(t, [t])),
    ("MakeGenericMethodParameter", lambda t: Type.make_generic_method_parameter(0)),
])
def test_members_this_runtime_lacks_raise_the_managed_exception(member, read):
    with pytest.raises(RuntimeError) as error:
        read(named("System.String"))
    assert str(error.value) == proxy_error("System.MissingMethodException",
                                           "Method 'System.Type.%s' not found." % member)


def test_casts_over_real_types():
    string = named("System.String")
    held = Object._cast_to(string)
    assert held.success and type(held.item) is Object and held.item == string
    assert Type._cast_to(held.item).item == string and Type._cast_to(Object()).success is False
    assert Type._is_assignable(held.item) and not Type._is_assignable(Object())
    assert Type._type_of() == named("System.Type") and Object._type_of() == named("System.Object")
    assert Enum._type_of().full_name == "System.Enum"
    with pytest.raises(RuntimeError, match="InvalidCastException"):
        Type._reinterpret_obj(Object())


def arguments():
    """Values of every shape a member may be given, made afresh for each call."""
    return [None, 0, -1, 2 ** 40, 2 ** 70, "", "Friday", True, 1.5, uuid.UUID(int=7), b"ab", Object(), Object, Type,
            named("System.String"), named("System.DayOfWeek"), [], [None], [named("System.Int32")], (1, 2), {1},
            object()]


def attempt(call, *args):
    """The call's result; None when it raised an Exception of its own. A
    SystemError fails the test."""
    try:
        return call(*args)
    except SystemError:
        raise
    except Exception as error:
        assert str(error), repr(error)
        return None


@pytest.mark.parametrize("cls, targets", [
    (Type, ["System.String", "System.DayOfWeek", "System.Collections.Generic.List`1", "System.Int32[]",
            "System.IComparable"]),
    (Enum, []),
    (Object, None),
])
def test_every_member_takes_any_arguments(cls, targets):
    """Each call returns or raises an Exception with a text of its own; none
    is a SystemError, nothing crashes and nothing stays alive."""
    rng = random.Random(20240611)
    objects = [cls] + ([Object()] if targets is None else [named(name) for name in targets])
    for name in sorted(n for n in dir(cls) if not n.startswith("__")):
        for target in objects:
            member = attempt(getattr, target, name)  # a property is read here
            if not callable(member):
                continue
            for count in range(4):
                for _ in range(3):
                    attempt(member, *[rng.choice(arguments()) for _ in range(count)])
