"""The descriptor and method-object types as a user meets them: static fields,
mixed members, instance and static methods added to a class after it was made.

`Sample` of wrapper_probe carries COUNT (a static field that asks the managed
side on every read), `describe` (static through the class, bound through an
instance) and native "echo" members that return what they were called with.
"""
import enum
import re
import weakref

import pytest

import standin
import wrapper_probe as w

INSTANCE_DESCR, STATIC_DESCR, METHOD_OBJECT = w.descriptor_types()


class Color(enum.IntEnum):
    RED = 1
    BLUE = 2


w.install_methods(Color)


def test_types_are_named_under_the_module_and_cannot_be_subclassed():
    names = [t.__name__ for t in (w._FieldDescrType, w._MixMethodDescrType, INSTANCE_DESCR, STATIC_DESCR,
                                  METHOD_OBJECT)]
    assert names == ["_FieldDescrType", "_MixMethodDescrType", "_InstanceMethodDescrType",
                     "_StaticMethodDescrType", "_MethodObjectType"]
    assert {t.__module__ for t in (w._FieldDescrType, METHOD_OBJECT)} == {"wrapper_probe"}
    for name in ("_InstanceMethodDescrType", "_StaticMethodDescrType", "_MethodObjectType"):
        assert not hasattr(w, name)
    for t in (w._FieldDescrType, w._MixMethodDescrType, INSTANCE_DESCR, STATIC_DESCR, METHOD_OBJECT):
        with pytest.raises(TypeError):
            type("Sub", (t,), {})


def test_static_field_asks_the_managed_side_on_every_read():
    standin.reset()
    standin.log()
    first = w.Sample.COUNT
    second = w.Sample.COUNT
    third = w.Sample("x").COUNT          # through an instance alike
    assert second == first + 1 and third == first + 2
    assert sum(line.endswith("::getsa_Count()") for line in standin.log_lines()) == 3


def test_static_field_errors_pass_through():
    standin.script_raise("Tovrin.Testing.Wrappers", "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_Sample_5A3C17E2",
                         "getsa_Count", "System.Exception", "no count")
    with pytest.raises(RuntimeError, match="no count"):
        w.Sample.COUNT


def test_field_descriptor_surface():
    field = w.Sample.__dict__["COUNT"]
    assert type(field) is w._FieldDescrType
    assert repr(field) == "<attribute 'COUNT' of 'wrapper_probe.Sample' objects>"
    assert field.__doc__ == "Reads of this field."
    assert not hasattr(field, "__set__")
    assert isinstance(field.__get__(None, int), int)      # any class will do
    with pytest.raises(TypeError, match=r"^descriptor 'COUNT' needs a type, not 'int', as arg 2$"):
        field.__get__(None, 5)


def test_mixed_member_is_static_through_the_class_and_bound_through_an_instance():
    sample = w.Sample("x")
    static = w.Sample.describe
    assert static is w.Sample.describe                   # one static method object
    assert static(1, key=2) == ("varkw", None, (1,), {"key": 2})
    bound = sample.describe
    assert bound == sample.describe and bound is not sample.describe
    assert bound() == ("instance", sample)
    descr = w.Sample.__dict__["describe"]
    assert type(descr) is w._MixMethodDescrType
    assert repr(descr) == "<method 'describe' of 'wrapper_probe.Sample' objects>"
    assert descr.__doc__ == "Instance form."
    with pytest.raises(TypeError, match=r"^descriptor 'describe' for 'wrapper_probe.Sample' objects doesn't "
                                        r"apply to a 'int' object$"):
        descr.__get__(5, int)
    with pytest.raises(TypeError, match=r"needs a type, not 'str', as arg 2"):
        descr.__get__(None, "x")


def test_instance_method_of_an_enumeration_read_through_the_class():
    unbound = Color.echo_noargs
    assert type(unbound) is METHOD_OBJECT
    assert unbound(Color.RED) == ("noargs", Color.RED, None)
    with pytest.raises(TypeError, match=r"^unbound method echo_noargs\(\) needs a 'self' argument$"):
        unbound()
    with pytest.raises(TypeError, match=r"^descriptor 'echo_noargs' for 'Color' objects doesn't apply to a "
                                        r"'int' object$"):
        unbound(5)
    with pytest.raises(TypeError, match=r"^echo_noargs\(\) takes no arguments \(1 given\)$"):
        unbound(Color.RED, 1)
    with pytest.raises(TypeError, match=r"^echo_noargs\(\) takes no keyword arguments$"):
        unbound(Color.RED, x=1)


def test_bound_calls():
    member = Color.BLUE
    assert member.echo_noargs() == ("noargs", member, None)
    assert member.echo_o(7) == ("o", member, 7)
    assert member.echo_varkw(1, 2, k=3) == ("varkw", member, (1, 2), {"k": 3})
    assert member.echo_varkw() == ("varkw", member, (), None)
    with pytest.raises(TypeError, match=r"^echo_noargs\(\) takes no arguments \(1 given\)$"):
        member.echo_noargs(1)
    with pytest.raises(TypeError, match=r"^echo_o\(\) takes exactly one argument \(2 given\)$"):
        member.echo_o(1, 2)
    with pytest.raises(TypeError, match=r"^echo_o\(\) takes no keyword arguments$"):
        member.echo_o(1, k=2)


def test_unbound_calls_take_the_instance_first():
    member = Color.RED
    assert Color.echo_varkw(member, "a", "b") == ("varkw", member, ("a", "b"), None)
    assert Color.echo_varkw(member, k=1) == ("varkw", member, (), {"k": 1})
    assert Color.echo_o(member, 9) == ("o", member, 9)
    with pytest.raises(TypeError, match=r"^echo_o\(\) takes exactly one argument \(2 given\)$"):
        Color.echo_o(member, 1, 2)
    with pytest.raises(TypeError, match=r"^unbound method echo_varkw\(\) needs a 'self' argument$"):
        Color.echo_varkw()


def test_instance_descriptor_refuses_foreign_instances():
    descr = Color.__dict__["echo_o"]
    assert type(descr) is INSTANCE_DESCR
    assert repr(descr) == "<method 'echo_o' of 'Color' objects>"
    with pytest.raises(TypeError, match=r"^descriptor 'echo_o' for 'Color' objects doesn't apply to a 'str' object$"):
        descr.__get__("x", str)


def test_static_method_descriptor():
    descr = Color.__dict__["static_echo"]
    assert type(descr) is STATIC_DESCR
    assert Color.static_echo is Color.RED.static_echo          # the one stored method object
    assert Color.static_echo(1, k=2) == ("varkw", None, (1,), {"k": 2})
    assert Color.static_noargs() == ("noargs", None, None)
    assert descr.__doc__ == "A static method."
    assert repr(descr) == "<method 'static_echo' of 'Color' objects>"
    with pytest.raises(TypeError, match=r"needs a type, not 'int', as arg 2"):
        descr.__get__(None, 3)


def test_method_objects_compare_and_hash_by_instance_and_function():
    member = Color.RED
    first, second = member.echo_o, member.echo_o
    assert first is not second and first == second and hash(first) == hash(second)
    assert first != Color.BLUE.echo_o
    assert first != member.echo_varkw
    assert Color.echo_o == Color.echo_o                     # both without instance
    assert first.__eq__(5) is NotImplemented
    with pytest.raises(TypeError):
        first < second


def test_method_object_surface():
    member = Color.RED
    bound = member.echo_noargs
    assert re.fullmatch(r"<extension method echo_noargs of Color object at 0x[0-9a-f]+>", repr(bound))
    assert repr(Color.echo_noargs) == "<extension method echo_noargs of 'Color' objects>"
    assert bound.__doc__ == "Takes no arguments."
    assert member.echo_o.__doc__ is None and member.echo_varkw.__doc__ is None   # none, and empty
    ref = weakref.ref(bound)
    assert ref() is bound
    del bound
    assert ref() is None
