"""`_IListWrapper` and `_IColWrapper`: managed lists and counted collections as
Python sequences.

The managed side is a list ("System.Collections.Generic.List`1[System.Object]")
and a queue-like counted collection ("System.Collections.Generic.Queue`1"),
the stand-in's or the real runtime's, made from Python values by their SiApi
factories, so every item crosses the border both ways through the module's
callbacks. Where the wrappers promise Python's list behaviour, a table runs
each operation on a wrapper and on a plain list and compares results and
contents; the other tests look at what reaches the managed side (the call
log) and at the cases where the wrappers deliberately differ.
"""
import re
import sys

import pytest

import standin
import interop_probe as p
from sequence_operations import outcome

ASM = "Tovrin.Testing.Interop"
LIST = "Tovrin.WrpGen.Interop.SiApiCntList"
COLLECTION = "Tovrin.WrpGen.Interop.SiApiCntCollection"
I = p._wrpgen._interop

MANAGED_LIST = "System.Collections.Generic.List`1[System.Object]"
ITEMS = [5, 3, 8, 3, 1, 9]


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def calls(member, siapi=LIST):
    """The integer arguments after the handle of each logged call of a member."""
    marker = "%s::%s(" % (siapi, member)
    result = []
    for line in standin.log_lines():
        if marker in line:
            args = line[line.index(marker) + len(marker):-1].split(", ")[1:]
            result.append(tuple(int(a) for a in args if a.lstrip("-").isdigit()))
    return result


def members_called():
    return [line.split("::")[1].split("(")[0] for line in standin.log_lines() if "::" in line]


# ---- the wrappers agree with Python's list -----------------------------------------------


def assign(key, value):
    def run(x):
        x[key] = value
    return run


def delete(key):
    def run(x):
        del x[key]
    return run


def iadd(make):
    def run(x):
        x += make()
        return None
    return run


def imul(count):
    def run(x):
        x *= count
        return None
    return run


AGREE = {
    "len": len,
    "first": lambda x: x[0],
    "last": lambda x: x[-1],
    "negative": lambda x: x[-6],
    "slice": lambda x: x[1:4],
    "reversed slice": lambda x: x[::-1],
    "stepped slice": lambda x: x[-1:0:-2],
    "empty slice": lambda x: x[5:1],
    "slice beyond": lambda x: x[100:],
    "concat list": lambda x: x + [7, 7],
    "repeat": lambda x: x * 2,
    "repeat zero": lambda x: x * 0,
    "repeat negative": lambda x: x * -3,
    "copy": lambda x: x.copy(),
    "in": lambda x: (3 in x, 4 in x),
    "count": lambda x: (x.count(3), x.count(4)),
    "index": lambda x: x.index(3),
    "index from": lambda x: x.index(3, 2),
    "index within": lambda x: x.index(3, 2, 4),
    "index negative bounds": lambda x: x.index(1, -3, -1),
    "index huge bounds": lambda x: x.index(9, -2 ** 40, 2 ** 40),
    "iterate": list,
    "append": lambda x: x.append(4),
    "insert front": lambda x: x.insert(0, 4),
    "insert negative": lambda x: x.insert(-2, 4),
    "insert beyond": lambda x: x.insert(100, 4),
    "insert before start": lambda x: x.insert(-100, 4),
    "extend list": lambda x: x.extend([1, 2]),
    "extend tuple": lambda x: x.extend((1, 2)),
    "extend range": lambda x: x.extend(range(3)),
    "extend generator": lambda x: x.extend(i for i in (6, 7)),
    "remove": lambda x: x.remove(3),
    "pop": lambda x: x.pop(),
    "pop first": lambda x: x.pop(0),
    "pop negative": lambda x: x.pop(-2),
    "clear": lambda x: x.clear(),
    "reverse": lambda x: x.reverse(),
    "sort": lambda x: x.sort(),
    "sort reversed": lambda x: x.sort(reverse=True),
    "set": assign(1, 42),
    "set negative": assign(-1, 42),
    "delete": delete(0),
    "delete negative": delete(-1),
    "set slice": assign(slice(1, 3), ["a", "b"]),
    "set stepped slice": assign(slice(None, None, 2), (7, 8, 9)),
    "set reversed slice": assign(slice(None, None, -1), range(6)),
    "set empty slice": assign(slice(2, 2), []),
    "delete slice": delete(slice(1, 3)),
    "delete stepped slice": delete(slice(1, 5, 2)),
    "delete reversed slice": delete(slice(None, None, -1)),
    "delete reversed stepped": delete(slice(-1, 0, -3)),
    "delete empty slice": delete(slice(2, 2)),
    "delete all": delete(slice(None)),
    "iadd list": iadd(lambda: [1, 2]),
    "iadd iterator": iadd(lambda: iter([3])),
    "imul": imul(3),
    "imul zero": imul(0),
    "imul negative": imul(-1),
    "out of range": lambda x: x[6],
    "out of range negative": lambda x: x[-7],
    "index error key": lambda x: x[2 ** 100],
    "bad key": lambda x: x["a"],
    "zero step": lambda x: x[::0],
    "extended size mismatch": assign(slice(None, None, 2), [1]),
    "remove absent": lambda x: x.remove(4),
    "pop out of range": lambda x: x.pop(6),
    "pop empty": lambda x: (x.clear(), x.pop()),
}


@pytest.mark.clr
@pytest.mark.parametrize("name", sorted(AGREE))
def test_list_wrapper_agrees_with_python_list(name):
    operation = AGREE[name]
    expected_list = list(ITEMS)
    x = p.new_ilist(list(ITEMS))
    assert outcome(operation, x) == outcome(operation, expected_list)
    assert x[:] == expected_list
    assert p.describe(x) == "|".join(
        "i:%d" % v if isinstance(v, int) else "s:%s" % v for v in expected_list)


@pytest.mark.clr
@pytest.mark.parametrize("values", [
    [None, True, 7, -2 ** 62, 2.5, "text", "\U0001f600"],
    [],
])
def test_items_cross_the_border_both_ways(values):
    x = p.new_ilist(values)
    assert x[:] == values and list(x) == values and x.copy() == values
    assert len(x) == x.length == len(values)
    c = p.new_icol(iter(values))
    assert list(c) == values and c.copy() == values and len(c) == c.length == len(values)


@pytest.mark.clr
def test_concatenation_takes_any_iterable():
    x = p.new_ilist([1, 2])
    assert x + (3, 4) == x + range(3, 5) == x + iter([3, 4]) == x + p.new_ilist([3, 4]) == [1, 2, 3, 4]
    assert x + {5: 0} == [1, 2, 5]


@pytest.mark.clr
def test_results_are_new_python_lists():
    x = p.new_ilist([1, 2])
    for result in (x[:], x + [], x * 1, x.copy()):
        assert type(result) is list
        result.append(3)
    assert x[:] == [1, 2]


@pytest.mark.clr
def test_equality_is_that_of_the_managed_objects():
    x = p.new_ilist([1, 2])
    assert x != [1, 2] and not x == [1, 2]
    assert x == x
    assert x != p.new_ilist([1, 2])


# ---- where the wrappers deliberately differ ------------------------------------------


@pytest.mark.clr
def test_slice_assignment_never_changes_the_length():
    x = p.new_ilist([1, 2, 3])
    with pytest.raises(ValueError, match=r"^attempt to assign sequence of size 3 to extended slice of size 2$"):
        x[0:2] = [7, 8, 9]
    with pytest.raises(TypeError, match="^must assign iterable to extended slice$"):
        x[0:1] = 5
    x[0:2] = (7, 8)
    assert x[:] == [7, 8, 3]


def test_pop_none_is_pop_without_index():
    x = p.new_ilist([1, 2, 3])
    standin.log()
    assert x.pop(None) == 3
    assert calls("Pop") == [(0, 0)]


@pytest.mark.clr
def test_messages_of_their_own():
    x = p.new_ilist([1, 2])
    with pytest.raises(IndexError, match="^list index out of range$"):
        x[2] = 0
    with pytest.raises(IndexError, match="^list index out of range$"):
        del x[-3]
    with pytest.raises(TypeError, match=r"^pop\(\) takes at most 1 argument \(2 given\)$"):
        x.pop(1, 2)
    with pytest.raises(TypeError, match="^argument should be integer or None, not 'str'$"):
        x.pop("a")
    with pytest.raises(ValueError, match="^value is not in list$"):
        x.index(5)
    with pytest.raises(ValueError, match="^custom sorting key is not supported$"):
        x.sort(key=len)
    for bad in (5, object()):
        with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
            x + bad
        with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
            x.extend(bad)
    assert x[:] == [1, 2]


@pytest.mark.parametrize("operation, error, message", [
    (lambda x: x[2 ** 40], IndexError, "list index out of range"),
    (lambda x: x[-2 ** 40], IndexError, "list index out of range"),
    (assign(2 ** 40, 1), IndexError, "list index out of range"),
    (delete(2 ** 40), IndexError, "list index out of range"),
    (lambda x: x.pop(2 ** 40), IndexError, "pop index out of range"),
    (lambda x: x.insert(2 ** 40, 1), IndexError, "list index out of range"),
    (imul(2 ** 40), OverflowError, "repeat count too large to convert to a 32-bit integer"),
    (imul(-2 ** 40), OverflowError, "repeat count too small to convert to a 32-bit integer"),
    (lambda x: x * sys.maxsize, MemoryError, ""),
])
def test_values_beyond_32_bits_are_refused_before_any_managed_call(operation, error, message):
    x = p.new_ilist([1, 2])
    standin.log()
    with pytest.raises(error) as raised:
        operation(x)
    assert str(raised.value) == message
    assert set(members_called()) <= {"SqLength"}
    assert x[:] == [1, 2]


@pytest.mark.clr
def test_failed_item_conversion_keeps_what_was_added():
    x = p.new_ilist([1])
    with pytest.raises(TypeError):
        x += [2, object()]
    assert x[:] == [1, 2]


# ---- what reaches the managed side -------------------------------------------------------


def test_indices_cross_as_the_python_code_gives_them():
    x = p.new_ilist(["a", "b", "c"])
    standin.log()
    assert x[-1] == "c"
    with pytest.raises(IndexError, match="^list index out of range$"):
        x[-4]
    assert calls("SqGetItem") == [(2,), (-1,)]


@pytest.mark.parametrize("size, key, sent", [
    (6, slice(1, 5, 2), (3, 2, -2)),
    (4, slice(None, None, -1), (3, 4, -1)),
    (4, slice(2, 2), (1, 0, -1)),
    (0, slice(None), (0, 0, -1)),
    (6, slice(1, 3), (2, 2, -1)),
])
def test_slice_deletion_removes_from_the_highest_position(size, key, sent):
    x = p.new_ilist(list(range(size)))
    standin.log()
    del x[key]
    assert calls("MpRemoveItems") == [sent]


@pytest.mark.parametrize("call, sent", [
    (lambda x: x.index(1), (0, 0, 0, 0)),
    (lambda x: x.index(1, 2), (1, 2, 0, 0)),
    (lambda x: x.index(1, 2, 5), (1, 2, 1, 5)),
    (lambda x: x.index(1, -3, -1), (1, -3, 1, -1)),
])
def test_index_flags(call, sent):
    x = p.new_ilist([0, 1, 2, 3, 1, 5])
    standin.log()
    call(x)
    assert calls("IndexBy") == [sent]


@pytest.mark.parametrize("call, member, sent", [
    (lambda x: x.pop(), "Pop", (0, 0)),
    (lambda x: x.pop(2), "Pop", (1, 2)),
    (lambda x: x.sort(key=None, reverse=True), "Sort", (1,)),
    (lambda x: x.sort(), "Sort", (0,)),
    (lambda x: x.insert(-1, 9), "Insert", (-1,)),
    (imul(0), "SqInplaceRepeat", (0,)),
])
def test_arguments_of_the_list_members(call, member, sent):
    x = p.new_ilist([1, 2, 3])
    standin.log()
    call(x)
    assert calls(member) == [sent]


def test_bounded_positions_use_the_unchecked_members():
    x = p.new_ilist([1, 2, 3, 4])
    standin.log()
    x[1:3] = (7, 8)
    x[::3]
    x * 2
    assert calls("SqSetItemNoCheck") == [(1,), (2,)]
    assert calls("SqGetItemNoCheck") == [(0,), (3,), (0,), (1,), (2,), (3,)]
    assert calls("SqGetItem") == []


@pytest.mark.parametrize("answer", [1, 0])
def test_extension_from_a_wrapper_is_offered_to_the_managed_side(answer):
    x = p.new_ilist([1])
    other = p.new_ilist([2, 3])
    if not answer:
        standin.script_result(ASM, LIST, "SqInplaceConcat", 0)
    standin.log()
    x.extend(other)
    assert len(calls("SqInplaceConcat")) == 1
    # Declined: the other list is read by position, one append per item.
    assert len(calls("Add")) == (0 if answer else 2)
    assert x[:] == [1, 2, 3]


def test_declined_extension_from_a_collection_enumerates_it():
    x = p.new_ilist([1])
    other = p.new_icol([2, 3])
    standin.script_result(ASM, LIST, "SqInplaceConcat", 0)
    standin.log()
    x += other
    assert "GetEnumerator" in members_called()
    assert x[:] == [1, 2, 3]


@pytest.mark.parametrize("answer", [1, 0])
def test_slice_assignment_from_a_wrapper_is_offered_to_the_managed_side(answer):
    x = p.new_ilist([1, 2, 3, 4])
    other = p.new_ilist(["a", "b"])
    if not answer:
        standin.script_result(ASM, LIST, "MpSetItems", 0)
    standin.log()
    x[::2] = other
    assert calls("MpSetItems") == [(0, 2, 2)]
    assert len(calls("SqSetItemNoCheck")) == (0 if answer else 2)
    assert x[:] == ["a", 2, "b", 4]


def test_empty_slice_assignment_makes_no_managed_call():
    x = p.new_ilist([1, 2])
    other = p.new_ilist([])
    standin.log()
    x[1:1] = other
    x[1:1] = []
    assert set(members_called()) == {"SqLength"}


def test_concatenation_with_nothing_iterable_reads_only_the_length():
    x = p.new_ilist([1, 2])
    standin.log()
    with pytest.raises(ValueError):
        x + 5
    assert members_called() == ["SqLength"]


def test_managed_exceptions_reach_python():
    x = p.new_ilist([1, 2])
    standin.script_raise(ASM, LIST, "SqGetItem", "System.InvalidOperationException", "busy")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): busy$"):
        x[0]


def item_text(values):
    """Python values in the notation of the probe's new_sequence."""
    def one(v):
        if v is None:
            return "n"
        if isinstance(v, bool):
            return "b:%d" % v
        return ("i:%d" if isinstance(v, int) else "d:%r" if isinstance(v, float) else "s:%s") % v
    return "|".join(one(v) for v in values)


LIST_KINDS = {
    "list": lambda values: p.new_ilist(values),
    "array": lambda values: p.wrap(I._ArrayWrapper, p.new_sequence("System.Object[]", item_text(values))),
    "array list": lambda values: p.wrap(I._ArrListWrapper, p.new_sequence("System.Collections.ArrayList",
                                                                           item_text(values))),
}


@pytest.mark.clr
@pytest.mark.parametrize("kind", sorted(LIST_KINDS))
@pytest.mark.parametrize("items, reverse, expected", [
    ([3, 2.5, -1, 2 ** 40], False, [-1, 2.5, 3, 2 ** 40]),  # numbers by value, whatever their managed type
    (["b", "B", "\xe9", "a"], False, ["B", "a", "b", "\xe9"]),  # strings by code unit, as Python orders str
    ([True, False, True], True, [True, True, False]),
    ([None, 2, None, 1], False, [None, None, 1, 2]),  # null first, where Python's list would refuse
    ([1, 1.0, 0, 1.0], True, [1, 1.0, 1.0, 0]),  # stable in both directions, as Python's sort
    ([1, "a"], False, None),  # no common order: the managed comparer refuses, the items stay
    ([1, True], False, None),
])
def test_sort_order(kind, items, reverse, expected):
    x = LIST_KINDS[kind](items)
    if expected is None:
        with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): "
                                               "Failed to compare two elements in the array.$"):
            x.sort(reverse=reverse)
        expected = items
    else:
        assert x.sort(reverse=reverse) is None
    assert [(v, type(v)) for v in x] == [(v, type(v)) for v in expected]


@pytest.mark.clr
def test_searches_compare_as_the_managed_side_does():
    x = p.new_ilist([1, 1.0, True, "1", None])
    # Object.Equals: an integer, a float, a truth value and a string are four items.
    assert [x.count(v) for v in (1, 1.0, True, "1", None)] == [1] * 5
    assert (x.index(1.0), x.index(True), x.index(None), 0 in x) == (1, 2, 4, False)
    x.remove(True)
    assert [(v, type(v)) for v in x] == [(1, int), (1.0, float), ("1", str), (None, type(None))]


@pytest.mark.clr
@pytest.mark.parametrize("value, error, message", [
    (2 ** 63 - 1, None, None),
    (-2 ** 63, None, None),
    (2 ** 63, RuntimeError, "Proxy error(System.OverflowException): Value was either too large or too small for an Int64."),
    (2 ** 64, TypeError, "can't build integer value from 'int'"),
])
def test_integers_a_collection_keeps(value, error, message):
    if error is None:
        assert p.new_ilist([value])[0] == value
        return
    with pytest.raises(error) as raised:
        p.new_ilist([value])
    assert str(raised.value) == message


@pytest.mark.clr
def test_kinds_refuse_objects_of_other_classes_as_a_cast_does():
    message = r"^Proxy error\(System.InvalidCastException\): Unable to cast object of type '%s' to type '%s'.$"
    enumerable = p.wrap(I._IColWrapper, p.new_sequence("Tovrin.Testing.Interop.Bag", "i:1"))
    with pytest.raises(RuntimeError, match=message % ("Tovrin.Testing.Interop.Bag", "System.Collections.ICollection")):
        len(enumerable)
    counted = p.wrap(I._IListWrapper, p.new_null_bag())
    assert len(counted) == 0
    with pytest.raises(RuntimeError, match=message % ("Tovrin.Testing.Interop.NullBag", "System.Collections.IList")):
        counted[0]
    # Searches walk the collection's enumerator, here a null one.
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.NullReferenceException\): "):
        counted.count(2)


@pytest.mark.parametrize("member, status, error, message", [
    ("SqGetItem", -1, SystemError, "SqGetItem reported a failure without an error"),
    ("Pop", 7, SystemError, "Pop reported a failure without an error"),
    ("SqLength", -1, SystemError, "SqLength reported a failure without an error"),
])
def test_failure_without_an_error_is_not_taken_for_success(member, status, error, message):
    x = p.new_ilist([1, 2])
    standin.script_result(ASM, COLLECTION if member == "SqLength" else LIST, member, status)
    with pytest.raises(error, match="^%s$" % message):
        x.pop() if member == "Pop" else x[0]


# ---- the collection wrapper ------------------------------------------------------------------


def test_collection_answers_through_the_collection_host():
    c = p.new_icol([3, 1, 3])
    standin.log()
    assert len(c) == 3 and 3 in c and 5 not in c
    assert c.contains(1) is True and c.count(3) == 2
    assert [line.split("::")[0].split()[-1] for line in standin.log_lines()] == [COLLECTION] * 5
    assert c + (1, 2) == [3, 1, 3, 1, 2] and c * 2 == [3, 1, 3] * 2 and c * -1 == []
    with pytest.raises(TypeError, match="not subscriptable"):
        c[0]
    assert not hasattr(c, "append")


@pytest.mark.parametrize("length", [2, 4])
@pytest.mark.parametrize("operation", [lambda c: c + [1], lambda c: c * 2, lambda c: c.copy(), lambda c: c * 0])
def test_collection_whose_enumeration_disagrees_with_its_length(length, operation):
    c = p.new_icol([1, 2, 3])
    standin.script_result(ASM, COLLECTION, "SqLength", length)
    with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
        operation(c)


@pytest.mark.clr
def test_collection_without_an_enumerator():
    c = p.wrap(I._IColWrapper, p.new_null_bag())
    with pytest.raises(ValueError, match="^the collection was modified during the operation$"):
        c.copy()


# ---- converters, the write callback, casts -----------------------------------------------


def refusal(obj):
    """The converters' message: it names the type as the interpreter does (tp_name)."""
    t = type(obj)
    name = t.__name__ if t.__module__ in ("builtins", __name__) else t.__module__ + "." + t.__name__
    return "^%s$" % re.escape("can't build List value from '%s'" % name)


class ListSubclass(list):
    pass


class Forged:
    """Copies a wrapper's mark: never read as a wrapper."""
    _tovrin_clr_host = None
    _tovrin_clr_castable_obj = None


@pytest.mark.clr
def test_list_converter():
    x = p.new_ilist([1])
    assert p.convert("ilist", None) == (0, 0)
    assert p.convert("ilist", x) == (0, p.handle_of(x))
    items = [1]
    assert p.convert("ilist", items)[0] == 2 and p.convert("ilist", items)[1] is items
    assert p.convert("ilist", ListSubclass())[0] == 2
    assert p.convert("ilist", (1,))[0] == 3 and p.convert("ilist", "ab")[0] == 3
    # A managed list behind another wrapper type is asked about.
    behind = p.wrap(I._IterableWrapper, p.new_sequence(MANAGED_LIST, ""))
    assert p.convert("ilist", behind) == (0, p.handle_of(behind))
    for refused in ({1: 2}, 5, Forged(), p.new_object("Tovrin.Testing.Interop.Plain", True), p.new_icol([])):
        with pytest.raises(TypeError, match=refusal(refused)):
            p.convert("ilist", refused)


@pytest.mark.clr
def test_collection_converter():
    c = p.new_icol([1])
    assert p.convert("icollection", None) == (0, 0)
    assert p.convert("icollection", c) == (0, p.handle_of(c))
    # A list wrapper is a collection by its interface marks.
    x = p.new_ilist([1])
    assert p.convert("icollection", x) == (0, p.handle_of(x))
    for accepted in ({1: 2}, {1}, [1], "ab"):
        assert p.convert("icollection", accepted)[0] == 2
    for refused in (5, iter([1]), Forged()):
        with pytest.raises(TypeError, match=refusal(refused)):
            p.convert("icollection", refused)


@pytest.mark.clr
def test_write_callback_wraps_a_list_handle():
    handle = p.new_sequence(MANAGED_LIST, "i:4|s:x")
    x = p.write_ilist(handle)
    assert type(x) is I._IListWrapper and x[:] == [4, "x"]


@pytest.mark.clr
def test_cast_protocol():
    x = p.new_ilist([1])
    result = I._IListWrapper._cast_to(p.wrap(I._IterableWrapper, p.new_sequence(MANAGED_LIST, "i:2")))
    assert result.success is True and type(result.item) is I._IListWrapper and result.item[:] == [2]
    assert I._IListWrapper._cast_as(p.new_icol([])).item is None
    assert I._IColWrapper._is_assignable(x) is True and I._IListWrapper._is_assignable(p.new_icol([])) is False
    assert I._IListWrapper._is_assignable(None) is False
    assert x._cast_from(x).success is False
    with pytest.raises(TypeError, match="^cannot convert from  'int' to '%s._IListWrapper'$" % I.__name__):
        I._IListWrapper._reinterpret_obj(5)
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        I._IListWrapper()


# ---- hosts that did not bind -----------------------------------------------------------------

UNBOUND = """
import gc, standin
standin.hide("Tovrin.Testing.Interop", "Tovrin.WrpGen.Interop.{siapi}", "{member}")
import interop_probe as p
I = p._wrpgen._interop
before = standin.live_handles()
print("VALID", p.is_not_valid("ilist"), "|", p.is_not_valid("icollection"))
handle = p.new_sequence("System.Collections.Generic.List`1[System.Object]", "i:1")
for make in (I._IListWrapper, lambda: p.write_ilist(handle), I._IListWrapper._type_of,
             lambda: p.convert("ilist", p.wrap(I._IterableWrapper, p.new_sequence("Tovrin.Testing.Interop.Bag", "")))):
    try:
        make()
        print("NO ERROR")
    except TypeError as error:
        print("ERROR", error, "|", error.__cause__)
gc.collect()
print("LEAKED", standin.live_handles() - before)
"""


def binding_message(siapi, member):
    return ("While initializing the host for the 'Tovrin.WrpGen.Interop.%s (Assembly=Tovrin.Testing.Interop)' "
            "type, an error occurred - Method '%s' not found (error=-2146233069)" % (siapi, member))


@pytest.mark.parametrize("siapi, member, own", [
    ("SiApiCntList", "MpRemoveItems", True),
    ("SiApiCntCollection", "CreateInstanceFromPyIterable", False),
])
def test_list_kind_whose_host_did_not_bind(isolated, siapi, member, own):
    out = isolated(UNBOUND.format(siapi=siapi, member=member))
    assert out.returncode == 0, out.stderr
    message = binding_message(siapi, member)
    error = ("ERROR %s | None" % message) if own else (
        "ERROR one or more refereced type is not initialized | %s" % message)
    lines = out.stdout.splitlines()
    assert lines[0] == ("VALID %s | None" % message if own else "VALID None | %s" % message)
    assert lines[1:] == [error] * 4 + ["LEAKED 0"]
