"""Helpers of the tests of tovrin.scrivel's members: the names the API model
gives a class (its host in the call log, its managed type), the calls the
stand-in logged, managed objects made for a class and wrapped as it, and the
entries of the TypeError of an overload group that no overload fits.

A type is named the way the tests name it: by its class, or by its model name,
bare ("Paragraph") or with its sub-module path ("tables.Row"). A dotted name
that starts with a capital is a managed type's full name ("System.String") or
a host's own ("Tovrin.WrpGen.Interop.ObjectHost") and is taken as it is."""

import os
import struct
import sys

import pytest

import interop_probe
import standin
import tovrin.canvix as canvix

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

from tovrin_codegen.model import load  # noqa: E402

ASSEMBLY = "WrpInterop.Tovrin.Scrivel"
PACKAGE = "tovrin.scrivel"


def api_model():
    """The API model of tovrin.scrivel, read anew. Keep only what a test needs
    of it: the leak check collects the whole heap around every test, and a live
    model makes each collection slow."""
    return load(os.path.join(ROOT, "api", "scrivel"))


def _type_names():
    """(host, managed name) by every name the model finds a type by."""
    model = api_model()
    names = {}
    for t in model.types:
        for name in {"%s.%s" % (t.submodule, t.name) if t.submodule else t.name, t.name}:
            found = model.find(name)
            if found is not None:
                names[name] = (model.wrapper_type_name(found), found.managed_name)
    return names


_TYPES = _type_names()


def model_name(cls):
    """The model's name of a class: its sub-module path and its name."""
    submodule = cls.__module__[len(PACKAGE):].lstrip(".")
    return "%s.%s" % (submodule, cls.__name__) if submodule else cls.__name__


def _full_name(which):
    return isinstance(which, str) and "." in which and which[:1].isupper()


def _names(which):
    return _TYPES[model_name(which) if isinstance(which, type) else which]


def host(which):
    """The wrapper type whose delegates the call log shows for the type."""
    return which if _full_name(which) else _names(which)[0]


def managed_name(which):
    """The full name of the type's managed type."""
    return which if _full_name(which) else _names(which)[1]


def calls(which, delegate):
    """The argument lists the stand-in logged for one delegate of the type's host."""
    marker = "%s::%s(" % (host(which), delegate)
    return [line.split(marker, 1)[1][:-1] for line in standin.log_lines() if marker in line]


def args_after_handle(which, delegate):
    """The logged arguments of each call, without the object's handle."""
    return [args.split(", ", 1)[1] if ", " in args else "" for args in calls(which, delegate)]


def managed_calls(fragment=""):
    """The logged calls whose line holds the fragment; the binding lines of a
    host's first use are left out."""
    return [line for line in standin.log_lines() if fragment in line and not line.startswith("bind ")]


def fresh_log():
    """Drops the scripts and the log so far, and logs the calls from here on."""
    standin.reset()
    standin.log()


def handle(obj):
    """The wrapper's managed handle as the call log writes it."""
    return hex(interop_probe.handle_of(obj))


def wrap(cls, actual=None):
    """A new managed object of the class, or of the type `actual` derived from it,
    wrapped as the class. For an interface the stand-in makes an object of a
    class implementing it."""
    cls._type_of()
    return interop_probe.wrap(cls, standin.new_object(managed_name(cls if actual is None else actual)))


def collection(cls, element, count):
    """A new managed object of the class holding `count` new elements of the
    type `element`."""
    cls._type_of()
    return interop_probe.wrap(cls, standin.new_sequence(managed_name(cls), managed_name(element), count))


def check_items_read_only(items):
    """The collection has no length, and without an item setter neither
    assignment nor deletion by index."""
    with pytest.raises(TypeError):
        len(items)
    with pytest.raises(TypeError):
        items[0] = None
    with pytest.raises(TypeError):
        del items[0]


def texts(excinfo):
    """The list an overload group's TypeError carries: one text an overload."""
    (entries,) = excinfo.value.args
    assert isinstance(entries, list)
    return entries


def single(value):
    """The value rounded to single precision."""
    return struct.unpack("f", struct.pack("f", value))[0]


def colour(value=1):
    """A drawing colour whose four channels count up from `value`."""
    return canvix.Color(value, value + 1, value + 2, value + 3)
