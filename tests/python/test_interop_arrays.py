"""Arrays and array lists of `_wrpgen._interop`: Python list behaviour over a
fixed-size managed array and a growable managed array list, what crosses to
the managed side, the converters and the cast protocol."""

import pytest

import interop_probe as p
import platform_objects
import standin

ASM = "Tovrin.Testing.Interop"
ARRAY_HOST = "Tovrin.WrpGen.Interop.SiApiArray"
ARRLIST_HOST = "Tovrin.WrpGen.Interop.SiApiArrayList"
I = p._wrpgen._interop

ITEMS = [3, "b", 1, None, 7.5, True]
ITEM_TEXT = "i:3|s:b|i:1|n|d:7.5|b:1"


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def array(item_text=ITEM_TEXT):
    return p.wrap(I._ArrayWrapper, p.new_sequence("System.Object[]", item_text))


def arrlist(item_text=ITEM_TEXT):
    return p.wrap(I._ArrListWrapper, p.new_sequence("System.Collections.ArrayList", item_text))


def numbers(make, values):
    return make("|".join("i:%d" % v for v in values))


def calls(member, host=None):
    return [line.split("(", 1)[1].rstrip(")").split(", ")[1:]
            for line in standin.log_lines()
            if ("::%s(" % member) in line and (host is None or host in line)]


def logged():
    standin.reset()
    standin.log()


KINDS = pytest.mark.parametrize("make", [array, arrlist], ids=["array", "arrlist"])


# ---- reading: the same answers as a Python list ----------------------------------

READS = {
    "len": len,
    "length": lambda x: x.length if not isinstance(x, list) else len(x),
    "list": list,
    "first": lambda x: x[0],
    "negative": lambda x: x[-1],
    "sequence item": lambda x: __import__("operator").getitem(x, -2),
    "slice": lambda x: x[1:4],
    "step slice": lambda x: x[::2],
    "reversed slice": lambda x: x[::-1],
    "empty slice": lambda x: x[5:1],
    "clamped slice": lambda x: x[-100:100],
    "plus list": lambda x: x + [None],
    "times two": lambda x: x * 2,
    "times zero": lambda x: x * 0,
    "times negative": lambda x: x * -3,
    "copy": lambda x: x.copy(),
    "in": lambda x: ("b" in x, 99 in x, None in x),
    "count": lambda x: (x.count(3), x.count(42)),
    "index": lambda x: (x.index("b"), x.index(1, 1), x.index(1, -4, -2)),
    "iteration": lambda x: [v for v in x],
}


@pytest.mark.clr
@KINDS
@pytest.mark.parametrize("name", sorted(READS))
def test_reads_agree_with_a_python_list(make, name):
    read = READS[name]
    assert read(make()) == read(list(ITEMS))


@pytest.mark.clr
@KINDS
def test_concatenation_takes_any_iterable(make):
    # Unlike a Python list, which concatenates lists only.
    assert make() + (1, 2) == ITEMS + [1, 2]
    assert make() + iter("ab") == ITEMS + ["a", "b"]
    assert make() + range(2) == ITEMS + [0, 1]
    assert make() + {"k": 1} == ITEMS + ["k"]


@pytest.mark.clr
@KINDS
def test_sequence_results_are_new_python_lists(make):
    x = make("i:1|i:2")
    for result in (x[:], x + [], x * 1, x.copy()):
        assert type(result) is list
    result = x[:]
    result.append(3)
    assert p.describe(x) == "i:1|i:2"


@pytest.mark.clr
@KINDS
def test_contains_method_returns_bool(make):
    x = make()
    assert x.contains("b") is True
    assert x.contains("zz") is False


# ---- changing: array lists agree with a Python list --------------------------------

CHANGES = {
    "append": lambda x: x.append("new"),
    "insert": lambda x: x.insert(1, "new"),
    "insert negative": lambda x: x.insert(-2, "new"),
    "extend tuple": lambda x: x.extend((8, 9)),
    "extend list": lambda x: x.extend([8, 9]),
    "extend iterator": lambda x: x.extend(iter([8, 9])),
    "extend range": lambda x: x.extend(range(2)),
    "pop": lambda x: x.pop(),
    "pop first": lambda x: x.pop(0),
    "pop negative": lambda x: x.pop(-2),
    "remove": lambda x: x.remove("b"),
    "clear": lambda x: x.clear(),
    "reverse": lambda x: x.reverse(),
    "set item": lambda x: x.__setitem__(-1, "z"),
    "set slice": lambda x: x.__setitem__(slice(1, 3), ("p", "q")),
    "set step slice": lambda x: x.__setitem__(slice(None, None, -2), ["p", "q", "r"]),
    "del item": lambda x: x.__delitem__(-2),
    "del slice": lambda x: x.__delitem__(slice(1, 4)),
    "del reversed run": lambda x: x.__delitem__(slice(4, 0, -1)),
    "del step slice": lambda x: x.__delitem__(slice(None, None, 2)),
    "del reversed step slice": lambda x: x.__delitem__(slice(None, None, -2)),
    "del all reversed": lambda x: x.__delitem__(slice(None, None, -1)),
    "del empty": lambda x: x.__delitem__(slice(2, 2)),
}


@pytest.mark.clr
@pytest.mark.parametrize("name", sorted(CHANGES))
def test_changes_agree_with_a_python_list(name):
    change = CHANGES[name]
    expected = list(ITEMS)
    x = arrlist()
    assert change(x) == change(expected)
    assert list(x) == expected


@pytest.mark.clr
@pytest.mark.parametrize("reverse", [False, True])
def test_sort_agrees_with_a_python_list(reverse):
    values = [5, 2, 9, 1]
    for x in (numbers(array, values), numbers(arrlist, values)):
        assert x.sort(reverse=reverse) is None
        assert list(x) == sorted(values, reverse=reverse)


@pytest.mark.clr
def test_in_place_operators_change_the_array_list():
    x = numbers(arrlist, [1, 2])
    before = x
    x += (3,)
    x *= 2
    assert x is before
    assert p.describe(x) == "i:1|i:2|i:3|i:1|i:2|i:3"
    x *= 0
    assert len(x) == 0


# ---- arrays: fixed length -----------------------------------------------------------


@pytest.mark.clr
def test_array_items_and_slices_are_replaced_in_place():
    x = numbers(array, [1, 2, 3, 4])
    x[0] = "a"
    x[1:3] = ("p", "q")
    x[::-3] = [7, 8]
    assert p.describe(x) == "i:8|s:p|s:q|i:7"


@pytest.mark.parametrize("remove", [
    lambda x: x.__delitem__(0),
    lambda x: x.__delitem__(-1),
    lambda x: x.__delitem__(slice(1, 3)),
    lambda x: x.__delitem__(slice(0, 0)),
    lambda x: __import__("operator").delitem(x, 2),
])
def test_array_refuses_removal_without_a_managed_call(remove):
    x = numbers(array, [1, 2, 3, 4])
    logged()
    with pytest.raises(ValueError, match="^elements removing not supported$"):
        remove(x)
    assert not calls("MpRemoveItems") and not calls("RemoveAt")
    assert p.describe(x) == "i:1|i:2|i:3|i:4"


@pytest.mark.clr
def test_array_has_no_growing_members():
    x = array()
    for name in ("append", "insert", "extend", "remove", "pop", "clear"):
        assert not hasattr(x, name)


@pytest.mark.clr
def test_array_in_place_operators_make_new_lists():
    a = numbers(array, [1, 2])
    original = a
    a += [1]
    assert a == [1, 2, 1] and type(a) is list
    a = original
    a *= 2
    assert a == [1, 2, 1, 2]
    assert p.describe(original) == "i:1|i:2"


# ---- errors ---------------------------------------------------------------------------

@pytest.mark.clr
@KINDS
@pytest.mark.parametrize("action, error, message", [
    (lambda x: x[6], IndexError, "^list index out of range$"),
    (lambda x: x[-7], IndexError, "^list index out of range$"),
    (lambda x: x.__setitem__(6, 1), IndexError, "^list index out of range$"),
    (lambda x: x["a"], TypeError, "^list indices must be integers or slices, not str$"),
    (lambda x: x.__setitem__(1.0, 1), TypeError, "^list indices must be integers or slices, not float$"),
    (lambda x: x.__setitem__(slice(0, 2), [1, 2, 3]), ValueError,
     r"^attempt to assign sequence of size 3 to extended slice of size 2$"),
    (lambda x: x.__setitem__(slice(0, 2), iter([1, 2])), TypeError, "^must assign iterable to extended slice$"),
    (lambda x: x + 5, ValueError, "^argument must be iterable or sequence$"),
    (lambda x: x.index("absent"), ValueError, "^value is not in list$"),
    (lambda x: x.sort(key=len), ValueError, "^custom sorting key is not supported$"),
    (lambda x: x.__setitem__(0, object()), TypeError, "unknown variant type"),
])
def test_errors(make, action, error, message):
    x = make()
    with pytest.raises(error, match=message):
        action(x)
    assert list(x) == ITEMS


@KINDS
@pytest.mark.parametrize("key", [2 ** 32, -2 ** 40, 2 ** 63 - 1, 2 ** 100])
def test_indexes_beyond_32_bits_are_refused_before_the_managed_side(make, key):
    x = make()
    logged()
    with pytest.raises(IndexError):
        x[key]
    with pytest.raises(IndexError):
        x[key] = 1
    assert not calls("SqGetItem") and not calls("SqSetItem")


def test_negative_index_is_corrected_once():
    x = numbers(arrlist, [1, 2, 3])
    logged()
    assert x[-1] == 3
    with pytest.raises(IndexError, match="^list index out of range$"):
        x[-4]
    assert [c[0] for c in calls("SqGetItem")] == ["2", "-1"]


@pytest.mark.clr
@pytest.mark.parametrize("action, error, message", [
    (lambda x: x.pop(7), IndexError, "^pop index out of range$"),
    (lambda x: x.pop(2 ** 40), IndexError, "^pop index out of range$"),
    (lambda x: x.pop(2 ** 70), OverflowError, ""),
    (lambda x: x.pop("1"), TypeError, "^argument should be integer or None, not 'str'$"),
    (lambda x: x.pop(1, 2), TypeError, r"^pop\(\) takes at most 1 argument \(2 given\)$"),
    (lambda x: x.remove("absent"), ValueError, r"^list.remove\(x\): x not in list$"),
    (lambda x: x.extend(5), ValueError, "^argument must be iterable or sequence$"),
    (lambda x: x.insert(2 ** 40, 1), IndexError, ""),
    (lambda x: x.__imul__(2 ** 40), OverflowError, ""),
])
def test_array_list_errors(action, error, message):
    x = arrlist()
    with pytest.raises(error, match=message):
        action(x)
    assert list(x) == ITEMS


@pytest.mark.clr
def test_pop_from_empty_list():
    with pytest.raises(IndexError, match="^pop from empty list$"):
        arrlist("").pop()


@pytest.mark.clr
def test_extend_keeps_items_added_before_a_failure():
    x = numbers(arrlist, [1])
    with pytest.raises(TypeError, match="unknown variant type"):
        x += [2, object()]
    assert p.describe(x) == "i:1|i:2"


def test_managed_exception_becomes_runtime_error():
    x = arrlist()
    standin.script_raise(ASM, ARRLIST_HOST, "Sort", "System.InvalidOperationException", "cannot compare")
    with pytest.raises(RuntimeError, match="cannot compare"):
        x.sort()
    standin.reset()
    with pytest.raises(RuntimeError, match="Failed to compare"):
        x.sort()  # mixed items: the managed comparer refuses them


def test_failure_without_an_error_is_a_system_error():
    x = arrlist()
    standin.script_result(ASM, ARRLIST_HOST, "SqLength", -1)
    with pytest.raises(SystemError, match="SqLength"):
        len(x)


# ---- what reaches the managed side -----------------------------------------------------

@pytest.mark.parametrize("key, triple", [
    (slice(1, 4), ["1", "3", "-1"]),
    (slice(3, 0, -1), ["1", "3", "-1"]),
    (slice(0, 6, 2), ["4", "3", "-2"]),
    (slice(5, None, -2), ["5", "3", "-2"]),
    (slice(2, 2), ["2", "0", "-1"]),
    (slice(None, None, 2 ** 40), ["0", "1", "-1"]),
])
def test_slice_deletion_sends_the_lowest_position_of_a_run(key, triple):
    x = numbers(arrlist, range(6))
    logged()
    del x[key]
    assert calls("MpRemoveItems") == [triple]


def test_slice_deletion_of_an_empty_list_clamps_the_start():
    x = arrlist("")
    logged()
    del x[:]
    assert calls("MpRemoveItems") == [["0", "0", "-1"]]


@pytest.mark.parametrize("source, capacity", [
    ((1, 2, 3), ["3"]),
    ([1, 2, 3], ["3"]),
    (range(1, 4), ["3"]),
    (iter([1, 2, 3]), None),
])
def test_extend_reserves_room_for_sized_sources(source, capacity):
    x = arrlist("")
    logged()
    x.extend(source)
    names = [line.split("::")[1].split("(")[0] for line in standin.log_lines() if ARRLIST_HOST in line]
    if capacity is None:
        assert "EnsureCapacity" not in names
    else:
        assert calls("EnsureCapacity") == [capacity]
        assert names.index("EnsureCapacity") < names.index("Add")
    assert names.count("Add") == 3
    assert list(x) == [1, 2, 3]


def test_extend_with_a_managed_collection_is_one_call():
    x = numbers(arrlist, [1])
    other = numbers(array, [2, 3])
    logged()
    x.extend(other)
    x += x
    assert len(calls("SqInplaceConcat")) == 2 and not calls("Add")
    assert p.describe(x) == "i:1|i:2|i:3|i:1|i:2|i:3"


def test_declined_bulk_operations_fall_back_to_item_by_item():
    x = numbers(arrlist, [1, 2, 3])
    other = numbers(array, [7, 8])
    standin.script_result(ASM, ARRLIST_HOST, "SqInplaceConcat", 0)
    standin.script_result(ASM, ARRLIST_HOST, "MpSetItems", 0)
    standin.log()
    x[0:2] = other
    x.extend(other)
    assert len(calls("MpSetItems")) == 1 and len(calls("SqSetItemNoChek")) == 2
    assert len(calls("Add")) == 2
    assert p.describe(x) == "i:7|i:8|i:3|i:7|i:8"


def test_slice_assignment_from_a_managed_collection_is_one_call():
    x = numbers(array, [1, 2, 3, 4])
    logged()
    x[::2] = numbers(arrlist, [7, 8])
    assert calls("MpSetItems", ARRAY_HOST)[0][1:] == ["0", "2", "2"]
    assert not calls("SqSetItemNoChek")
    assert p.describe(x) == "i:7|i:2|i:8|i:4"


@KINDS
def test_index_and_sort_flags(make):
    x = make()
    logged()
    x.index(1, 2)
    x.index(1, 2, 5)
    x.index(1, -2 ** 40, 2 ** 40)
    assert [c[:4] for c in calls("IndexBy")] == [
        ["1", "2", "0", "0"], ["1", "2", "1", "5"], ["1", "-2147483648", "1", "2147483647"]]
    numbers(make, [2, 1]).sort(key=None, reverse=True)
    assert [c[-1] for c in calls("Sort")] == ["1"]


def test_pop_flags():
    x = numbers(arrlist, [1, 2, 3, 4])
    logged()
    assert (x.pop(), x.pop(1), x.pop(None)) == (4, 2, 3)
    assert [c[:2] for c in calls("Pop")] == [["0", "0"], ["1", "1"], ["0", "0"]]


def test_repetition_reads_every_item_once():
    x = numbers(array, [1, 2])
    logged()
    assert x * 0 == []
    assert x * 3 == [1, 2] * 3
    assert len(calls("SqGetItemNoCheck")) == 4


# ---- converters -----------------------------------------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("wrapper, managed", [
    (I._ArrayWrapper, "System.Object[]"),
    (I._ArrayWrapper, "System.Int32[]"),
    (I._ArrListWrapper, "System.Collections.ArrayList"),
])
def test_collections_of_the_platforms_factory_are_used_as_they_are(wrapper, managed):
    # Any managed collection of the kind, not only those the interop test
    # assembly makes: what the platform's own factory made is read, sorted
    # and enumerated in place.
    items = p.wrap(wrapper, platform_objects.new_sequence(managed, "System.Int32", 5))
    assert items[:] == [0, 1, 2, 3, 4] and len(items) == 5
    items.sort(reverse=True)
    assert list(items) == [4, 3, 2, 1, 0] and items[-1] == 0


@pytest.mark.clr
@pytest.mark.parametrize("name, make", [("array", array), ("arrlist", arrlist)])
def test_converters(name, make):
    own = make()
    assert p.convert(name, None) == (0, 0)
    assert p.convert(name, own) == (0, p.handle_of(own))
    items = [1]
    assert p.convert(name, items) == (2, items)
    kind, value = p.convert(name, (1,))
    assert kind == 3
    label = {"array": "Array", "arrlist": "ArrayList"}[name]
    for refused in ({}, 5, iter([1])):
        with pytest.raises(TypeError, match="^can't build %s value from '%s'$" % (label, type(refused).__name__)):
            p.convert(name, refused)


def test_converter_asks_the_managed_side_about_other_class_wrappers():
    other = arrlist()
    logged()
    with pytest.raises(TypeError, match=r"^can't build Array value from 'interop_probe\._wrpgen\._interop\._ArrListWrapper'$"):
        p.convert("array", other)
    assert len(calls("btp_IsAssignable", ARRAY_HOST)) == 1
    # A plain managed object that the array type can be assigned from passes.
    obj = p.wrap(p.Object, p.new_sequence("System.Object[]", "i:1"))
    assert p.convert("array", obj) == (0, p.handle_of(obj))


# ---- cast protocol ------------------------------------------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("wrapper", [I._ArrayWrapper, I._ArrListWrapper])
def test_cast_protocol(wrapper):
    own = array() if wrapper is I._ArrayWrapper else arrlist()
    other = arrlist() if wrapper is I._ArrayWrapper else array()
    assert wrapper._is_assignable(own) is True
    assert wrapper._is_assignable(other) is False
    assert wrapper._is_assignable(None) is False
    result = wrapper._cast_to(own)
    assert result.success and type(result.item) is wrapper and result.item == own
    assert not wrapper._cast_to(other).success
    assert wrapper._cast_as(other).item is None
    assert not own._cast_from(own).success
    assert str(wrapper._type_of()) in ("System.Array", "System.Collections.ArrayList")
    with pytest.raises(TypeError, match="^_reinterpret_obj\\(\\) expects a .Net Object argument, got a int object$"):
        wrapper._reinterpret_obj(5)
    with pytest.raises(TypeError, match=r"got a interop_probe\._wrpgen\._interop\.%s object" % type(own).__name__):
        wrapper._reinterpret_obj(own)
    assert wrapper._reinterpret_obj(None) is None
    type_name = "System.Object[]" if wrapper is I._ArrayWrapper else "System.Collections.ArrayList"
    obj = p.new_object(type_name, True)
    again = wrapper._reinterpret_obj(obj)
    assert type(again) is wrapper and again == obj
    with pytest.raises(RuntimeError, match="InvalidCastException"):
        wrapper._reinterpret_obj(p.new_object("Tovrin.Testing.Interop.Plain", True))


# ---- validity ---------------------------------------------------------------------------------

UNBOUND = """
import standin
standin.hide("Tovrin.Testing.Interop", "{host}", "{member}")
import interop_probe as p
I = p._wrpgen._interop
for attempt in (lambda: I.{wrapper}(), lambda: I.{wrapper}._type_of(), lambda: p.convert("{kind}", p.new_object("Tovrin.Testing.Interop.Plain", True))):
    try:
        attempt()
    except TypeError as error:
        print("ERROR", error, "|", error.__cause__, "|", error.__context__ is error.__cause__)
print("VALID", p.is_not_valid("{kind}"))
"""


@pytest.mark.parametrize("wrapper, kind, host", [
    ("_ArrayWrapper", "array", ARRAY_HOST),
    ("_ArrListWrapper", "arrlist", ARRLIST_HOST),
])
def test_own_host_failure(isolated, wrapper, kind, host):
    out = isolated(UNBOUND.format(host=host, member="EnsureCapacity" if kind == "arrlist" else "SqSetItemNoChek",
                                  wrapper=wrapper, kind=kind))
    message = "While initializing the host for the '%s (Assembly=Tovrin.Testing.Interop)' type" % host
    lines = out.stdout.splitlines()
    assert len([line for line in lines if line.startswith("ERROR " + message)]) == 3, out.stderr
    assert all(line.endswith("| None | True") for line in lines if line.startswith("ERROR"))
    assert lines[-1].startswith("VALID " + message)


def test_enumerable_host_failure_is_inherited(isolated):
    out = isolated(UNBOUND.format(host="Tovrin.WrpGen.Interop.SiApiEnumerable", member="GetEnumerator",
                                  wrapper="_ArrayWrapper", kind="array"))
    lines = [line for line in out.stdout.splitlines() if line.startswith("ERROR")]
    assert len(lines) == 3, out.stderr
    for line in lines:
        assert line.startswith("ERROR one or more refereced type is not initialized | While initializing")
        assert "SiApiEnumerable" in line and line.endswith("| True")
