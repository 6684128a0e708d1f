"""The generic arrays of tovrin.mirrox (Type[] and str[]): the sequence
protocol over the shared list algorithms, element conversion, iteration and
the `_generic` sub-module. The tests marked `clr` run over real arrays on the
real runtime as well."""

import pytest

import standin
import tovrin.mirrox as mirrox

ASSEMBLY = "WrpInterop.Tovrin.Mirrox"
TYPE_ARRAY = "Tovrin.WrpGen.Generic.SiApiArray_C6480AB9"
TYPE_ENUMERATOR = "Tovrin.WrpGen.Generic.SiApiEnumerator_C6480AB9"

Type, Enum, Object = mirrox.Type, mirrox.Enum, mirrox.Object
generic = mirrox._wrpgen._generic


def names(items):
    return [t.full_name if isinstance(t, Type) else t for t in items]


@pytest.fixture
def types():
    """A managed Type[] of System.Object, System.String, System.Boolean."""
    return Type.get_type_array([Object(), "text", True])


@pytest.fixture
def obj_type():
    return Type.get_type("System.Object")


@pytest.fixture
def days():
    return Type.get_type("System.DayOfWeek").get_enum_names()


# Each operation on the array and on a Python list of the same elements.
READS = {
    "len": len,
    "last": lambda a: a[-1],
    "index object": lambda a: a[True],
    "empty slice": lambda a: a[1:1],
    "reversed slice": lambda a: a[::-1],
    "step slice": lambda a: a[::2],
    "copy": lambda a: a.copy() if hasattr(a, "copy") else a[:],
    "repeat": lambda a: a * 2,
    "repeat zero": lambda a: a * 0,
    "repeat negative": lambda a: a * -3,
    "concat list": lambda a: a + ["extra"],
    "concat tuple": lambda a: list(a) + ["extra"] if isinstance(a, list) else a + ("extra",),
    "concat iterable": lambda a: a + list(iter(["extra"])) if isinstance(a, list) else a + iter(["extra"]),
    "iteration": list,
}


@pytest.mark.clr
@pytest.mark.parametrize("read", READS.values(), ids=READS.keys())
def test_reads_agree_with_a_python_list(types, read):
    mirror = list(types)
    result, expected = read(types), read(mirror)
    if isinstance(expected, list):
        assert type(result) is list
        assert names(result) == names(expected)
    else:
        assert names([result]) == names([expected])


@pytest.mark.clr
@pytest.mark.parametrize("read, error, text", [
    (lambda a: a[3], IndexError, "list index out of range"),
    (lambda a: a[2 ** 40], IndexError, "list index out of range"),
    (lambda a: a["x"], TypeError, "list indices must be integers or slices, not str"),
    (lambda a: a + 5, ValueError, "argument must be iterable or sequence"),
    (lambda a: a.index(Type.get_type("System.DayOfWeek")), ValueError, "value is not in list"),
    (lambda a: a.sort(key=len), ValueError, "custom sorting key is not supported"),
])
def test_read_errors(types, read, error, text):
    with pytest.raises(error, match=text):
        read(types)


@pytest.mark.clr
def test_search(types, obj_type):
    assert obj_type in types and types.contains(obj_type) is True
    assert types.count(obj_type) == 1
    assert types.index(obj_type) == 0 and types.index(Type.get_type("System.Boolean"), 1, 3) == 2
    with pytest.raises(ValueError, match="value is not in list"):
        types.index(obj_type, 1)
    with pytest.raises(ValueError, match="value is not in list"):
        types.index(obj_type, 0, 0)


@pytest.mark.clr
def test_assignment(types, obj_type):
    types[1] = Object  # a class stands for its type object, made for the call
    types[-1] = obj_type
    assert names(types) == ["System.Object"] * 3
    text, number, real = Type.get_type_array(["a", 1, 1.5])
    types[0:2] = (text, None)
    types[::2] = [number, real]
    assert names(types) == ["System.Int32", None, "System.Double"]
    types[:] = Type.get_type_array(["a", 1, 1.5])  # a managed array copied by the managed side
    assert names(types) == ["System.String", "System.Int32", "System.Double"]
    types.reverse()
    assert names(types) == ["System.Double", "System.Int32", "System.String"]


def test_a_managed_source_of_other_elements_is_assigned_item_by_item(days):
    # The managed side declines to copy a str[]; the items then go one by one
    # through the Type converter, which refuses the first.
    seven = Type.get_type_array([Object()] * 7)
    standin.log()
    with pytest.raises(TypeError, match="can't build Type value from 'str'"):
        seven[:] = days
    assert len([line for line in standin.log_lines() if "MpSetItems" in line]) == 1
    assert names(seven) == ["System.Object"] * 7


@pytest.mark.clr
@pytest.mark.parametrize("operation", [
    lambda a: a.__setitem__(0, 5),
    lambda a: a.__setitem__(slice(0, 2), [5, 6]),
    lambda a: 5 in a,
    lambda a: a.count(5),
    lambda a: a.index(5),
    lambda a: a.contains(5),
], ids=["item", "slice", "in", "count", "index", "contains"])
def test_elements_go_through_the_type_converter(types, operation):
    with pytest.raises(TypeError, match="can't build Type value from 'int'"):
        operation(types)
    assert names(types) == ["System.Object", "System.String", "System.Boolean"]


@pytest.mark.clr
@pytest.mark.parametrize("operation, error, text", [
    (lambda a: a.__delitem__(0), ValueError, "elements removing not supported"),
    (lambda a: a.__delitem__(slice(0, 2)), ValueError, "elements removing not supported"),
    (lambda a: a.__setitem__(slice(0, 2), [Object]), ValueError,
     "attempt to assign sequence of size 1 to extended slice of size 2"),
    (lambda a: a.__setitem__(slice(0, 2), 5), TypeError, "must assign iterable to extended slice"),
])
def test_assignment_errors(types, operation, error, text):
    with pytest.raises(error, match=text):
        operation(types)


@pytest.mark.clr
def test_type_elements_are_not_sortable_on_the_managed_side(types):
    with pytest.raises(RuntimeError, match="InvalidOperationException"):
        types.sort()


@pytest.mark.clr
def test_string_arrays(days):
    assert type(days) is generic._ArrayWrapper_CBE911FC
    assert days.index("Monday") == 1 and "Friday" in days and days.count("Friday") == 1
    days.sort()
    assert days[:3] == ["Friday", "Monday", "Saturday"]
    days.sort(reverse=True)
    assert days[0] == "Wednesday"
    days[0] = "Someday"
    assert list(iter(days))[0] == "Someday"
    with pytest.raises(TypeError, match="can't build String"):
        days[0] = 5


@pytest.mark.clr
def test_iterators(types):
    iterator = iter(types)
    assert type(iterator) is generic._IterWrapper_C6480AB9 and iter(iterator) is iterator
    assert isinstance(iterator, mirrox._wrpgen._interop._IterWrapper)
    assert names(iterator) == ["System.Object", "System.String", "System.Boolean"]
    assert next(iterator, "end") == "end"


def test_an_enumerator_failing_without_an_error_raises_system_error(types):
    standin.script_result(ASSEMBLY, TYPE_ENUMERATOR, "MoveNext", 7)
    with pytest.raises(SystemError, match="MoveNext"):
        list(types)


def test_a_managed_exception_fails_the_operation(types):
    standin.script_raise(ASSEMBLY, TYPE_ARRAY, "SqGetItemNoCheck", "System.InvalidOperationException", "broken")
    with pytest.raises(RuntimeError, match="broken"):
        types[:]


@pytest.mark.clr
def test_the_generic_module():
    assert [n for n in vars(generic) if not n.startswith("__")] == [
        "_ArrayWrapper_C6480AB9", "_ArrayWrapper_CBE911FC", "_IterWrapper_C6480AB9", "_IterWrapper_CBE911FC"]
    interop = mirrox._wrpgen._interop
    for iterator in (generic._IterWrapper_C6480AB9, generic._IterWrapper_CBE911FC):
        marks = {interop._IDisposableWrapper, interop._IterWrapper}
        assert set(iterator._additional_interfaces) == marks == set(iterator._implicit_interfaces)
    for array in (generic._ArrayWrapper_C6480AB9, generic._ArrayWrapper_CBE911FC):
        assert array.__base__ is interop._ArrayWrapper


@pytest.mark.clr
def test_enumeration_values_are_interop_arrays():
    values = Type.get_type("System.DayOfWeek").get_enum_values()
    assert type(values) is mirrox._wrpgen._interop._ArrayWrapper
    assert list(values) == list(range(7)) and values[-1] == 6
    assert Enum.get_values(Type.get_type("System.DayOfWeek"))[:] == list(range(7))


def test_a_missing_enumerable_fails_the_array_type(isolated):
    result = isolated("""
        import standin
        standin.hide("%s", "Tovrin.WrpGen.Generic.SiApiEnumerable_C6480AB9", "GetEnumerator")
        import tovrin.mirrox as m
        try:
            m.Type.get_type_array([m.Object()])
        except TypeError as e:
            print(e, "|", e.__cause__ or e.__context__)
    """ % ASSEMBLY)
    assert result.returncode == 0, result.stderr
    assert "GetEnumerator" in result.stdout and "one or more refereced type is not initialized" in result.stdout
