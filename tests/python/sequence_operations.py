"""Every list operation, run on a managed sequence and on a plain Python list
holding the same items: the table both modules' sequence tests share."""


def assign(key, value):
    def run(x, e):
        x[key] = value(x, e)
    return run


def delete(key):
    def run(x, e):
        del x[key]
    return run


def iadd(value):
    """Whether the name still holds the same object, and what it holds."""
    def run(x, e):
        y = x
        y += value(e)
        return y is x, list(y)
    return run


def imul(count):
    def run(x, e):
        y = x
        y *= count
        return y is x, list(y)
    return run


SAME = "same"        # the array behaves as the list
REBINDS = "rebinds"  # the result is the list's, the name now holds a new list, the array is unchanged
NO_METHOD = "no method"
NO_REMOVING = (ValueError, "elements removing not supported")
OWN_INDEX_ERROR = (IndexError, "list index out of range")  # Python's list says "list assignment index ..."


def size_mismatch(size, count):
    return ValueError, "attempt to assign sequence of size %d to extended slice of size %d" % (size, count)


# name: operation(x, e) where e is a second managed sequence of 3 items of the same kind,
# then what a typed list and what an array do where they differ from Python's list.
OPERATIONS = {
    "len": (lambda x, e: len(x), SAME, SAME),
    "bool": (lambda x, e: bool(x), SAME, SAME),
    "first": (lambda x, e: x[0], SAME, SAME),
    "last": (lambda x, e: x[-1], SAME, SAME),
    "negative": (lambda x, e: x[-6], SAME, SAME),
    "out of range": (lambda x, e: x[6], SAME, SAME),
    "out of range negative": (lambda x, e: x[-7], SAME, SAME),
    "bad key": (lambda x, e: x["a"], SAME, SAME),
    "float key": (lambda x, e: x[1.0], SAME, SAME),
    "slice": (lambda x, e: x[1:4], SAME, SAME),
    "reversed slice": (lambda x, e: x[::-1], SAME, SAME),
    "stepped slice": (lambda x, e: x[-1:0:-2], SAME, SAME),
    "step 4": (lambda x, e: x[1::4], SAME, SAME),
    "empty slice": (lambda x, e: x[5:1], SAME, SAME),
    "slice beyond": (lambda x, e: x[100:], SAME, SAME),
    "zero step": (lambda x, e: x[::0], SAME, SAME),
    "set": (assign(1, lambda x, e: e[0]), SAME, SAME),
    "set negative": (assign(-1, lambda x, e: e[0]), SAME, SAME),
    "set out of range": (assign(6, lambda x, e: e[0]), OWN_INDEX_ERROR, OWN_INDEX_ERROR),
    "set slice": (assign(slice(1, 3), lambda x, e: [e[0], e[1]]), SAME, SAME),
    "set stepped slice": (assign(slice(None, None, 2), lambda x, e: (e[0], e[1], e[2])), SAME, SAME),
    "set reversed stepped": (assign(slice(None, None, -2), lambda x, e: list(e)), SAME, SAME),
    "set slice from wrapper": (assign(slice(1, None, 2), lambda x, e: e), SAME, SAME),
    "set empty slice": (assign(slice(2, 2), lambda x, e: []), SAME, SAME),
    # Slice assignment never changes the length, for lists as for arrays.
    "set slice other size": (assign(slice(0, 2), lambda x, e: [e[0]]), size_mismatch(1, 2), size_mismatch(1, 2)),
    "set slice beyond": (assign(slice(6, None), lambda x, e: [e[0]]), size_mismatch(1, 0), size_mismatch(1, 0)),
    "delete": (delete(0), SAME, NO_REMOVING),
    "delete negative": (delete(-1), SAME, NO_REMOVING),
    "delete out of range": (delete(6), OWN_INDEX_ERROR, NO_REMOVING),
    "delete slice": (delete(slice(1, 3)), SAME, NO_REMOVING),
    "delete stepped slice": (delete(slice(1, 5, 2)), SAME, NO_REMOVING),
    "delete reversed slice": (delete(slice(None, None, -1)), SAME, NO_REMOVING),
    "delete empty slice": (delete(slice(2, 2)), SAME, NO_REMOVING),
    "delete all": (delete(slice(None)), SAME, NO_REMOVING),
    "in": (lambda x, e: (x[2] in x, e[0] in x), SAME, SAME),
    "contains": (lambda x, e: (x.contains(x[2]), x.contains(e[0])), SAME, SAME),
    "count": (lambda x, e: (x.count(x[0]), x.count(e[0])), SAME, SAME),
    "index": (lambda x, e: x.index(x[3]), SAME, SAME),
    "index from": (lambda x, e: x.index(x[3], 2), SAME, SAME),
    "index within": (lambda x, e: x.index(x[3], 2, 5), SAME, SAME),
    "index negative bounds": (lambda x, e: x.index(x[4], -3, -1), SAME, SAME),
    "index huge bounds": (lambda x, e: x.index(x[5], -2 ** 40, 2 ** 40), SAME, SAME),
    "concat list": (lambda x, e: x + [e[0], e[1]], SAME, SAME),
    "concat wrapper": (lambda x, e: x + list(e), SAME, SAME),
    "repeat": (lambda x, e: x * 2, SAME, SAME),
    "repeat left": (lambda x, e: 3 * x, SAME, SAME),
    "repeat zero": (lambda x, e: x * 0, SAME, SAME),
    "repeat negative": (lambda x, e: x * -3, SAME, SAME),
    "iadd list": (iadd(lambda e: [e[0], e[1]]), SAME, REBINDS),
    "iadd iterator": (iadd(lambda e: iter(e)), SAME, REBINDS),
    "imul": (imul(3), SAME, REBINDS),
    "imul zero": (imul(0), SAME, REBINDS),
    "append": (lambda x, e: x.append(e[0]), SAME, NO_METHOD),
    "extend list": (lambda x, e: x.extend([e[0], e[1]]), SAME, NO_METHOD),
    "extend tuple": (lambda x, e: x.extend((e[2],)), SAME, NO_METHOD),
    "extend generator": (lambda x, e: x.extend(v for v in e), SAME, NO_METHOD),
    "extend wrapper": (lambda x, e: x.extend(e), SAME, NO_METHOD),
    "extend empty": (lambda x, e: x.extend(iter([])), SAME, NO_METHOD),
    "insert front": (lambda x, e: x.insert(0, e[0]), SAME, NO_METHOD),
    "insert negative": (lambda x, e: x.insert(-2, e[0]), SAME, NO_METHOD),
    "insert beyond": (lambda x, e: x.insert(100, e[0]), SAME, NO_METHOD),
    "insert before start": (lambda x, e: x.insert(-100, e[0]), SAME, NO_METHOD),
    "pop": (lambda x, e: x.pop(), SAME, NO_METHOD),
    "pop first": (lambda x, e: x.pop(0), SAME, NO_METHOD),
    "pop negative": (lambda x, e: x.pop(-2), SAME, NO_METHOD),
    "pop out of range": (lambda x, e: x.pop(6), SAME, NO_METHOD),
    "pop empty": (lambda x, e: (x.clear(), x.pop()), SAME, NO_METHOD),
    "remove": (lambda x, e: x.remove(x[3]), SAME, NO_METHOD),
    "remove absent": (lambda x, e: x.remove(e[0]), SAME, NO_METHOD),
    "clear": (lambda x, e: x.clear(), SAME, NO_METHOD),
    "reverse": (lambda x, e: x.reverse(), SAME, SAME),
    "sort": (lambda x, e: x.sort(), SAME, SAME),
    "sort reversed": (lambda x, e: x.sort(reverse=True), SAME, SAME),
    "copy": (lambda x, e: x.copy(), SAME, SAME),
    "iterate": (lambda x, e: list(x), SAME, SAME),
    "iterate twice": (lambda x, e: list(zip(x, x)), SAME, SAME),
}
SORTS = {"sort", "sort reversed"}
NO_ASSIGNMENT = "no assignment"


def read_only_behaviour(name, on_array):
    """A read-only list reads as an array and has nothing that writes."""
    if name.startswith(("set", "delete")):
        return NO_ASSIGNMENT
    if on_array == NO_METHOD or name in SORTS or name == "reverse":
        return NO_METHOD
    return on_array


def outcome(operation, *args):
    """("ok", result) of `operation(*args)`, or the type and text of what it raised."""
    try:
        return "ok", operation(*args)
    except Exception as error:  # the type and the text must match too
        return type(error), str(error)


def mirror_outcome(name, operation, items, other):
    if name == "contains":  # the wrappers' own spelling of `in`
        return outcome(lambda x, e: (x[2] in x, e[0] in x), items, other)
    return outcome(operation, items, other)



def check_operation(name, x, other, family, ordered):
    """Runs operation `name` on the managed sequence `x` (`other`: a second
    one of 3 items of the same kind) and on a Python list of its items, and
    compares results and contents; `family` is "list", "array" or
    "read-only", `ordered` whether the managed side can order the items."""
    operation, on_list, on_array = OPERATIONS[name]
    before = x[:]
    expected_items = list(before)
    expected = mirror_outcome(name, operation, expected_items, other)
    differs = {"list": on_list, "array": on_array,
               "read-only": read_only_behaviour(name, on_array)}[family]
    result = outcome(operation, x, other)

    if differs in (NO_METHOD, NO_ASSIGNMENT):
        assert result[0] is (AttributeError if differs == NO_METHOD else TypeError), result
        assert x[:] == before
        return
    if name in SORTS and not ordered:
        # Elements without an order: the managed comparer refuses, nothing moves.
        assert result[0] is RuntimeError and "InvalidOperationException" in result[1]
        assert x[:] == before
        return
    if isinstance(differs, tuple):
        assert result == differs
        assert x[:] == before
        return
    if differs == REBINDS:
        # No in-place slot: Python falls back to + and *, whose new list the name then holds.
        assert result[0] == expected[0] == "ok" and result[1][0] is False
        assert result[1][1] == expected[1][1]
    else:
        assert result == expected
    assert x[:] == (before if differs == REBINDS else expected_items)
