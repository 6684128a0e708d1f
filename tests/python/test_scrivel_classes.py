"""tovrin.scrivel: every registered class (module attribute, marks, base,
iteration slot, bound host), the static members installed at import and the
types of `_wrpgen._generic`."""

import os
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

from tovrin_codegen import emit_generic  # noqa: E402
from tovrin_codegen.model import load  # noqa: E402

import registered_types  # noqa: E402
import standin  # noqa: E402
import tovrin.scrivel as scrivel  # noqa: E402

ASSEMBLY = "WrpInterop.Tovrin.Scrivel"
MODEL = load(os.path.join(ROOT, "api", "scrivel"))
INTEROP = scrivel._wrpgen._interop
GENERIC = scrivel._wrpgen._generic


def owner(path):
    return registered_types.owner(scrivel, path)


def python_type(t):
    return registered_types.python_type(scrivel, t)


def mark_type(name, scope):
    """A type named in a mark: an interop kind, a generic type or a model type."""
    if hasattr(INTEROP, name):
        return getattr(INTEROP, name)
    if hasattr(GENERIC, name):
        return getattr(GENERIC, name)
    return python_type(MODEL.find(name, scope))


@pytest.fixture(scope="module")
def interop_probe():
    import interop_probe as probe
    return probe


# ---- registration ---------------------------------------------------------------------

def test_the_classes_each_builder_registers_in_its_order():
    assert sum(1 for t in MODEL.types if not t.submodule) == 84
    for path in [""] + [s.path for s in MODEL.submodules]:
        module = owner(path)
        expected = [t.name for t in MODEL.types if t.submodule == path and not t.nested_in]
        # Classes are added last, one after the other in registration order.
        registered = [n for n, v in vars(module).items()
                      if isinstance(v, type) and n in expected]
        assert registered == expected, path
    # Root: sub-modules, then enumerations, then classes.
    names = list(vars(scrivel))
    assert names.index("pdf2word") < names.index("BorderType") < names.index("AbsolutePositionTab")


@pytest.mark.parametrize("t", MODEL.types, ids=lambda t: "%s.%s" % (t.submodule, t.name) if t.submodule else t.name)
def test_every_registered_class(t):
    cls = registered_types.check_registered_class(scrivel, MODEL, t, mark_type)
    # The iteration slot: lent by the generic enumerable of its elements, or
    # the interop enumerable's.
    iterates = t.iterable == "builtin" or (t.iterable and emit_generic.has_iteration(MODEL, t.iterable))
    assert hasattr(cls, "__iter__") == bool(iterates)


INSTANCES = [t for t in MODEL.types if t.kind in ("class", "abstract")]


@pytest.mark.parametrize("t", INSTANCES, ids=lambda t: "%s.%s" % (t.submodule, t.name) if t.submodule else t.name)
def test_an_object_of_every_class_reports_its_managed_type(t, interop_probe):
    cls = python_type(t)
    cls._type_of()  # defines the managed type in the stand-in
    obj = interop_probe.wrap(cls, standin.new_object(t.managed_name))
    assert type(obj) is cls
    assert obj.get_type().full_name == t.managed_name


def test_wrapper_interface_marks_of_the_root_as_registered():
    assert scrivel.Document._additional_interfaces == {INTEROP._IterableWrapper}
    assert scrivel.WarningInfoCollection._implicit_interfaces == {scrivel.IWarningCallback, INTEROP._IterableWrapper}
    assert "_additional_interfaces" not in scrivel.Node.__dict__


@pytest.mark.parametrize("cls", [scrivel.Node, scrivel.Range, scrivel.lists.ListCollection, scrivel.ControlChar],
                         ids=lambda c: c.__name__)
def test_a_class_without_constructors_refuses_calls(cls):
    with pytest.raises(TypeError, match="type has no available constructor"):
        cls()


# ---- static members installed at import ------------------------------------------------

STATIC = [t for t in MODEL.types if t.static_properties]


def test_the_classes_with_static_members():
    assert [(t.submodule, t.name) for t in STATIC if not t.submodule] == [
        ("", "BuildVersionInfo"), ("", "ControlChar"), ("", "Hyphenation")]
    assert len(MODEL.find("ControlChar").static_properties) == 28


@pytest.mark.parametrize("t", STATIC, ids=lambda t: t.name)
def test_static_fields_read_from_the_class(t):
    cls = python_type(t)
    for p in t.static_properties:
        assert type(cls.__dict__[p.py_name]).__name__ == "_FieldDescrType"
        value = getattr(cls, p.py_name)
        if p.kind == "str":
            assert value is None or isinstance(value, str)
        elif p.kind == "char":
            assert isinstance(value, str) and len(value) == 1
        elif p.kind == "bool":
            assert isinstance(value, bool)
        else:
            owner_type = MODEL.find(p.kind, t.submodule)
            assert value is None or isinstance(value, python_type(owner_type))


def test_a_writable_static_field_is_written_through_its_setter():
    engine = scrivel.reporting.ReportingEngine
    standin.log()
    assert engine.set_use_reflection_optimization(True) is None
    assert any("setsa_UseReflectionOptimization" in line for line in standin.log_lines())
    with pytest.raises(TypeError):
        engine.set_use_reflection_optimization()
    # The class itself cannot be written to.
    with pytest.raises((AttributeError, TypeError)):
        engine.use_reflection_optimization = True


def test_the_mixed_method_of_the_shaping_module():
    cluster = scrivel.shaping.Cluster
    assert type(cluster.__dict__["get_string"]).__name__ == "_MixMethodDescrType"


# ---- validity through the chain ---------------------------------------------------------

def test_a_base_host_that_cannot_bind_invalidates_its_derived_classes(isolated):
    node = MODEL.find("Node")
    result = isolated("""
        import standin
        standin.hide("%s", "%s", "btp_CastTo")
        import tovrin.scrivel as s
        for cls in (s.Node, s.Paragraph, s.tables.Table, s.Range):
            try:
                cls()
            except TypeError as error:
                cause = error.__cause__
                print(cls.__name__, "|", error, "|", cause if cause is None else "cause: " + str(cause))
    """ % (ASSEMBLY, MODEL.wrapper_type_name(node)))
    lines = result.stdout.splitlines()
    assert len(lines) == 4, result.stderr
    assert lines[0].startswith("Node | ") and "btp_CastTo" in lines[0]
    for line in lines[1:3]:
        assert "| one or more refereced type is not initialized | cause: " in line and "btp_CastTo" in line
    # A class outside the node tree stays usable.
    assert lines[3] == "Range | type has no available constructor | None"


# ---- the generic instantiations -------------------------------------------------------------

def test_the_generic_module_holds_its_types_in_order():
    names = [n for n in vars(GENERIC) if not n.startswith("__")]
    assert names == list(MODEL.generic_order)
    assert len(names) == 80
    for name in names:
        cls = getattr(GENERIC, name)
        assert cls.__module__ + "." + cls.__qualname__ == "tovrin.scrivel._wrpgen._generic." + name
    with pytest.raises(ModuleNotFoundError):
        __import__("tovrin.scrivel._wrpgen._generic")


def test_generic_marks():
    d = GENERIC._IterWrapper_835DB32F.__dict__
    assert d["_implicit_interfaces"] == {INTEROP._IterWrapper, INTEROP._IDisposableWrapper}
    assert GENERIC._IterableWrapper_CBE911FC in GENERIC._ArrayWrapper_CBE911FC.__dict__["_implicit_interfaces"]
    assert GENERIC._IListWrapper_B603EEB6.__dict__["_additional_interfaces"] == {INTEROP._IterableWrapper}
    for name in MODEL.generic_order:
        d = getattr(GENERIC, name).__dict__
        assert d["_tovrin_clr_host"] is None and d["_tovrin_clr_castable_obj"] is None
    # Arrays derive from the interop array; the other generic types stand alone.
    assert GENERIC._ArrayWrapper_835DB32F.__base__ is INTEROP._ArrayWrapper
    assert GENERIC._IListWrapper_49B7A941.__base__ is object


@pytest.mark.parametrize("name", MODEL.generic_order)
def test_every_generic_type_binds_its_hosts(name):
    cls = getattr(GENERIC, name)
    # `_type_of` runs the type's validity check (every host of its chain) and
    # asks the managed side for its type.
    assert cls._type_of() is not None
    assert cls._is_assignable(None) is False
    with pytest.raises(TypeError):
        cls()
