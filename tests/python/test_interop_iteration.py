"""Disposables, enumerators and enumerables of `_wrpgen._interop`: the `with`
statement, iteration over managed collections, and the three kinds' argument
converters."""

import pytest

import standin
import interop_probe as p

ASM = "Tovrin.Testing.Interop"
SIAPI = "Tovrin.WrpGen.Interop."
BAG = "Tovrin.Testing.Interop.Bag"
I = p._wrpgen._interop


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def calls(member):
    return [line for line in standin.log_lines() if ("::%s(" % member) in line]


def bag(items="i:1|i:2"):
    return p.wrap(I._IterableWrapper, p.new_sequence(BAG, items))


def resource():
    return p.wrap(I._IDisposableWrapper, p.new_resource())


# ---- disposables ------------------------------------------------------------------


@pytest.mark.clr
def test_with_disposes_once_and_keeps_the_handle():
    r = resource()
    with r as target:
        assert target is r
        assert p.disposals(r) == 0
    assert p.disposals(r) == 1
    # Disposal does not release the handle: the object still reaches the managed one.
    assert r.get_type() is not None
    assert r.__exit__(None, None, None) is None
    assert p.disposals(r) == 2


@pytest.mark.clr
def test_with_does_not_suppress_the_blocks_error():
    r = resource()
    with pytest.raises(KeyError):
        with r:
            raise KeyError("inside")
    assert p.disposals(r) == 1


def test_a_failing_dispose_raises_from_exit():
    r = resource()
    standin.script_raise(ASM, SIAPI + "ObjectHost", "Dispose", "System.ObjectDisposedException", "gone")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.ObjectDisposedException\): gone"):
        with r:
            pass


# ---- enumerables and enumerators ---------------------------------------------------------


@pytest.mark.clr
def test_iterating_an_enumerable():
    items = bag("i:1|s:two|n|b:1|d:2.5|i:-9000000000")
    assert list(items) == [1, "two", None, True, 2.5, -9000000000]
    # Each iteration has its own managed enumerator.
    assert list(items) == list(items)
    it = iter(items)
    assert type(it) is I._IterWrapper
    assert iter(it) is it


def test_an_exhausted_enumerator_keeps_answering():
    it = iter(bag("i:1"))
    assert next(it) == 1
    standin.log()
    for _ in range(3):
        with pytest.raises(StopIteration):
            next(it)
    assert len(calls("MoveNext")) == 3


@pytest.mark.clr
def test_enumerator_without_its_collection_wrapper():
    seq = p.new_sequence(BAG, "s:a|s:b")
    it = p.wrap(I._IterWrapper, p.new_enumerator(seq))
    p.wrap(I._IterableWrapper, seq)  # releases the collection handle; the enumerator keeps the collection
    assert list(it) == ["a", "b"]


@pytest.mark.clr
def test_items_that_are_managed_objects():
    # A managed object of a type this module never registered cannot be
    # wrapped: the error of the type-object callback surfaces, nothing leaks.
    items = bag("o:Tovrin.Testing.Interop.Bag")
    with pytest.raises(TypeError):
        list(items)


@pytest.mark.clr
def test_a_changed_collection_fails_its_enumerators():
    items = bag("i:1|i:2")
    it = iter(items)
    assert next(it) == 1
    p.append(items, "i:3")
    with pytest.raises(RuntimeError, match="Collection was modified"):
        next(it)
    assert list(items) == [1, 2, 3]


@pytest.mark.clr
def test_null_enumerator():
    empty = p.wrap(I._IterableWrapper, p.new_null_bag())
    with pytest.raises(TypeError, match="non-iterator of type 'NoneType'"):
        iter(empty)


@pytest.mark.parametrize("member,script,error", [
    ("MoveNext", ("raise", "System.InvalidOperationException", "moved"), (RuntimeError, "moved")),
    # A failure without an exception must not end the loop as if the data ended.
    ("MoveNext", ("result", 2), (SystemError, "MoveNext reported a failure without an error")),
    ("GetEnumerator", ("raise", "System.Exception", "no enumerator"), (RuntimeError, "no enumerator")),
    ("GetEnumerator", ("result", -1), (SystemError, "GetEnumerator reported a failure without an error")),
])
def test_enumeration_failures(member, script, error):
    items = bag("i:1")
    siapi = SIAPI + ("SiApiEnumerator" if member == "MoveNext" else "SiApiEnumerable")
    if script[0] == "raise":
        standin.script_raise(ASM, siapi, member, script[1], script[2])
    else:
        standin.script_result(ASM, siapi, member, script[1])
    with pytest.raises(error[0], match=error[1]):
        list(items)


# ---- converters ----------------------------------------------------------------------------


def handle(obj):
    return p.handle_of(obj)


def plain(type_name="Tovrin.Testing.Interop.Plain"):
    return p.new_object(type_name, True)


@pytest.mark.parametrize("name", ["idisposable", "iter", "iterable"])
def test_converters_on_none_and_own_type(name):
    assert p.convert(name, None) == (0, 0)
    own = {"idisposable": resource, "iterable": bag, "iter": lambda: iter(bag())}[name]()
    standin.log()
    assert p.convert(name, own) == (0, handle(own))
    assert not calls("btp_IsAssignable")


@pytest.mark.clr
@pytest.mark.parametrize("name,obj,message", [
    ("idisposable", 5, "can't build IDisposable value from 'int'"),
    ("idisposable", [1], "can't build IDisposable value from 'list'"),
    ("iter", [1], "can't build IEnumerator value from 'list'"),
    ("iterable", 5, "can't build IEnumerable value from 'int'"),
])
def test_converters_refuse(name, obj, message):
    with pytest.raises(TypeError) as error:
        p.convert(name, obj)
    assert str(error.value) == message


@pytest.mark.clr
@pytest.mark.parametrize("name,make", [
    ("iterable", lambda: [1, 2]),
    ("iterable", lambda: (1,)),
    ("iterable", lambda: "text"),
    ("iterable", lambda: iter([1])),
    ("iter", lambda: iter([1])),
    ("iter", lambda: (x for x in ())),
])
def test_python_fallbacks_pass_as_themselves(name, make):
    obj = make()
    kind, value = p.convert(name, obj)
    assert kind == 2 and value is obj


def test_wrappers_listing_the_kind_pass_without_asking():
    col = p.wrap(I._IColWrapper, p.new_sequence(BAG, "i:1"))
    standin.log()
    assert p.convert("iterable", col) == (0, handle(col))
    assert not calls("btp_IsAssignable")


@pytest.mark.parametrize("name,type_name,assignable", [
    ("idisposable", "Tovrin.Testing.Interop.Resource", True),
    ("iterable", BAG, True),
    ("iterable", "Tovrin.Testing.Interop.Resource", False),
    ("iter", BAG, False),
])
def test_other_wrappers_are_asked(name, type_name, assignable):
    if type_name == BAG:
        obj = p.wrap(p.Object, p.new_sequence(BAG, "i:1"))
    else:
        obj = p.wrap(p.Object, p.new_resource())
    standin.log()
    if assignable:
        assert p.convert(name, obj) == (0, handle(obj))
    else:
        with pytest.raises(TypeError, match="can't build"):
            p.convert(name, obj)
    assert len(calls("btp_IsAssignable")) == 1


@pytest.mark.clr
def test_a_wrapper_is_never_taken_for_a_python_iterable():
    # An enumerator wrapper is a Python iterator too, but as a wrapper it is
    # asked about, not passed as a Python object.
    it = iter(bag())
    with pytest.raises(TypeError, match="can't build IEnumerable value"):
        p.convert("iterable", it)
