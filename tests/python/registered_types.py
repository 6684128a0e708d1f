"""Shared checks of the modules built from the API model: how an import that
fails reports itself, and what every generated class shows once the module is
imported (where it lives, its marks, its base and its bound host)."""

import pytest

# Run in a fresh interpreter: `setup`, then the import; prints the chain of
# errors of a failed import, one "<type> <text>" line each, last raised first.
_IMPORT_REPORT = """
import standin
{setup}
try:
    import {module}
except ImportError as error:
    e = error
    while e is not None:
        print(type(e).__name__, e)
        e = e.__cause__ or e.__context__
else:
    print("imported")
"""


def output_lines(result):
    """The printed lines of a fresh interpreter's run that must not fail itself."""
    assert result.returncode == 0, result.stderr
    return result.stdout.splitlines()


def import_report(isolated, module, setup):
    """The lines of `_IMPORT_REPORT` for importing `module` after `setup`."""
    return output_lines(isolated(_IMPORT_REPORT.format(module=module, setup=setup)))

CAST_MEMBERS = ("get_type", "_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable")


def owner(package, path):
    """The (sub-)module at a dotted path below `package`, through attributes only."""
    module = package
    for name in path.split(".") if path else ():
        module = getattr(module, name)
    return module


def python_type(package, t):
    holder = owner(package, t.submodule)
    if t.nested_in:
        holder = getattr(holder, t.nested_in)
    return getattr(holder, t.name)


def check_registered_class(package, model, t, mark_type):
    """`mark_type(name, scope)` gives the Python type a mark names."""
    cls = python_type(package, t)
    module = model.python_module(t.submodule)
    assert cls.__module__ + "." + cls.__qualname__ == "%s.%s" % (module, t.python_path)
    marks = cls.__dict__
    assert marks["_tovrin_clr_host"] is (Ellipsis if t.kind == "structure" else None)
    assert marks["_tovrin_clr_castable_obj"] is None
    if t.interfaces:
        expected = {mark_type(i, t.submodule) for i in t.interfaces}
        assert marks["_additional_interfaces"] == marks["_implicit_interfaces"] == expected
    else:
        assert "_additional_interfaces" not in marks and "_implicit_interfaces" not in marks
    for name in CAST_MEMBERS:
        assert callable(getattr(cls, name))
    # The host binds the wrapper type of the model: the managed type answers.
    assert cls._type_of().full_name == t.managed_name
    if t.base:
        assert cls.__base__ is python_type(package, model.find(t.base, t.submodule))
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    return cls
