"""Collection-base wrappers of `_wrpgen._interop`: managed objects derived from
the modifiable and the read-only collection base, reached through the list and
collection hosts, with their own converters, validity and cast protocol."""

import pytest

import standin
import interop_probe as p

ASM = "Tovrin.Testing.Interop"
LIST_HOST = "Tovrin.WrpGen.Interop.SiApiCntList"
COL_HOST = "Tovrin.WrpGen.Interop.SiApiCntCollection"
COLBASE_HOST = "Tovrin.WrpGen.Interop.SiApiCollectionBase"
ROCOLBASE_HOST = "Tovrin.WrpGen.Interop.SiApiReadOnlyCollectionBase"
SAMPLE = "Tovrin.Testing.Interop.SampleCollection"
RO_SAMPLE = "Tovrin.Testing.Interop.SampleReadOnlyCollection"
I = p._wrpgen._interop


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def colbase(item_text="i:1|i:2|i:3|i:4"):
    return p.wrap(I._ColBaseWrapper, p.new_sequence(SAMPLE, item_text))


def rocolbase(item_text="i:1|i:2|i:3"):
    return p.wrap(I._RoColBaseWrapper, p.new_sequence(RO_SAMPLE, item_text))


def logged():
    standin.reset()
    standin.log()


def calls(member, host):
    return [line.split("(", 1)[1].rstrip(")").split(", ")[1:]
            for line in standin.log_lines() if ("%s::%s(" % (host, member)) in line]


def hosts_called():
    return {line.split(" ")[1].split("::")[0] for line in standin.log_lines()}


# ---- the types take their entries from the list and collection wrappers -----------


@pytest.mark.clr
@pytest.mark.parametrize("wrapper, like", [
    (I._ColBaseWrapper, I._IListWrapper),
    (I._RoColBaseWrapper, I._IColWrapper),
])
def test_entries_are_those_of_the_borrowed_wrapper(wrapper, like):
    own = [name for name in vars(wrapper) if not name.startswith("__")]
    borrowed = [name for name in vars(like) if not name.startswith("__")]
    assert own == borrowed
    for name in ("count", "copy", "contains"):
        assert getattr(wrapper, name).__doc__ == getattr(like, name).__doc__


@pytest.mark.clr
def test_interface_marks():
    assert vars(I._ColBaseWrapper)["_additional_interfaces"] == {
        I._IterableWrapper, I._IColWrapper, I._IListWrapper}
    assert vars(I._RoColBaseWrapper)["_implicit_interfaces"] == {I._IterableWrapper, I._IColWrapper}


# ---- modifiable collection base: the list vocabulary through the list host ---------


def test_list_operations_run_through_the_list_and_collection_hosts():
    x = colbase()
    logged()
    x.append(5)
    assert (len(x), x[-1], x[1:3], 3 in x, x.count(2), x.index(3)) == (5, 5, [2, 3], True, 1, 2)
    assert x.pop() == 5
    assert hosts_called() <= {LIST_HOST, COL_HOST}
    assert calls("SqLength", COL_HOST)
    assert calls("Add", LIST_HOST) and calls("Pop", LIST_HOST)
    assert p.describe(x) == "i:1|i:2|i:3|i:4"


def test_slice_assignment_and_deletion_reach_the_list_host():
    x = colbase()
    logged()
    x[1:3] = ("p", "q")
    assert [c[0] for c in calls("SqSetItemNoCheck", LIST_HOST)] == ["1", "2"]
    del x[1:3]
    assert calls("MpRemoveItems", LIST_HOST) == [["2", "2", "-1"]]
    assert p.describe(x) == "i:1|i:4"


@pytest.mark.clr
def test_list_behaviour_matches_a_python_list():
    x, expected = colbase(), [1, 2, 3, 4]
    for change in (lambda v: v.insert(0, 0), lambda v: v.extend((7, 8)), lambda v: v.reverse(),
                   lambda v: v.remove(7), lambda v: v.sort(), lambda v: v.__delitem__(slice(None, None, 2))):
        change(x)
        change(expected)
        assert list(x) == expected
    x += [9]
    x *= 2
    assert p.describe(x) == "i:1|i:3|i:8|i:9|i:1|i:3|i:8|i:9"
    assert x.copy() == [1, 3, 8, 9] * 2 and type(x.copy()) is list


# ---- read-only collection base: the collection vocabulary ----------------------------


@pytest.mark.clr
def test_read_only_collection_base_is_not_subscriptable():
    x = rocolbase()
    with pytest.raises(TypeError, match="not subscriptable"):
        x[0]
    for name in ("append", "pop", "index", "sort"):
        assert not hasattr(x, name)


def test_read_only_operations_ask_the_collection_host():
    x = rocolbase()
    logged()
    assert len(x) == 3 and x.length == 3
    assert 2 in x and x.contains(9) is False
    assert calls("SqLength", COL_HOST) and calls("SqContains", COL_HOST)
    assert x + [1] == [1, 2, 3, 1]
    assert x * 2 == [1, 2, 3] * 2
    assert x.copy() == [1, 2, 3] and x.count(2) == 1
    assert list(x) == [1, 2, 3]
    # Enumerating releases the enumerators through the exchange host.
    assert hosts_called() <= {COL_HOST, "Tovrin.WrpGen.Interop.SiApiEnumerable",
                              "Tovrin.WrpGen.Interop.SiApiEnumerator", "Tovrin.WrpGen.Interop.ExchangeHost"}


def test_read_only_concatenation_checks_the_count():
    x = rocolbase()
    standin.script_result(ASM, COL_HOST, "SqLength", 2)
    for operation in (lambda: x + [1], lambda: x * 2, x.copy):
        with pytest.raises(ValueError, match="^argument must be iterable or sequence$"):
            operation()


# ---- converters ---------------------------------------------------------------------------


@pytest.mark.clr
@pytest.mark.parametrize("name, make, other, label", [
    ("colbase", colbase, rocolbase, "CollectionBase"),
    ("rocolbase", rocolbase, colbase, "ReadOnlyCollectionBase"),
])
def test_converters(name, make, other, label):
    own = make()
    assert p.convert(name, None) == (0, 0)
    assert p.convert(name, own) == (0, p.handle_of(own))
    items = [1, 2]
    assert p.convert(name, items) == (2, items)
    assert p.convert(name, (1, 2))[0] == 3
    with pytest.raises(TypeError, match=r"^can't build %s value from 'interop_probe\._wrpgen\._interop\._" % label):
        p.convert(name, other())
    for refused in ({}, 5):
        with pytest.raises(TypeError, match="^can't build %s value from '%s'$" % (label, type(refused).__name__)):
            p.convert(name, refused)


@pytest.mark.parametrize("name, other, host", [
    ("colbase", rocolbase, COLBASE_HOST),
    ("rocolbase", colbase, ROCOLBASE_HOST),
])
def test_converters_ask_the_managed_side_about_other_wrappers(name, other, host):
    foreign = other()
    logged()
    with pytest.raises(TypeError):
        p.convert(name, foreign)
    assert len(calls("btp_IsAssignable", host)) == 1


def test_list_converter_takes_a_collection_base_by_its_marks():
    x = colbase()
    logged()
    try:
        converted = p.convert("ilist", x)
    except ValueError:
        pytest.skip("the probe has no list converter")
    assert converted == (0, p.handle_of(x))
    assert not calls("btp_IsAssignable", LIST_HOST)


# ---- cast protocol --------------------------------------------------------------------------


@pytest.mark.clr
@pytest.mark.parametrize("wrapper, make, other, base", [
    (I._ColBaseWrapper, colbase, rocolbase, "System.Collections.CollectionBase"),
    (I._RoColBaseWrapper, rocolbase, colbase, "System.Collections.ReadOnlyCollectionBase"),
])
def test_cast_protocol(wrapper, make, other, base):
    own, foreign = make(), other()
    assert wrapper._is_assignable(own) is True and wrapper._is_assignable(foreign) is False
    result = wrapper._cast_to(own)
    assert result.success and type(result.item) is wrapper and result.item == own
    assert not wrapper._cast_to(foreign).success
    assert not own._cast_from(own).success
    assert str(wrapper._type_of()) == base
    with pytest.raises(TypeError, match=r"^_reinterpret_obj\(\) expects a .Net Object argument, got a int object$"):
        wrapper._reinterpret_obj(5)
    assert wrapper._reinterpret_obj(None) is None
    obj = p.new_object(SAMPLE if wrapper is I._ColBaseWrapper else RO_SAMPLE, True)
    again = wrapper._reinterpret_obj(obj)
    assert type(again) is wrapper and again == obj


# ---- validity ---------------------------------------------------------------------------------

UNBOUND = """
import standin
standin.hide("Tovrin.Testing.Interop", "{host}", "{member}")
import interop_probe as p
I = p._wrpgen._interop
for attempt in (lambda: I.{wrapper}(), lambda: I.{wrapper}._is_assignable(None)):
    try:
        attempt()
    except TypeError as error:
        print("ERROR", error, "|", error.__cause__)
print("VALID", p.is_not_valid("{kind}"))
"""


@pytest.mark.parametrize("wrapper, kind, host, member, inherited", [
    ("_ColBaseWrapper", "colbase", COLBASE_HOST, "btp_CastAs", False),
    ("_ColBaseWrapper", "colbase", LIST_HOST, "MpRemoveItems", True),
    ("_ColBaseWrapper", "colbase", COL_HOST, "CountOf", True),
    ("_RoColBaseWrapper", "rocolbase", ROCOLBASE_HOST, "CreateInstanceFromPyList", False),
    ("_RoColBaseWrapper", "rocolbase", COL_HOST, "SqLength", True),
    ("_RoColBaseWrapper", "rocolbase", "Tovrin.WrpGen.Interop.SiApiEnumerable", "GetEnumerator", True),
])
def test_binding_failures(isolated, wrapper, kind, host, member, inherited):
    out = isolated(UNBOUND.format(host=host, member=member, wrapper=wrapper, kind=kind))
    binding = ("While initializing the host for the '%s (Assembly=Tovrin.Testing.Interop)' type, "
               "an error occurred - Method '%s' not found" % (host, member))
    lines = out.stdout.splitlines()
    errors = [line for line in lines if line.startswith("ERROR")]
    assert len(errors) == 2, out.stderr
    for line in errors:
        if inherited:
            assert line.startswith("ERROR one or more refereced type is not initialized | " + binding)
        else:
            assert line.startswith("ERROR " + binding) and line.endswith("| None")
    assert lines[-1].startswith("VALID " + binding)
