"""Wrapper objects as a user meets them: the shared slots, the type marks, the
handle converters, the wrapper-type table and the rules that pick the wrapper
type of a returned object.

The test module wrapper_probe carries its own runtime over the assembly
"Tovrin.Testing.Wrappers"; its `Sample` family is shaped as generated classes are.
"""
import re

import pytest

import standin
import wrapper_probe as w

ASM = "Tovrin.Testing.Wrappers"
NS = "Tovrin.Testing.Wrappers."
OBJECT_HOST = "Tovrin.WrpGen.Interop.ObjectHost"
EXCHANGE_HOST = "Tovrin.WrpGen.Interop.ExchangeHost"
SAMPLE_HOST = "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_Sample_5A3C17E2"


pytestmark = pytest.mark.usefixtures("no_leaked_handles")


def fresh_log():
    """Starts the call log empty (scripts set before are cleared with it)."""
    standin.reset()
    standin.log()


def calls(member):
    return [line for line in standin.log_lines() if ("::%s(" % member) in line]


# ---- slots -------------------------------------------------------------------

def test_str_is_the_managed_text_and_repr_alike():
    sample = w.Sample("abc")
    assert str(sample) == repr(sample) == NS + "Sample"
    assert sample.name == "abc"


def test_str_falls_back_when_the_managed_side_gives_no_text():
    sample = w.Sample("abc")
    standin.script_result(ASM, OBJECT_HOST, "ToStringOfObj", 0)
    assert re.fullmatch(r"<wrapper_probe\.Sample object at 0x[0-9a-f]+>", str(sample))


def test_str_raises_the_managed_error():
    sample = w.Sample("abc")
    standin.script_raise(ASM, OBJECT_HOST, "ToStringOfObj", "System.Exception", "no text")
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.Exception\): no text"):
        str(sample)


@pytest.mark.parametrize("managed, expected", [(-1, -2), (-5, -5), (0x7fffffff, 0x7fffffff), (-2**31, -2**31)])
def test_hash_is_the_sign_extended_managed_hash(managed, expected):
    sample = w.Sample("abc")
    standin.script_result(ASM, OBJECT_HOST, "GetHashOfObj", managed)
    assert hash(sample) == expected


def test_hash_raises_the_managed_error():
    sample = w.Sample("abc")
    standin.script_raise(ASM, OBJECT_HOST, "GetHashOfObj", "System.Exception", "no hash")
    with pytest.raises(RuntimeError, match="no hash"):
        hash(sample)


def test_equality_asks_the_managed_side():
    sample = w.Sample("abc")
    fresh_log()
    assert sample == sample.same() and not (sample != sample.same())
    assert sample != w.Sample("abc")   # distinct managed objects
    assert len(calls("IsEqualsOfObj")) == 3


def test_comparing_with_itself_needs_no_managed_call():
    sample = w.Sample("abc")
    fresh_log()
    assert sample == sample and not (sample != sample)
    assert calls("IsEqualsOfObj") == []


def test_comparing_with_a_plain_object_falls_back_to_identity():
    sample = w.Sample("abc")
    fresh_log()
    assert sample != 5 and not (sample == "abc")
    assert sample.__eq__(5) is NotImplemented and sample.__ne__(5) is NotImplemented
    with pytest.raises(TypeError):
        sample < sample.same()
    assert calls("IsEqualsOfObj") == []


def test_comparing_with_none_asks_with_a_null_value():
    sample = w.Sample("abc")
    fresh_log()
    assert (sample == None) is False  # noqa: E711
    assert calls("IsEqualsOfObj") == ["%s %s::IsEqualsOfObj(%#x, ptr)" % (ASM, OBJECT_HOST, w.convert(sample)["refobj"])]
    standin.script_result(ASM, OBJECT_HOST, "IsEqualsOfObj", 1)
    assert (sample == None) is True  # noqa: E711


def test_equality_error_propagates():
    sample = w.Sample("abc")
    standin.script_raise(ASM, OBJECT_HOST, "IsEqualsOfObj", "System.Exception", "cannot compare")
    with pytest.raises(RuntimeError, match="cannot compare"):
        sample == sample.same()


def test_structure_slots_use_the_structure_members():
    point = w.build("vlarr", *w.produce("SamplePoint"))
    other = w.build("vlarr", *w.produce("SamplePoint"))
    fresh_log()
    assert type(point) is w.SamplePoint
    assert point == other                 # structures compare by value
    assert hash(point) == hash(other)
    assert str(point) == NS + "SamplePoint"
    assert point.get_type().__class__ is w.Type
    members = [line.split("::")[1].split("(")[0] for line in standin.log_lines()]
    assert {"IsEqualsOfStc", "GetHashOfStc", "ToStringOfStc", "GetStcType"} <= set(members)
    assert not {"IsEqualsOfObj", "GetHashOfObj", "ToStringOfObj", "GetObjType"} & set(members)
    del point, other
    assert [line for line in standin.log_lines() if "FreeInstance" in line]


def test_deallocation_releases_the_handle_once():
    fresh_log()
    before = standin.live_handles()
    sample = w.Sample("x")
    assert standin.live_handles() == before + 1
    handle = w.convert(sample)["refobj"]
    del sample
    assert standin.live_handles() == before
    assert calls("FreeInstance") == ["%s %s::FreeInstance(%#x)" % (ASM, EXCHANGE_HOST, handle)]


def test_get_type_gives_a_type_object():
    sample = w.Sample("abc")
    t = sample.get_type()
    assert type(t) is w.Type and str(t) == "Tovrin.Testing.Wrappers.Sample"
    assert sample.get_type() == t


def test_get_type_raises_the_managed_error():
    sample = w.Sample("abc")
    standin.script_raise(ASM, OBJECT_HOST, "GetObjType", "System.Exception", "no type")
    with pytest.raises(RuntimeError, match="no type"):
        sample.get_type()


def test_failure_without_an_error_is_not_a_type():
    sample = w.Sample("abc")
    standin.script_result(ASM, OBJECT_HOST, "GetObjType", 0)
    with pytest.raises(SystemError, match="GetObjType"):
        sample.get_type()


@pytest.mark.parametrize("cls", [w.SampleDerived, w.ISampleShape, w.SampleOther, w.SamplePoint, w.Type])
def test_types_without_a_constructor(cls):
    with pytest.raises(TypeError, match="^type has no available constructor$"):
        cls()


def test_constructor_errors_pass_through():
    with pytest.raises(TypeError):
        w.Sample(5)
    standin.script_raise(ASM, SAMPLE_HOST, "ctor_000_Sample", "System.Exception", "refused")
    with pytest.raises(RuntimeError, match="refused"):
        w.Sample("x")


@pytest.mark.parametrize("cls", [w.Sample, w.SamplePoint, w.ISampleShape])
def test_wrapper_types_cannot_be_subclassed(cls):
    with pytest.raises(TypeError):
        type("Sub", (cls,), {})


# ---- marks and handle converters -------------------------------------------------

def test_marks_live_in_the_types_own_dictionary():
    for cls in (w.Sample, w.SampleDerived, w.ISampleShape, w.SampleOther, w.Type):
        assert cls.__dict__["_tovrin_clr_host"] is None
        assert cls.__dict__["_tovrin_clr_castable_obj"] is None
    assert w.SamplePoint.__dict__["_tovrin_clr_host"] is Ellipsis
    assert w.SampleDerived.__dict__["_implicit_interfaces"] == {w.ISampleShape}
    assert w.SampleDerived.__dict__["_additional_interfaces"] == {w.ISampleShape}
    assert w.SampleOther.__dict__["_additional_interfaces"] == {w.ISampleShape}
    assert "_implicit_interfaces" not in w.SampleOther.__dict__
    assert w.SampleOther.__dict__["_external_ancestor"] is w.Sample


def test_converters_on_a_class_wrapper():
    sample = w.Sample("abc")
    seen = w.convert(sample)
    handle = seen["refobj"]
    assert handle
    assert seen["gen"] == seen["strict"] == (0, handle)
    assert seen["this_module"] == 0 and seen["is_object"] and seen["marked"] == 0 and seen["refobj_mark"]


def test_converters_on_a_structure_wrapper():
    point = w.build("vlarr", *w.produce("SamplePoint"))
    seen = w.convert(point)
    assert seen["refobj"] is None            # structures are refused where a class is needed
    assert seen["gen"][0] == seen["strict"][0] == 1
    assert seen["this_module"] == 1 and not seen["is_object"] and seen["marked"] == 1


def test_interface_marks_are_read_from_the_own_type_only():
    derived = w.Sample.create_shape("SampleDerived")
    other = w.build("abs", *w.produce("SampleOther"))
    assert type(other) is w.SampleOther
    assert w.convert(derived)["additional_shape"] and w.convert(derived)["implicit_shape"]
    assert w.convert(other)["additional_shape"] and not w.convert(other)["implicit_shape"]
    assert w.convert(other)["external"] == 1 and w.convert(derived)["external"] == 0
    # SampleDerived derives from Sample, whose dictionary has no interface marks
    assert not w.convert(w.Sample("s"))["additional_shape"]


def test_none_passes_only_the_general_converter():
    seen = w.convert(None)
    assert seen["gen"] == (-1, 0)            # null value, kind untouched
    assert seen["refobj"] is None and seen["strict"] is None and seen["marked"] == -1


class Forged:
    """Copies every mark of a wrapper type; its instances hold no handle."""
    _tovrin_clr_host = None
    _tovrin_clr_castable_obj = None
    _additional_interfaces = {w.ISampleShape}


class ForgedStruct:
    _tovrin_clr_host = Ellipsis


@pytest.mark.parametrize("make", [Forged, ForgedStruct, lambda: w.Sample.__new__(w.Sample)],
                         ids=["forged-class", "forged-structure", "wrapper-without-handle"])
def test_objects_that_hold_no_handle_are_no_wrappers(make):
    sample = w.Sample("abc")
    forged = make()
    fresh_log()
    seen = w.convert(forged)
    assert seen["refobj"] is seen["gen"] is seen["strict"] is None
    if not isinstance(forged, w.Sample):
        assert seen["marked"] == -1 and not seen["refobj_mark"] and not seen["additional_shape"]
    if not isinstance(forged, w.Sample):
        assert (sample == forged) is False and sample != forged
    assert sample.__eq__(forged) is NotImplemented
    result = w.SampleDerived._cast_to(forged)
    assert (result.success, result.item) == (False, None)
    assert w.Sample._is_assignable(forged) is False
    with pytest.raises(TypeError, match="expects a .Net Object argument, got a"):
        w.Sample._reinterpret_obj(forged)
    assert standin.log_lines() == []        # nothing reached the managed side


@pytest.mark.parametrize("value, length, iterable", [
    ([], 1, 1), ({}, 1, 1), ("ab", 1, 1), (range(2), 1, 1), (iter([]), 0, 1), (5, 0, 0), (None, 0, 0),
])
def test_length_and_iteration_tests(value, length, iterable):
    seen = w.convert(value)
    assert (seen["has_length"], seen["has_iter"]) == (length, iterable)


# ---- the wrapper-type table ------------------------------------------------------

@pytest.mark.parametrize("name, cls", [
    (NS + "Sample", w.Sample), (NS + "SampleDerived", w.SampleDerived), (NS + "ISampleShape", w.ISampleShape),
    (NS + "SampleOther", w.SampleOther), (NS + "SamplePoint", w.SamplePoint), ("System.Type", w.Type),
    (NS + "Unregistered", None), (NS.lower() + "sample", None), ("", None),
])
def test_lookup_by_name(name, cls):
    assert w.find_name(name) is cls


def owned(type_name):
    """A fresh handle of the named type with its key; released by the caller."""
    kind, handle, key = w.produce(type_name)
    return handle, key


def test_type_object_lookup_caches_found_types_by_key():
    handle, key = owned("SampleOther")
    try:
        fresh_log()
        assert w.type_object(handle, key) is w.SampleOther
        assert w.find_key("key", key) == (True, w.SampleOther)
        assert w.type_object(handle, key) is w.SampleOther
        assert len(calls("GetTypeName")) == 1
        # A key is trusted once cached: another object under that key is not asked for.
        other, _ = owned("Sample")
        assert w.type_object(other, key) is w.SampleOther
        standin.free_handle(other)
    finally:
        standin.free_handle(handle)


def test_unregistered_type_objects_are_asked_for_every_time():
    handle, key = owned("Unregistered")
    try:
        fresh_log()
        assert w.type_object(handle, key) is None
        assert w.type_object(handle, key) is None
        assert len(calls("GetTypeName")) == 2
        assert w.find_key("key", key) is False
    finally:
        standin.free_handle(handle)


def test_a_released_handle_stays_dead_when_its_place_is_handed_out_again():
    start = standin.live_handles()
    stale = standin.new_object(NS + "Sample")
    standin.free_handle(stale)
    fresh = standin.new_object(NS + "Sample")
    assert fresh != stale
    standin.free_handle(stale)  # not live: ignored, and `fresh` stays
    assert standin.live_handles() == start + 1
    standin.free_handle(fresh)
    assert standin.live_handles() == start


def test_write_callback_wraps_or_reports_unknown_types():
    obj = w.build("tpo", 0, *owned("SampleDerived"))
    assert type(obj) is w.SampleDerived
    with pytest.raises(TypeError, match="^unknown wrapper type$"):
        w.build("tpo", 0, *owned("Unregistered"))


def test_trying_write_callback():
    status, obj = w.build("try_tpo", 0, *owned("SamplePoint"))
    assert status == 1 and type(obj) is w.SamplePoint
    assert w.build("try_tpo", 0, *owned("Unregistered")) == (0, None)


def test_interface_lookups_remember_unregistered_types_once_per_key():
    _, key = w.produce("Unregistered")[1:]
    standin.free_handle(_)
    fresh_log()
    first = w.Sample.create_shape("Unregistered")
    second = w.Sample.create_shape("Unregistered")
    assert type(first) is type(second) is w.ISampleShape
    assert len(calls("GetTypeName")) == 1
    assert w.find_key("weak", key) == (True, None)


# ---- result rules ---------------------------------------------------------------

@pytest.mark.parametrize("rule, type_name, expected", [
    ("class", "SampleDerived", w.Sample),            # declared type only
    ("class", "SampleOther", w.Sample),
    ("ifc", "SampleDerived", w.SampleDerived),       # lists the interface as implicit
    ("ifc", "SampleOther", w.ISampleShape),          # registered, but does not list it
    ("ifc", "Unregistered", w.ISampleShape),
    ("ifc_wps", "SampleDerived", w.SampleDerived),
    ("ifc_wps", "SampleOther", w.ISampleShape),
    ("ifc_wps", "ShapeStruct", w.ISampleShape),      # unregistered structure: boxed
    ("ifc_wps", "SamplePoint", w.ISampleShape),      # registered structure without the mark: boxed
    ("abs", "SampleDerived", w.SampleDerived),       # most derived registered type
    ("abs", "SampleOther", w.SampleOther),
    ("abs", "Unregistered", w.Sample),               # declared type when none is registered
    ("btp", "SampleDerived", w.Sample),              # class results keep the declared type
    ("btp", "SamplePoint", w.SamplePoint),           # structure results ask for the most derived
    ("btp", "ShapeStruct", w.Sample),
    ("vlarr", "Sample", w.Sample),
    ("vlarr", "SamplePoint", w.SamplePoint),
])
def test_result_rules(rule, type_name, expected):
    obj = w.build(rule, *w.produce(type_name))
    assert type(obj) is expected
    assert str(obj) == NS + type_name


def test_boxed_structures_release_the_structure_handle():
    fresh_log()
    boxed = w.build("ifc_wps", *w.produce("ShapeStruct"))
    assert len(calls("BoxStcTarget")) == 1 and len(calls("FreeInstance")) == 1
    assert type(boxed) is w.ISampleShape


@pytest.mark.parametrize("rule", ["class", "vlarr", "ifc", "ifc_wps", "abs", "btp"])
def test_null_results_are_none(rule):
    assert w.build(rule, *w.produce("")) is None


@pytest.mark.parametrize("rule", ["ifc_wps", "abs", "btp"])
def test_python_objects_handed_back_are_returned(rule):
    assert w.build(rule, *w.produce("python")) == "handed back"


def test_failed_type_name_lookup_releases_the_handle():
    standin.script_raise(ASM, EXCHANGE_HOST, "GetTypeName", "System.Exception", "no name")
    with pytest.raises(RuntimeError, match="no name"):
        w.build("ifc", 0, w.produce("SampleOther")[1], 0x5EED)   # a key never looked up before
    standin.reset()
    # The failure was not remembered: the next lookup asks again.
    fresh_log()
    assert type(w.build("ifc", 0, w.produce("SampleOther")[1], 0x5EED)) is w.ISampleShape
    assert len(calls("GetTypeName")) == 1


# ---- the cast protocol of the sample types --------------------------------------

def test_cast_protocol():
    derived = w.Sample.create("SampleDerived")      # a Sample wrapper of a derived object
    assert type(derived) is w.Sample
    result = w.SampleDerived._cast_to(derived)
    assert result.success is True and type(result.item) is w.SampleDerived and result.item == derived
    assert (w.SampleDerived._cast_to(w.Sample("s")).success, w.SampleDerived._cast_to(5).success) == (False, False)
    assert w.SampleDerived._cast_to(None).success is True and w.SampleDerived._cast_to(None).item is None
    assert w.ISampleShape._cast_as(w.Sample("s")).item is None            # "as" gives null
    assert w.SampleDerived._is_assignable(derived) and not w.SampleDerived._is_assignable(w.Sample("s"))
    assert w.Sample._is_assignable(None) is False
    assert type(w.SampleDerived._reinterpret_obj(derived)) is w.SampleDerived
    assert w.SampleDerived._reinterpret_obj(None) is None
    assert (derived._cast_from(w.Sample)).success is False
    t = w.SampleDerived._type_of()
    assert type(t) is w.Type and str(t) == NS + "SampleDerived"
    assert w.ISampleShape._cast_to(w.build("vlarr", *w.produce("SamplePoint"))).success is True


@pytest.mark.parametrize("status, success", [(0, False), (-1, True), (7, True)])
def test_cast_statuses(status, success):
    standin.script_result(ASM, SAMPLE_HOST, "btp_CastTo", status)
    result = w.Sample._cast_to(w.Sample("s"))
    assert result.success is success


def test_cast_error_propagates():
    standin.script_raise(ASM, SAMPLE_HOST, "btp_CastTo", "System.Exception", "cast failed")
    with pytest.raises(RuntimeError, match="cast failed"):
        w.Sample._cast_to(w.Sample("s"))


# ---- binding checks when a result is wrapped ------------------------------------

UNBOUND = """
import gc, standin
standin.hide("Tovrin.Testing.Wrappers", "{host}", "{member}")
import wrapper_probe as w
before = standin.live_handles()
for make in (lambda: w.build("abs", *w.produce("SampleDerived")), lambda: w.SampleDerived._type_of()):
    try:
        make()
    except TypeError as error:
        cause = error.__cause__
        print("ERROR", error, "|", cause, "|", error.__context__ is cause)
print("TRY", w.build("try_tpo", *w.produce("SampleDerived")))
gc.collect()
print("LEAKED", standin.live_handles() - before)
"""


def binding_message(host, member):
    return ("While initializing the host for the '%s (Assembly=Tovrin.Testing.Wrappers)' type, an error "
            "occurred - Method '%s' not found (error=-2146233069)" % (host, member))


def test_wrapping_a_type_whose_host_did_not_bind(isolated):
    host = "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_SampleDerived_9B04D6F1"
    out = isolated(UNBOUND.format(host=host, member="btp_CastAs"))
    assert out.returncode == 0, out.stderr
    message = binding_message(host, "btp_CastAs")
    assert out.stdout.splitlines() == [
        "ERROR %s | None | True" % message,
        "ERROR %s | None | True" % message,
        "TRY (-1, TypeError(%r))" % message,
        "LEAKED 0",
    ]


def test_wrapping_a_type_whose_base_did_not_bind(isolated):
    out = isolated(UNBOUND.format(host=SAMPLE_HOST, member="getsa_Count"))
    assert out.returncode == 0, out.stderr
    message = binding_message(SAMPLE_HOST, "getsa_Count")
    chained = "ERROR one or more refereced type is not initialized | %s | True" % message
    assert out.stdout.splitlines() == [chained, chained,
                                       "TRY (-1, TypeError('one or more refereced type is not initialized'))",
                                       "LEAKED 0"]
