"""Elements of every kind coming out of the document module's generic
iterators and sequences, the collection classes that iterate, and the array
converter of the array of cluster arrays (the one argument converter a
Python caller reaches without a class member)."""
import pytest

import interop_probe as p
import standin
import tovrin.mirrox as mirrox
import tovrin.scrivel as scrivel

ASSEMBLY = "WrpInterop.Tovrin.Scrivel"
SIAPI = "Tovrin.WrpGen.Generic.SiApi"
G = scrivel._wrpgen._generic
INTEROP = scrivel._wrpgen._interop
READ_ONLY_STREAMS = "System.Collections.ObjectModel.ReadOnlyCollection`1[System.IO.Stream]"

pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def exactly(cls):
    return lambda item, i: type(item) is cls


def value(expected):
    return lambda item, i: type(item) is type(expected(i)) and item == expected(i)


def clusters(item, i):
    return type(item) is G._ArrayWrapper_D5EB2CBA and [type(c) for c in item] == [scrivel.shaping.Cluster] * 2


def tag(item, i):
    # The registered class of the element's run-time type when it lists the interface, else the interface.
    cls = type(item)
    return cls is scrivel.markup.IStructuredDocumentTag or (
        scrivel.markup.IStructuredDocumentTag in getattr(cls, "_implicit_interfaces", ()))


# kind: (managed type, element type, Python type, identifier, test of item i)
KINDS = {
    "class": ("Tovrin.Scrivel.Node[]", "Tovrin.Scrivel.Node", G._ArrayWrapper_835DB32F, "835DB32F",
              exactly(scrivel.Node)),
    "class of a sub-module": ("Tovrin.Scrivel.Tables.Cell[]", "Tovrin.Scrivel.Tables.Cell", G._ArrayWrapper_AED82F9F,
                              "AED82F9F", exactly(scrivel.tables.Cell)),
    "class in a list": ("System.Collections.Generic.List`1[Tovrin.Scrivel.Fields.Field]", "Tovrin.Scrivel.Fields.Field",
                        G._IListWrapper_B603EEB6, "B603EEB6", exactly(scrivel.fields.Field)),
    "interface": ("Tovrin.Scrivel.Markup.StructuredDocumentTagCollection",
                  "Tovrin.Scrivel.Markup.IStructuredDocumentTag", scrivel.markup.StructuredDocumentTagCollection,
                  "E8AE21D6", tag),
    "string": ("System.String[]", "System.String", G._ArrayWrapper_CBE911FC, "CBE911FC", value(lambda i: "s%d" % i)),
    "int": ("System.Int32[]", "System.Int32", G._ArrayWrapper_A4A29720, "A4A29720", value(int)),
    "enumeration": ("Tovrin.Scrivel.Fields.GeneralFormatCollection", "Tovrin.Scrivel.Fields.GeneralFormat",
                    scrivel.fields.GeneralFormatCollection, "1143A0BB", value(int)),
    "object": ("System.Object[]", "System.Int32", G._ArrayWrapper_F372CE9B, "F372CE9B", value(int)),
    "stream": (READ_ONLY_STREAMS, "System.IO.MemoryStream", G._IReadOnlyListWrapper_D28651D3, "D28651D3",
               lambda item, i: isinstance(item, INTEROP._StreamWrapper)),
    "type": ("Tovrin.Scrivel.Reporting.KnownTypeSet", "System.Type", scrivel.reporting.KnownTypeSet, "C6480AB9",
             lambda item, i: type(item) is mirrox.Type),
    "array of arrays": ("Tovrin.Scrivel.Shaping.Cluster[][]", "Tovrin.Scrivel.Shaping.Cluster[]",
                        G._ArrayWrapper_9B47B7C5, "9B47B7C5", clusters),
}
# Taken only as arguments: no Python type, no iterator.
ARGUMENT_ONLY = {"double": "1BA766B5", "date-time": "9F8DCB2C", "font feature": "20477953",
                 "editing language": "25A54C32", "OCR image": "7CDB14C4", "page range": "9D37E008"}


def make(kind, count=3):
    managed, element, python_type = KINDS[kind][:3]
    return p.wrap(python_type, standin.new_sequence(managed, element, count))


@pytest.mark.parametrize("kind", KINDS)
def test_iteration_yields_elements_of_the_kind(kind):
    eid, check = KINDS[kind][3:]
    items = make(kind)
    iterator = iter(items)
    assert type(iterator) is getattr(G, "_IterWrapper_" + eid) and iter(iterator) is iterator
    got = list(iterator)
    assert len(got) == 3 and all(check(item, i) for i, item in enumerate(got)), got
    assert next(iterator, "end") == "end"
    # A fresh enumerator per call; an indexed sequence agrees with its enumeration.
    again = iter(items)
    assert again is not iterator and len(list(again)) == 3
    if hasattr(items, "__len__"):  # an array; collections index but have no length
        assert len(items) == 3 and all(check(items[i], i) for i in range(3))
        assert items[:] == got
    assert list(make(kind, 0)) == []


@pytest.mark.parametrize("kind", KINDS)
def test_an_enumerator_failing_without_an_error_raises_system_error(kind):
    standin.script_result(ASSEMBLY, SIAPI + "Enumerator_" + KINDS[kind][3], "MoveNext", 7)
    with pytest.raises(SystemError, match="MoveNext"):
        list(make(kind))


@pytest.mark.parametrize("status", [-1, 7])
@pytest.mark.parametrize("kind", ["class", "interface", "string", "stream"])
def test_only_a_successful_enumerable_gives_an_iterator(kind, status):
    items = make(kind)
    standin.script_result(ASSEMBLY, SIAPI + "Enumerable_" + KINDS[kind][3], "GetEnumerator", status)
    with pytest.raises(SystemError, match="GetEnumerator"):
        iter(items)


@pytest.mark.parametrize("kind", KINDS)
def test_a_managed_exception_while_moving_reaches_python(kind):
    standin.script_raise(ASSEMBLY, SIAPI + "Enumerator_" + KINDS[kind][3], "MoveNext",
                         "System.InvalidOperationException", "moved")
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidOperationException\): moved$"):
        next(iter(make(kind)))


@pytest.mark.parametrize("eid", ARGUMENT_ONLY.values(), ids=ARGUMENT_ONLY.keys())
def test_argument_only_arrays_have_no_python_type(eid):
    assert not hasattr(G, "_ArrayWrapper_" + eid) and not hasattr(G, "_IterWrapper_" + eid)


# ---- each kind of collection class iterates ----------------------------------------------------

COLLECTIONS = [
    ("Tovrin.Scrivel.Document", "Tovrin.Scrivel.Section", scrivel.Document, G._IterWrapper_835DB32F,
     exactly(scrivel.Node)),
    ("Tovrin.Scrivel.Tables.Table", "Tovrin.Scrivel.Tables.Row", scrivel.tables.Table, G._IterWrapper_835DB32F,
     exactly(scrivel.Node)),
    ("Tovrin.Scrivel.Lists.ListCollection", "Tovrin.Scrivel.Lists.List", scrivel.lists.ListCollection,
     G._IterWrapper_5E691314, exactly(scrivel.lists.List)),
    ("Tovrin.Scrivel.StyleCollection", "Tovrin.Scrivel.Style", scrivel.StyleCollection, G._IterWrapper_C431605C,
     exactly(scrivel.Style)),
    ("Tovrin.Scrivel.VariableCollection", "System.String", scrivel.VariableCollection, INTEROP._IterWrapper,
     lambda item, i: item is not None),
    ("Tovrin.Scrivel.Fields.DropDownItemCollection", "System.String", scrivel.fields.DropDownItemCollection,
     G._IterWrapper_CBE911FC, value(lambda i: "s%d" % i)),
    ("Tovrin.Scrivel.Markup.CustomXmlSchemaCollection", "System.String", scrivel.markup.CustomXmlSchemaCollection,
     G._IterWrapper_CBE911FC, value(lambda i: "s%d" % i)),
    ("Tovrin.Scrivel.Reporting.KnownTypeSet", "System.Type", scrivel.reporting.KnownTypeSet, G._IterWrapper_C6480AB9,
     lambda item, i: type(item) is mirrox.Type),
]


@pytest.mark.parametrize("managed, element, cls, iterator_type, check", COLLECTIONS, ids=[c[0] for c in COLLECTIONS])
def test_collection_classes_iterate(managed, element, cls, iterator_type, check):
    collection = p.wrap(cls, standin.new_sequence(managed, element, 3))
    first, second = iter(collection), iter(collection)
    assert type(first) is iterator_type
    assert check(next(first), 0)
    got = [item for item in second]
    assert len(got) == 3 and all(check(item, i) for i, item in enumerate(got)), got
    assert len(list(first)) == 2


def test_a_string_iterable_is_its_own_type_and_counts_as_a_string_enumerable():
    strings = p.wrap(G._IterableWrapper_CBE911FC, standin.new_sequence("System.String[]", "System.String", 2))
    assert list(strings) == ["s0", "s1"]
    assert G._IterableWrapper_CBE911FC in G._ArrayWrapper_CBE911FC._implicit_interfaces
    assert G._IterableWrapper_CBE911FC in scrivel.fields.DropDownItemCollection._implicit_interfaces


# ---- the converter of the cluster arrays, reached through the array of cluster arrays ------------
# (What the item readers do with a list or sequence it passes on is in test_scrivel_generic_callbacks.py.)

def nested():
    """A Cluster[][] of 3 inner arrays of 2, and 2 clusters of their own."""
    own = p.wrap(G._ArrayWrapper_D5EB2CBA,
                 standin.new_sequence("Tovrin.Scrivel.Shaping.Cluster[]", "Tovrin.Scrivel.Shaping.Cluster", 2))
    return make("array of arrays"), list(own)


def test_an_element_is_stored_from_an_array_a_list_or_none_and_nothing_else():
    arrays, own = nested()
    arrays[0] = arrays[2]
    assert list(arrays[0]) == list(arrays[2])
    arrays[0] = None
    assert arrays[0] is None and arrays[:][0] is None
    arrays[0] = []
    assert list(arrays[0]) == []
    arrays[2] = own
    assert list(arrays[2]) == own
    for refused in (5, iter(own), {1: 2}, {own[0]}):
        with pytest.raises(TypeError, match="^can't build Array value from '%s'$" % type(refused).__name__):
            arrays[1] = refused
    assert len(arrays[1]) == 2


def test_a_str_for_strings_is_taken_character_by_character():
    strings = make("string")
    strings[0:2] = "xy"
    strings[1:] = strings[:0:-1]
    assert strings[:] == ["x", "s2", "y"]
    with pytest.raises(ValueError, match="size 3 to extended slice of size 2"):
        strings[:2] = "abc"
