"""The `_wrpgen._interop` module and what its wrapper kinds share: the types in
their order with their marks, the creation slot with the kinds' validity
states, and the cast protocol.

interop_probe builds `_wrpgen` under itself over the assembly
"Tovrin.Testing.Interop"; its `Type` and `Object` play the reflection module's.
"""

import pytest

import standin
import interop_probe as p

ASM = "Tovrin.Testing.Interop"
SIAPI = "Tovrin.WrpGen.Interop."
BAG = "Tovrin.Testing.Interop.Bag"
I = p._wrpgen._interop

ORDER = ["_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper", "_IListWrapper",
         "_RoColBaseWrapper", "_ColBaseWrapper", "_ArrayWrapper", "_ArrListWrapper", "_ShlBufferView",
         "_StreamWrapper"]
INTERFACES = {
    "_IColWrapper": {"_IterableWrapper"},
    "_IListWrapper": {"_IterableWrapper", "_IColWrapper"},
    "_RoColBaseWrapper": {"_IterableWrapper", "_IColWrapper"},
    "_ColBaseWrapper": {"_IterableWrapper", "_IColWrapper", "_IListWrapper"},
    "_ArrayWrapper": {"_IterableWrapper", "_IColWrapper", "_IListWrapper"},
    "_ArrListWrapper": {"_IterableWrapper", "_IColWrapper", "_IListWrapper"},
    "_StreamWrapper": {"_IDisposableWrapper"},
}
INTERFACE_LIKE = ["_IDisposableWrapper", "_IterWrapper", "_IterableWrapper", "_IColWrapper", "_IListWrapper"]
CLASS_LIKE = ["_ArrayWrapper", "_ArrListWrapper", "_ColBaseWrapper", "_RoColBaseWrapper", "_StreamWrapper"]
SIAPI_TYPES = {
    "_IDisposableWrapper": "SiApiDisposable", "_IterWrapper": "SiApiEnumerator",
    "_IterableWrapper": "SiApiEnumerable", "_IColWrapper": "SiApiCntCollection", "_IListWrapper": "SiApiCntList",
    "_ArrayWrapper": "SiApiArray", "_ArrListWrapper": "SiApiArrayList", "_ColBaseWrapper": "SiApiCollectionBase",
    "_RoColBaseWrapper": "SiApiReadOnlyCollectionBase", "_StreamWrapper": "SiApiStream",
}


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def calls(member):
    return [line for line in standin.log_lines() if ("::%s(" % member) in line]


def bag(items="i:1|i:2"):
    return p.wrap(I._IterableWrapper, p.new_sequence(BAG, items))


# ---- the module ---------------------------------------------------------------


@pytest.mark.clr
def test_module_tree():
    assert p._wrpgen.__name__ == "interop_probe._wrpgen"
    assert I.__name__ == "interop_probe._wrpgen._interop"
    assert p._wrpgen._generic.__name__ == "interop_probe._wrpgen._generic"
    assert [n for n in dir(p._wrpgen) if not n.startswith("__")] == ["_generic", "_interop"]
    # Attributes of their parents only, never imported modules.
    import sys
    assert not [n for n in sys.modules if "_wrpgen" in n]


@pytest.mark.clr
def test_the_eleven_types_in_order():
    assert sorted(n for n in dir(I) if not n.startswith("__")) == sorted(ORDER)
    # Added in order: the module dictionary keeps insertion order.
    assert [n for n in vars(I) if not n.startswith("__")] == ORDER
    for name in ORDER:
        cls = getattr(I, name)
        assert cls.__name__ == name
        assert cls.__module__ == "interop_probe._wrpgen._interop"
        assert not cls.__flags__ & (1 << 10)  # no base-type flag
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})


@pytest.mark.clr
@pytest.mark.parametrize("name", ORDER)
def test_marks(name):
    own = getattr(I, name).__dict__
    if name == "_ShlBufferView":
        assert not {"_tovrin_clr_host", "_tovrin_clr_castable_obj", "_additional_interfaces",
                    "_implicit_interfaces"} & set(own)
        return
    assert own["_tovrin_clr_host"] is None and own["_tovrin_clr_castable_obj"] is None
    expected = {getattr(I, n) for n in INTERFACES.get(name, ())}
    if expected:
        assert own["_additional_interfaces"] == expected == own["_implicit_interfaces"]
    else:
        assert "_additional_interfaces" not in own and "_implicit_interfaces" not in own


@pytest.mark.clr
@pytest.mark.parametrize("name", [n for n in ORDER if n != "_ShlBufferView"])
def test_calling_a_type_has_no_constructor(name):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        getattr(I, name)()


# ---- the cast protocol ------------------------------------------------------------


CAST_MEMBERS = ["get_type", "_type_of", "_cast_to", "_cast_from", "_is_assignable", "_reinterpret_obj", "_cast_as"]


@pytest.mark.clr
@pytest.mark.parametrize("name,before", [("_IDisposableWrapper", ["__enter__", "__exit__"]),
                                         ("_IterWrapper", []), ("_IterableWrapper", [])])
def test_method_tables(name, before):
    known = set(CAST_MEMBERS) | {"__enter__", "__exit__"}
    assert [n for n in vars(getattr(I, name)) if n in known] == before + CAST_MEMBERS


@pytest.mark.clr
@pytest.mark.parametrize("name", ["_IterableWrapper", "_IterWrapper", "_IDisposableWrapper"])
def test_type_of(name):
    t = getattr(I, name)._type_of()
    assert type(t) is p.Type
    assert str(t) == {"_IterableWrapper": "System.Collections.IEnumerable",
                      "_IterWrapper": "System.Collections.IEnumerator",
                      "_IDisposableWrapper": "System.IDisposable"}[name]


@pytest.mark.parametrize("member,delegate", [("_cast_to", "btp_CastTo"), ("_cast_as", "btp_CastAs")])
def test_cast_reaches_its_own_delegate(member, delegate):
    b = bag()
    standin.log()
    result = getattr(I._IterableWrapper, member)(b)
    assert result.success is True
    assert type(result.item) is I._IterableWrapper and result.item == b
    assert [line.split("::")[1].split("(")[0] for line in standin.log_lines()
            if "SiApiEnumerable::" in line] == [delegate]


@pytest.mark.clr
def test_cast_outcomes():
    plain = p.new_object("Tovrin.Testing.Interop.Plain", True)
    cast_to = I._IterableWrapper._cast_to
    # Not castable: a failed cast, the managed side says 0.
    r = cast_to(plain)
    assert (r.success, r.item) == (False, None)
    # None crosses as a null handle, which casts to null.
    r = cast_to(None)
    assert (r.success, r.item) == (True, None)
    # Not a wrapper at all: a failed cast.
    r = cast_to(5)
    assert (r.success, r.item) == (False, None)
    # The result is T itself, never the most derived type.
    r = I._IDisposableWrapper._cast_to(p.wrap(I._IDisposableWrapper, p.new_resource()))
    assert type(r.item) is I._IDisposableWrapper


def test_casts_of_none_ask_the_managed_side_and_of_other_objects_do_not():
    cast_to = I._IterableWrapper._cast_to
    standin.log()
    cast_to(None)
    assert calls("btp_CastTo") == [ASM + " " + SIAPI + "SiApiEnumerable::btp_CastTo(ptr, ptr)"]
    standin.reset()
    standin.log()
    cast_to(5)
    assert not calls("btp_CastTo")


@pytest.mark.parametrize("status,outcome", [(0, (False, None)), (-1, (True, "wrapped")), (7, (True, "wrapped"))])
def test_cast_status(status, outcome):
    b = bag()
    standin.script_result(ASM, SIAPI + "SiApiEnumerable", "btp_CastTo", status)
    r = I._IterableWrapper._cast_to(b)
    assert r.success is outcome[0]
    assert (r.item == b) if outcome[1] == "wrapped" else r.item is None


def test_cast_raising():
    b = bag()
    standin.script_raise(ASM, SIAPI + "SiApiEnumerable", "btp_CastAs", "System.InvalidCastException", "no")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.InvalidCastException\): no"):
        I._IterableWrapper._cast_as(b)


@pytest.mark.parametrize("argument", [None, 5, "text", I._IterableWrapper])
def test_cast_from_never_succeeds(argument):
    standin.log()
    r = bag()._cast_from(argument)
    assert (r.success, r.item) == (False, None)
    assert not [line for line in standin.log_lines() if "btp_" in line]


@pytest.mark.clr
def test_is_assignable():
    b = bag()
    r = p.wrap(I._IDisposableWrapper, p.new_resource())
    assert I._IterableWrapper._is_assignable(b) is True
    assert I._IterableWrapper._is_assignable(r) is False
    assert I._IDisposableWrapper._is_assignable(r) is True
    assert I._IterableWrapper._is_assignable(None) is False
    assert I._IterableWrapper._is_assignable(5) is False


def test_is_assignable_asks_about_wrappers_only():
    b = bag()
    standin.log()
    assert I._IterableWrapper._is_assignable(None) is False
    assert I._IterableWrapper._is_assignable(5) is False
    assert not calls("btp_IsAssignable")
    standin.script_raise(ASM, SIAPI + "SiApiEnumerable", "btp_IsAssignable", "System.Exception", "boom")
    with pytest.raises(RuntimeError, match="boom"):
        I._IterableWrapper._is_assignable(b)


@pytest.mark.parametrize("name", INTERFACE_LIKE)
def test_reinterpret_interface_like(name):
    cls = getattr(I, name)
    standin.log()
    with pytest.raises(TypeError) as error:
        cls._reinterpret_obj(5)
    assert str(error.value) == "cannot convert from  'int' to 'interop_probe._wrpgen._interop.%s'" % name
    assert not [line for line in standin.log_lines() if "btp_" in line]


@pytest.mark.clr
@pytest.mark.parametrize("name", CLASS_LIKE)
def test_reinterpret_class_like(name):
    cls = getattr(I, name)
    message = "_reinterpret_obj() expects a .Net Object argument, got a %s object"
    # Only None and plain Objects: every other wrapper is refused too.
    for argument, type_name in ((5, "int"), (bag(), I._IterableWrapper.__module__ + "._IterableWrapper")):
        with pytest.raises(TypeError) as error:
            cls._reinterpret_obj(argument)
        assert str(error.value) == message % type_name
    assert cls._reinterpret_obj(None) is None
    # An object of another type: the managed side refuses with its exception.
    with pytest.raises(RuntimeError, match=r"^Proxy error\(System.InvalidCastException\): Specified cast is not valid.$"):
        cls._reinterpret_obj(p.new_object("Tovrin.Testing.Interop.Plain", True))


@pytest.mark.parametrize("name", CLASS_LIKE)
def test_reinterpret_of_none_asks_the_managed_side(name):
    standin.log()
    assert getattr(I, name)._reinterpret_obj(None) is None
    assert calls("btp_ReInterpretObj") == [ASM + " " + SIAPI + SIAPI_TYPES[name] + "::btp_ReInterpretObj(null, ptr)"]


# ---- kinds whose hosts did not bind ---------------------------------------------------

UNBOUND = """
import gc, standin
standin.hide("Tovrin.Testing.Interop", "Tovrin.WrpGen.Interop.{siapi}", "{member}")
import interop_probe as p
I = p._wrpgen._interop
before = standin.live_handles()
print("VALID", p.is_not_valid("{kind}"))
for make in ({calls}):
    try:
        make()
        print("NO ERROR")
    except TypeError as error:
        cause = error.__cause__
        print("ERROR", error, "|", cause, "|", error.__context__ is cause)
gc.collect()
print("LEAKED", standin.live_handles() - before)
"""


def binding_message(siapi, member):
    return ("While initializing the host for the 'Tovrin.WrpGen.Interop.%s (Assembly=Tovrin.Testing.Interop)' "
            "type, an error occurred - Method '%s' not found (error=-2146233069)" % (siapi, member))


def test_kind_whose_own_host_did_not_bind(isolated):
    # "CreateInstanceFromPyIterable" is bound although nothing calls it: its
    # absence makes the kind unusable.
    code = UNBOUND.format(siapi="SiApiEnumerable", member="CreateInstanceFromPyIterable", kind="iterable",
                          calls="I._IterableWrapper, I._IterableWrapper._type_of, "
                                "lambda: I._IterableWrapper._cast_to(None), "
                                "lambda: I._IterableWrapper._is_assignable(None), "
                                "lambda: p.convert('iterable', p.wrap(I._IDisposableWrapper, p.new_resource())), "
                                "lambda: p.wrap(I._IterableWrapper, p.new_sequence('%s', 'i:1'))" % BAG)
    out = isolated(code)
    assert out.returncode == 0, out.stderr
    message = binding_message("SiApiEnumerable", "CreateInstanceFromPyIterable")
    assert out.stdout.splitlines() == ["VALID " + message] + ["ERROR %s | None | True" % message] * 6 + ["LEAKED 0"]


def test_kind_whose_dependency_did_not_bind(isolated):
    code = UNBOUND.format(siapi="SiApiEnumerable", member="GetEnumerator", kind="iterable",
                          calls="I._IColWrapper, I._IColWrapper._type_of, "
                                "lambda: I._IColWrapper._is_assignable(None), "
                                "lambda: p.wrap(I._IColWrapper, p.new_sequence('%s', 'i:1'))" % BAG)
    out = isolated(code)
    assert out.returncode == 0, out.stderr
    message = binding_message("SiApiEnumerable", "GetEnumerator")
    chained = "ERROR one or more refereced type is not initialized | %s | True" % message
    assert out.stdout.splitlines() == ["VALID " + message] + [chained] * 4 + ["LEAKED 0"]


@pytest.mark.clr
def test_validity_queries_of_usable_kinds():
    # A usable kind leaves the message untouched (the probe checks it).
    for kind in ("idisposable", "iter", "iterable"):
        assert p.is_not_valid(kind) is None
