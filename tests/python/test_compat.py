"""The fallbacks of runtime/py_compat.h, which the builds for interpreters
older than the C API they stand in for use (3.5 to 3.7), against the
interpreter's own functions and macros on the main interpreter: the same
results and the same errors."""

import sys

import pytest

import compat_probe

LT, LE, EQ, NE, GT, GE = range(6)
MAX = sys.maxsize
MIN = -sys.maxsize - 1


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


class Refusing:
    def __index__(self):
        raise KeyError("no index")


SLICES = [
    slice(None), slice(None, None, -1), slice(1, 5), slice(-3, None), slice(None, -2, 2),
    slice(5, 1, -1), slice(-1, -10, -3), slice(10**30, -10**30), slice(-10**30, 10**30, -(10**30)),
    slice(Index(2), Index(-1), Index(3)), slice(True, 4), slice(0, 0), slice(MIN, MAX, MIN),
]


@pytest.mark.parametrize("s", SLICES, ids=repr)
def test_slice_unpack_gives_the_interpreters_bounds(s):
    assert compat_probe.slice_unpack(s, True) == compat_probe.slice_unpack(s, False)


@pytest.mark.parametrize("s, error, text", [
    (slice(0, 1, 0), ValueError, "slice step cannot be zero"),
    (slice("a", 1), TypeError, "slice indices must be integers or None or have an __index__ method"),
    (slice(0, 1.5), TypeError, "slice indices must be integers or None or have an __index__ method"),
    (slice(0, Refusing()), KeyError, "'no index'"),
])
def test_slice_unpack_refuses_as_the_interpreter_does(s, error, text):
    for fallback in (True, False):
        with pytest.raises(error) as excinfo:
            compat_probe.slice_unpack(s, fallback)
        assert str(excinfo.value) == text


@pytest.mark.parametrize("length", [0, 1, 7, 100])
@pytest.mark.parametrize("s", SLICES, ids=repr)
def test_slice_adjust_gives_the_interpreters_count_and_bounds(s, length):
    start, stop, step = compat_probe.slice_unpack(s, False)
    fallback = compat_probe.slice_adjust(length, start, stop, step, True)
    assert fallback == compat_probe.slice_adjust(length, start, stop, step, False)
    assert fallback[0] == len(range(length)[s])


@pytest.mark.parametrize("a, b", [(1, 2), (2, 2), (3, 2), (-5, 5)])
@pytest.mark.parametrize("op", [LT, LE, EQ, NE, GT, GE])
def test_rich_compare_answers_as_the_macro(a, b, op):
    assert compat_probe.rich_compare(a, b, op, True) is compat_probe.rich_compare(a, b, op, False)


def test_rich_compare_of_an_unknown_operator_is_not_implemented():
    assert compat_probe.rich_compare(1, 2, 6, True) is NotImplemented


@pytest.mark.parametrize("d", [{}, {1: 2}, dict.fromkeys(range(1000))])
def test_dict_get_size_is_the_dicts_length(d):
    assert compat_probe.dict_get_size(d) == len(d)
    for key in list(d)[:10]:
        del d[key]
    assert compat_probe.dict_get_size(d) == len(d)
