"""Helpers of the tests of tovrin.scrivel's members: those of every module
(module_members) bound to the document module, and the entries of the
TypeError of an overload group that no overload fits."""

import struct

import pytest

import tovrin.canvix as canvix
from module_members import ModuleNames, fresh_log, handle, managed_calls  # noqa: F401

ModuleNames("scrivel", "tovrin.scrivel").bind(globals())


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
