"""The document module's typed lists and arrays used as Python sequences.

One table runs every list operation on a typed managed list or array and on a
plain Python list holding the same items, and compares results and contents
afterwards. Arrays keep their length: where a list would grow or shrink, the
array refuses (or, for += and *=, rebinds the name to a new list) and keeps
its items. Items are wrappers of managed objects for the class kinds; they
compare equal through the managed equality, which for the stand-in's objects
is identity, so a Python list of the same wrappers is a faithful mirror.
"""
import pytest

import interop_probe as p
from sequence_operations import OPERATIONS, assign, check_operation, delete, imul
import standin
import tovrin.scrivel as scrivel

ASSEMBLY = "WrpInterop.Tovrin.Scrivel"
SIAPI = "Tovrin.WrpGen.Generic.SiApi"
G = scrivel._wrpgen._generic


# name: (managed type, element type, Python type, identifier, whether the managed side can order the items)
KINDS = {
    "field list": ("System.Collections.Generic.List`1[Tovrin.Scrivel.Fields.Field]", "Tovrin.Scrivel.Fields.Field",
                   G._IListWrapper_B603EEB6, "B603EEB6", False),
    "node array": ("Tovrin.Scrivel.Node[]", "Tovrin.Scrivel.Node", G._ArrayWrapper_835DB32F, "835DB32F", False),
    "string array": ("System.String[]", "System.String", G._ArrayWrapper_CBE911FC, "CBE911FC", True),
    "int array": ("System.Int32[]", "System.Int32", G._ArrayWrapper_A4A29720, "A4A29720", True),
    "stream read-only list": ("System.Collections.ObjectModel.ReadOnlyCollection`1[System.IO.Stream]",
                              "System.IO.MemoryStream", G._IReadOnlyListWrapper_D28651D3, "D28651D3", False),
}
SIZE = 6


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def make(kind, count=SIZE):
    managed, element, python_type, _, _ = KINDS[kind]
    return p.wrap(python_type, standin.new_sequence(managed, element, count))


def family(kind):
    python_type = KINDS[kind][2].__name__
    return "array" if python_type.startswith("_Array") else "read-only" if "ReadOnly" in python_type else "list"


def is_array(kind):
    return family(kind) == "array"


def members_called():
    return [line.split("::")[1].split("(")[0] for line in standin.log_lines() if "::" in line]


@pytest.mark.parametrize("kind", KINDS)
@pytest.mark.parametrize("name", OPERATIONS)
@pytest.mark.no_cycles
def test_operation_agrees_with_a_python_list(kind, name):
    check_operation(name, make(kind), make(kind, 3), family(kind), KINDS[kind][4])


def test_results_are_new_python_lists():
    x = make("node array", 2)
    for result in (x[:], x[::-1], x + [], x * 1, x.copy()):
        assert type(result) is list
        result.append(None)
    assert len(x) == 2


def test_repetition_reads_each_element_once():
    x = make("field list", 2)
    r = x * 3
    assert all(r[i] is r[i + 2] is r[i + 4] for i in range(2))
    # Every other read makes a new wrapper of the same managed object.
    assert x[0] is not x[0] and x[0] == x[0]


def test_values_go_through_the_element_converter():
    x, nodes = make("field list", 2), make("node array", 2)
    with pytest.raises(TypeError, match="can't build Field value from"):
        x.append(nodes[0])
    with pytest.raises(TypeError, match="can't build Node value from 'int'"):
        nodes[0] = 5
    with pytest.raises(TypeError, match="can't build Field value from 'int'"):
        5 in x
    assert len(x) == 2


def test_the_sequence_types_cannot_be_made_from_python():
    for kind in KINDS:
        with pytest.raises(TypeError, match="^type has no available constructor$"):
            KINDS[kind][2]()


# ---- decided: indexes and counts beyond 32 bits -------------------------------------------

BEYOND = [
    (lambda x, v: x[2 ** 40], IndexError, "list index out of range"),
    (lambda x, v: x[-2 ** 40], IndexError, "list index out of range"),
    (assign(2 ** 40, lambda x, v: v), IndexError, "list index out of range"),
    (assign(-2 ** 40, lambda x, v: v), IndexError, "list index out of range"),
]
LIST_BEYOND = BEYOND + [
    (delete(2 ** 40), IndexError, "list index out of range"),
    (lambda x, v: x.pop(2 ** 40), IndexError, "pop index out of range"),
    (lambda x, v: x.pop(-2 ** 40), IndexError, "pop index out of range"),
    (lambda x, v: x.insert(2 ** 40, v), IndexError, "list index out of range"),
    (imul(2 ** 40), OverflowError, "repeat count too large to convert to a 32-bit integer"),
    (imul(-2 ** 40), OverflowError, "repeat count too small to convert to a 32-bit integer"),
]


@pytest.mark.parametrize("kind, case", [("field list", c) for c in LIST_BEYOND] +
                         [(k, c) for k in ("node array", "int array") for c in BEYOND] +
                         [("stream read-only list", c) for c in BEYOND[:2]])
def test_values_beyond_32_bits_are_refused_before_any_managed_call(kind, case):
    operation, error, message = case
    x, value = make(kind, 2), make(kind, 1)[0]
    before = x[:]
    standin.log()
    with pytest.raises(error) as raised:
        operation(x, value)
    assert str(raised.value) == message
    assert set(members_called()) <= {"SqLength"}
    assert x[:] == before


# ---- managed failures ------------------------------------------------------------------------

@pytest.mark.parametrize("kind, member, operation", [
    ("field list", "SqGetItem", lambda x: x[0]),
    ("field list", "Add", lambda x: x.append(x[0])),
    ("field list", "Sort", lambda x: x.sort(reverse=True)),
    ("node array", "SqGetItemNoCheck", lambda x: x[:]),
    ("node array", "Reverse", lambda x: x.reverse()),
    ("string array", "SqSetItem", lambda x: x.__setitem__(0, "a")),
])
def test_a_managed_exception_fails_the_operation(kind, member, operation):
    x = make(kind, 2)
    family = "Array" if is_array(kind) else ("CntList" if member != "Add" else "CntCollection")
    standin.script_raise(ASSEMBLY, "%s%s_%s" % (SIAPI, family, KINDS[kind][3]), member,
                         "System.InvalidOperationException", "busy")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): busy$"):
        operation(x)
