"""tovrin.kernova: the cast functions over the cast protocol of wrapper types.

The functions only drive the protocol methods of the types they are given, so
most behaviour is shown with small Python types that carry the castable mark
and protocol methods returning real cast results (made through slot 0 of
sweepa's capsule). Such types are no wrappers of managed objects: the paths
that reach the managed side are shown with the sample wrapper type of
`wrapper_probe` where it is built. The tests marked `clr` need no managed type
of the stand-in and run on the real runtime as well (test_mirrox.py casts the
reflection module's types there).
"""
import ctypes
import sys

import pytest

import tovrin.sweepa as sweepa
import tovrin.kernova as kernova


def _cast_result_constructor():
    get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
    get_pointer.restype = ctypes.c_void_p
    get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
    table = (ctypes.c_void_p * 2).from_address(get_pointer(sweepa._C_APIF, b"tovrin.sweepa._C_APIF"))
    return ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_int32, ctypes.py_object)(table[0])


_make_result = _cast_result_constructor()


def ok(item):
    return _make_result(1, item)


def failed():
    return _make_result(0, None)


class Recorder:
    """What the protocol methods of the fake types were called with."""

    def __init__(self):
        self.calls = []

    def __call__(self, *call):
        self.calls.append(call)


def fake_type(name, mark=None, calls=None, *, cast_to=None, cast_as=None, cast_from=None, type_of=None,
              reinterpret=None, is_assignable=None, as_uni=None, base=object):
    """A type with the castable mark `mark` and the protocol methods given as
    plain functions; every call is recorded as (method name, arguments...)."""
    calls = calls if calls is not None else Recorder()

    def recorded(method, fn):
        def call(*args):
            calls(method, *args)
            return fn(*args)
        return call

    namespace = {"_tovrin_clr_castable_obj": mark, "__slots__": ()}
    for method, fn in (("_cast_to", cast_to), ("_cast_as", cast_as), ("_type_of", type_of),
                       ("_reinterpret_obj", reinterpret), ("_is_assignable", is_assignable)):
        if fn is not None:
            namespace[method] = staticmethod(recorded(method, fn))
    if cast_from is not None:
        namespace["_cast_from"] = recorded("_cast_from", cast_from)
    if as_uni is not None:
        namespace["_as_uni_enum" if mark is Ellipsis else "_as_uni_obj"] = recorded("as_uni", as_uni)
    return type(name, (base,), namespace)


class Plain:
    """No castable mark: not a wrapper type."""


# ---- the module ------------------------------------------------------------------

DOCS = {
    "cast": ("(dst_type, obj)",
             "Casts or converts a wrapper-object to a type\n"
             "\n"
             "The function returns a new wrapper-object of 'dst_type' created for the\n"
             "underlying .Net object of the Python object 'obj'. If 'obj' cannot be\n"
             "cast to 'dst_type', an error occurs. Unlike the 'as_of' function, this\n"
             "function converts 'obj' to 'dst_type' with respect to internal methods\n"
             "possibly defined in 'dst_type' for explicit conversions between\n"
             "'dst_type' and the original'obj' type\n"
             "\n"),
    "as_of": ("(obj, dst_type)",
              "Reinterprets 'obj' as an object of 'dst_type'\n"
              "\n"
              "The function returns a new wrapper-object of 'dst_type' created for the\n"
              "underlying .Net object of the Python object 'obj'. If 'obj' cannot be\n"
              "cast to 'dst_type', an error occurs. Unlike the ':func:`cast`' function\n"
              ", this function converts 'obj' to 'dst_type' without regard to internal\n"
              "methods possibly defined in 'dst_type' for explicit conversions between\n"
              "'dst_type'and the original type of 'obj'\n"
              "\n"),
    "is_assignable": ("(obj, dst_type)",
                      "Returns True if 'obj' can be cast to 'dst_type' with the 'as_of'\n"
                      "function, otherwise False\n"
                      "\n"),
    "is_typeof_eq": ("(obj, origin_type)",
                     "Returns True if the original wrapper-type of the underlying .Net object\n"
                     "of the Python object 'obj' is 'origin_type' otherwise False\n"
                     "\n"),
    "type_of": ("(ptype)",
                "Returns a wrapper-object representing the underlying .Net type for\n"
                "a ptype\n"
                "\n"),
}


@pytest.mark.clr
def test_module_surface():
    public = [name for name in vars(kernova) if not name.startswith("__")]
    assert public == ["cast", "as_of", "is_assignable", "is_typeof_eq", "type_of",
                      "_ModuleVersionType", "VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"]
    assert kernova.__doc__ == ("This module contains the functions for wrapper-type-casting,\n"
                               "wrapper-type conversions and wrapper-type-testing")
    assert kernova._ModuleVersionType.__name__ == "_ModuleVersionType"
    assert repr(kernova.VERSION) == "<tovrin.kernova._ModuleVersionType: 22.12.0.0>"
    assert type(kernova.VERSION) is kernova._ModuleVersionType is not type(sweepa.VERSION)
    assert str(kernova._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"


@pytest.mark.clr
@pytest.mark.parametrize("name", sorted(DOCS))
def test_function_docs_and_signatures(name):
    signature, doc = DOCS[name]
    function = getattr(kernova, name)
    assert function.__text_signature__ == signature
    assert function.__doc__ == doc


@pytest.mark.clr
@pytest.mark.parametrize("name", ["cast", "as_of", "is_assignable", "is_typeof_eq"])
@pytest.mark.parametrize("args", [(int,), (int, 1, 2), ()])
def test_two_argument_functions_count_their_arguments(name, args):
    with pytest.raises(TypeError) as error:
        getattr(kernova, name)(*args)
    assert str(error.value) == "%s() takes exactly 2 positional arguments (%i given)" % (name, len(args))


@pytest.mark.clr
@pytest.mark.parametrize("call", [
    lambda: kernova.cast(dst_type=int, obj=1),
    lambda: kernova.as_of(1, dst_type=int),
    lambda: kernova.is_assignable(1, dst_type=int),
    lambda: kernova.is_typeof_eq(1, origin_type=int),
    lambda: kernova.type_of(ptype=int),
    lambda: kernova.type_of(int, int),
])
def test_keywords_and_wrong_arity_are_refused_by_the_interpreter(call):
    with pytest.raises(TypeError):
        call()


# ---- argument checks ----------------------------------------------------------

Marked = fake_type("Marked", cast_to=lambda obj: failed(), cast_as=lambda obj: failed(),
                   type_of=lambda: "the type", is_assignable=lambda obj: True)


@pytest.mark.clr
@pytest.mark.parametrize("call, error, text", [
    (lambda: kernova.cast("T", Marked()), TypeError, "Argument 'type' must be type object, not 'str'"),
    (lambda: kernova.as_of(Marked(), 5), TypeError, "Argument 'type' must be type object, not 'int'"),
    (lambda: kernova.is_typeof_eq(Marked(), 5), TypeError, "Argument type must be type object, not 'int'"),
    (lambda: kernova.is_assignable(None, "T"), TypeError, "Argument type must be type object, not 'str'"),
    (lambda: kernova.type_of(5), TypeError, "Argument type must be type object, not 'int'"),
    (lambda: kernova.cast(int, Marked()), ValueError, "Argument 'type' must be wrapper-type, not 'int' type"),
    (lambda: kernova.as_of(None, Plain), ValueError, "Argument 'type' must be wrapper-type, not 'Plain' type"),
    (lambda: kernova.type_of(int), ValueError, "Argument 'type' must be wrapper-type, not 'int' type"),
    (lambda: kernova.cast(Marked, 3), ValueError, "Argument must be a wrapper-type object, not 'int'"),
    (lambda: kernova.as_of(Plain(), Marked), ValueError, "Argument must be a wrapper-type object, not 'Plain'"),
    # Which argument is checked first differs: cast checks the type, as_of the object.
    (lambda: kernova.cast(5, 3), TypeError, "Argument 'type' must be type object, not 'int'"),
    (lambda: kernova.as_of(3, 5), ValueError, "Argument must be a wrapper-type object, not 'int'"),
], ids=lambda v: v if isinstance(v, str) else "")
def test_argument_checks(call, error, text):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == text
    assert type(raised.value) is error


@pytest.mark.clr
def test_inherited_and_metaclass_marks_make_wrapper_types():
    class Sub(Marked):
        pass

    class Meta(type):
        _tovrin_clr_castable_obj = None

    FromMeta = Meta("FromMeta", (), {"_type_of": staticmethod(lambda: "meta type")})
    assert kernova.type_of(Sub) == "the type"
    assert kernova.type_of(FromMeta) == "meta type"


# ---- cast ---------------------------------------------------------------------

@pytest.mark.clr
def test_cast_returns_the_item_of_a_successful_cast_to():
    item = object()
    calls = Recorder()
    Target = fake_type("Target", calls=calls, cast_to=lambda obj: ok(item))
    source = Marked()
    assert kernova.cast(Target, source) is item
    assert calls.calls == [("_cast_to", source)]


@pytest.mark.clr
def test_cast_takes_the_explicit_conversion_route_when_cast_to_fails():
    calls = Recorder()
    Target = fake_type("Target", calls=calls, cast_to=lambda obj: failed(), type_of=lambda: "Target's type",
                       reinterpret=lambda item: ("reinterpreted", item))
    Source = fake_type("Source", calls=calls, cast_from=lambda self, t: ok("converted"))
    source = Source()
    assert kernova.cast(Target, source) == ("reinterpreted", "converted")
    assert calls.calls == [("_cast_to", source), ("_type_of",), ("_cast_from", source, "Target's type"),
                           ("_reinterpret_obj", "converted")]


@pytest.mark.clr
def test_cast_of_none_does_not_try_the_explicit_conversion():
    calls = Recorder()
    Target = fake_type("Target", calls=calls, cast_to=lambda obj: failed(), type_of=lambda: "t")
    with pytest.raises(ValueError) as error:
        kernova.cast(Target, None)
    assert str(error.value) == "Unable to cast None to Target type"
    assert calls.calls == [("_cast_to", None)]


@pytest.mark.clr
def test_cast_fails_when_both_routes_fail():
    Target = fake_type("Target", cast_to=lambda obj: failed(), type_of=lambda: "t")
    Source = fake_type("Source", cast_from=lambda self, t: failed())
    with pytest.raises(ValueError) as error:
        kernova.cast(Target, Source())
    # A Python-made type holds no managed object: its Python name describes it.
    assert str(error.value) == "Unable to cast a Source object to Target type"


@pytest.mark.clr
@pytest.mark.parametrize("method, make_types", [
    ("_cast_to", lambda bad: (fake_type("T", cast_to=lambda obj: bad), Marked)),
    ("_cast_from", lambda bad: (fake_type("T", cast_to=lambda obj: failed(), type_of=lambda: "t"),
                                fake_type("S", cast_from=lambda self, t: bad))),
])
@pytest.mark.parametrize("bad", [5, None, (True, 1)])
def test_cast_methods_must_return_cast_results(method, make_types, bad):
    target, source_type = make_types(bad)
    with pytest.raises(TypeError) as error:
        kernova.cast(target, source_type())
    assert str(error.value) == ("The %s method is expected to return a 'cast' operation result , not '%s'"
                                % (method, type(bad).__name__))


class ProtocolError(Exception):
    pass


def _raise(*_):
    raise ProtocolError("from the protocol")


@pytest.mark.clr
@pytest.mark.parametrize("target, source", [
    (fake_type("T", cast_to=_raise), Marked),
    (fake_type("T", cast_to=lambda obj: failed(), type_of=_raise), fake_type("S", cast_from=lambda s, t: ok(1))),
    (fake_type("T", cast_to=lambda obj: failed(), type_of=lambda: "t"), fake_type("S", cast_from=_raise)),
    (fake_type("T", cast_to=lambda obj: failed(), type_of=lambda: "t", reinterpret=_raise),
     fake_type("S", cast_from=lambda s, t: ok(1))),
], ids=["_cast_to", "_type_of", "_cast_from", "_reinterpret_obj"])
def test_cast_passes_protocol_errors_on_unchanged(target, source):
    with pytest.raises(ProtocolError, match="from the protocol"):
        kernova.cast(target, source())


# ---- universal forms ----------------------------------------------------------

@pytest.mark.clr
@pytest.mark.parametrize("mark", [Ellipsis, True])
def test_enumeration_members_and_value_structures_cast_through_their_universal_form(mark):
    calls = Recorder()
    Target = fake_type("Target", calls=calls, cast_to=lambda obj: ok(obj), cast_as=lambda obj: ok(obj),
                       is_assignable=lambda obj: True, type_of=lambda: "t")
    Member = fake_type("Member", mark, calls=calls, as_uni=lambda self: "universal")
    member = Member()
    assert kernova.cast(Target, member) == "universal"
    assert kernova.as_of(member, Target) == "universal"
    assert kernova.is_assignable(member, Target) is True
    assert calls.calls == [("as_uni", member), ("_cast_to", "universal"),
                           ("as_uni", member), ("_cast_as", "universal"),
                           ("as_uni", member), ("_is_assignable", "universal")]


@pytest.mark.clr
def test_other_mark_values_pass_the_object_itself():
    Target = fake_type("Target", cast_to=lambda obj: ok(obj))
    obj = fake_type("Odd", 0)()
    assert kernova.cast(Target, obj) is obj


@pytest.mark.clr
@pytest.mark.parametrize("mark", [Ellipsis, True])
def test_a_failing_universal_form(mark):
    Target = fake_type("Target", cast_to=lambda obj: ok(obj), cast_as=lambda obj: ok(obj),
                       is_assignable=lambda obj: True, type_of=lambda: "t")
    member = fake_type("Member", mark, as_uni=_raise)()
    # cast and as_of report a non-wrapper object, dropping the error.
    for call in (lambda: kernova.cast(Target, member), lambda: kernova.as_of(member, Target)):
        with pytest.raises(ValueError) as error:
            call()
        assert str(error.value) == "Argument must be a wrapper-type object, not 'Member'"
        assert error.value.__cause__ is None and error.value.__context__ is None
    # The tests pass the error on, even before looking at the type argument.
    for call in (lambda: kernova.is_assignable(member, Target), lambda: kernova.is_typeof_eq(member, 5)):
        with pytest.raises(ProtocolError):
            call()


@pytest.mark.clr
def test_a_missing_universal_form_method():
    member = fake_type("Member", Ellipsis)()
    with pytest.raises(ValueError, match="not 'Member'"):
        kernova.cast(Marked, member)
    with pytest.raises(AttributeError):
        kernova.is_assignable(member, Marked)


# ---- as_of --------------------------------------------------------------------

@pytest.mark.clr
def test_as_of():
    item = object()
    Target = fake_type("Target", cast_as=lambda obj: ok(item) if obj is not None else failed())
    assert kernova.as_of(Marked(), Target) is item
    with pytest.raises(ValueError) as error:
        kernova.as_of(None, Target)
    assert str(error.value) == "Unable to cast None to Target type"
    Refusing = fake_type("Refusing", cast_as=lambda obj: failed())
    with pytest.raises(ValueError) as error:
        kernova.as_of(Marked(), Refusing)
    assert str(error.value) == "Unable to cast a Marked object to Refusing type"


@pytest.mark.clr
def test_as_of_checks_the_result_and_passes_errors_on():
    with pytest.raises(TypeError) as error:
        kernova.as_of(Marked(), fake_type("T", cast_as=lambda obj: 1.5))
    assert str(error.value) == "The _cast_as method is expected to return a 'cast' operation result , not 'float'"
    with pytest.raises(ProtocolError):
        kernova.as_of(Marked(), fake_type("T", cast_as=_raise))


@pytest.mark.clr
def test_results_and_items_are_not_leaked():
    item = object()
    forget = lambda *call: None  # noqa: E731  (a recorder would keep references)
    Target = fake_type("Target", calls=forget, cast_to=lambda obj: ok(item), cast_as=lambda obj: ok(item))
    Converting = fake_type("Converting", calls=forget, cast_to=lambda obj: failed(), type_of=lambda: "t",
                           reinterpret=lambda converted: converted)
    Source = fake_type("Source", calls=forget, cast_from=lambda self, t: ok(item))
    source = Source()
    before = sys.getrefcount(item), sys.getrefcount(source)
    for _ in range(100):
        kernova.cast(Target, source)
        kernova.as_of(source, Target)
        kernova.cast(Converting, source)
        with pytest.raises(ValueError):
            kernova.cast(Target, 3)
    assert (sys.getrefcount(item), sys.getrefcount(source)) == before


# ---- is_typeof_eq and is_assignable -----------------------------------------------

class IntSub(int):
    pass


@pytest.mark.clr
@pytest.mark.parametrize("obj, type_arg, same_type, assignable", [
    (3, int, True, True),
    (True, int, False, True),          # identity of types, not subclassing
    (IntSub(1), int, False, True),
    (None, type(None), True, True),
    (None, int, False, False),
    ("x", Marked, False, False),       # plain object, wrapper type: plain tests
    (Marked(), Plain, False, False),   # wrapper object, plain type: plain tests on the object itself
])
def test_plain_python_tests(obj, type_arg, same_type, assignable):
    assert kernova.is_typeof_eq(obj, type_arg) is same_type
    assert kernova.is_assignable(obj, type_arg) is assignable


@pytest.mark.clr
def test_plain_isinstance_errors_pass_on():
    class Meta(type):
        def __instancecheck__(cls, instance):
            raise ProtocolError("instancecheck")

    with pytest.raises(ProtocolError):
        kernova.is_assignable(3, Meta("Checked", (), {}))


@pytest.mark.clr
def test_is_assignable_asks_the_wrapper_type():
    calls = Recorder()
    Target = fake_type("Target", calls=calls, is_assignable=lambda obj: obj is None)
    obj = Marked()
    assert kernova.is_assignable(obj, Target) is False
    assert kernova.is_assignable(None, Target) is True
    assert calls.calls == [("_is_assignable", obj), ("_is_assignable", None)]


@pytest.mark.clr
@pytest.mark.parametrize("answer", [1, 0, None, "yes"])
def test_is_assignable_wants_exactly_a_bool(answer):
    Target = fake_type("Target", is_assignable=lambda obj: answer)
    with pytest.raises(TypeError) as error:
        kernova.is_assignable(Marked(), Target)
    assert str(error.value) == "The _is_assignable method is expected to return a bool, not '%s'" % (
        type(answer).__name__)


@pytest.mark.clr
def test_is_assignable_passes_protocol_errors_on():
    with pytest.raises(ProtocolError):
        kernova.is_assignable(Marked(), fake_type("T", is_assignable=_raise))


@pytest.mark.clr
@pytest.mark.parametrize("type_object", ["a str", Marked(), None, 42])
def test_is_typeof_eq_wants_a_managed_type_object_from_type_of(type_object):
    Origin = fake_type("Origin", type_of=lambda: type_object)
    for obj in (Marked(), None):
        with pytest.raises(TypeError) as error:
            kernova.is_typeof_eq(obj, Origin)
        assert str(error.value) == ("The _type_of method is expected to return an object of the wrapper-type "
                                    "of .Net System.Type, not '%s'" % type(type_object).__name__)


@pytest.mark.clr
def test_is_typeof_eq_passes_type_of_errors_on():
    with pytest.raises(ProtocolError):
        kernova.is_typeof_eq(Marked(), fake_type("Origin", type_of=_raise))



def test_forged_wrappers_never_reach_the_managed_side(standin_control):
    """A Python class that copies the host mark holds no managed handle: it is
    described by its Python name and refused as a managed type object."""
    Forged = fake_type("Forged", cast_from=lambda self, t: failed())
    Forged._tovrin_clr_host = None
    Target = fake_type("Target", cast_to=lambda obj: failed(), type_of=lambda: Forged())
    standin_control.log(True)
    with pytest.raises(ValueError) as error:
        kernova.cast(Target, Forged())
    assert str(error.value) == "Unable to cast a Forged object to Target type"
    with pytest.raises(TypeError, match="not 'Forged'"):
        kernova.is_typeof_eq(Forged(), Target)
    assert not [line for line in standin_control.log_lines() if "ObjectHost" in line]


# ---- type_of ------------------------------------------------------------------

@pytest.mark.clr
def test_type_of_returns_what_the_type_gives():
    answer = object()
    assert kernova.type_of(fake_type("T", type_of=lambda: answer)) is answer
    with pytest.raises(ProtocolError):
        kernova.type_of(fake_type("T", type_of=_raise))
    with pytest.raises(AttributeError):
        kernova.type_of(fake_type("T"))


# ---- cast results -------------------------------------------------------------

@pytest.mark.clr
def test_only_sweepa_cast_results_count():
    class Imitation:
        success, item = True, "forged"

    with pytest.raises(TypeError, match="not 'Imitation'"):
        kernova.cast(fake_type("T", cast_to=lambda obj: Imitation()), Marked())


# ---- start-up -------------------------------------------------------------------

MEMBER_NOT_FOUND = -2146233069

IMPORT_REPORT = """
import sys, standin
{setup}
try:
    import tovrin.kernova
except ImportError as error:
    print("ERROR", error)
    cause = error.__cause__
    while cause is not None:
        print("CAUSE", type(cause).__name__, cause)
        cause = cause.__cause__
else:
    print("IMPORTED")
"""


def test_missing_object_host_member_fails_the_import(isolated):
    setup = "standin.hide('WrpInterop.Tovrin.Kernova', 'Tovrin.WrpGen.Interop.ObjectHost', 'GetTypeName')"
    result = isolated(IMPORT_REPORT.format(setup=setup))
    assert result.stdout.splitlines() == [
        "ERROR One or more errors occurred while loading the module 'tovrin.kernova' (-1007)",
        "CAUSE TypeError While initializing the host for the 'Tovrin.WrpGen.Interop.ObjectHost "
        "(Assembly=WrpInterop.Tovrin.Kernova)' type, an error occurred - Method 'GetTypeName' not found "
        "(error=%d)" % MEMBER_NOT_FOUND], result.stderr


FAKE_SWEEPA = """
import types, tovrin_probe
fake = types.ModuleType("tovrin.sweepa")
fake.VERSION = tovrin_probe.make_version({version}, "{version_text}")
fake._BACKWARD_COMPATIBILITY_THRESHOLD = tovrin_probe.make_version(22, 6, 0, 0, "22.6.0.0")
sys.modules["tovrin.sweepa"] = fake
import tovrin
tovrin.sweepa = fake
"""


@pytest.mark.clr
def test_too_old_sweepa_fails_the_import(isolated):
    setup = FAKE_SWEEPA.format(version="22, 11, 9, 9", version_text="22.11.9.9")
    result = isolated(IMPORT_REPORT.format(setup=setup))
    assert result.stdout.splitlines() == [
        "ERROR One or more errors occurred while loading the module 'tovrin.kernova' (-1008)",
        "CAUSE ImportError Unable to import module dependencies. Cannot import the tovrin.sweepa module. The "
        "tovrin.sweepa module found has a version ('22.11.9.9') that is lower than the referenced version of "
        "that module ('22.12.0.0')."], result.stderr


def test_sweepa_without_its_capsule_fails_the_import(isolated):
    setup = FAKE_SWEEPA.format(version="22, 12, 0, 0", version_text="22.12.0.0")
    result = isolated(IMPORT_REPORT.format(setup=setup) + "print('STARTED', standin.initialize_count())")
    lines = result.stdout.splitlines()
    assert lines[:2] == [
        "ERROR One or more errors occurred while loading the module 'tovrin.kernova' (-1008)",
        "CAUSE ImportError can't import capsule 'tovrin.sweepa._C_APIF'"], result.stderr
    assert lines[2].startswith("CAUSE AttributeError")
    # The runtime is not started before sweepa's capsule is in hand.
    assert lines[-1] == "STARTED 0"


def test_kernova_imports_sweepa_itself(isolated):
    result = isolated("import tovrin.kernova, sys, standin\n"
                      "print('tovrin.sweepa' in sys.modules, standin.initialize_count())")
    assert result.stdout.splitlines() == ["True 1"], result.stderr


def test_second_module_reuses_the_runtime_with_its_own_assembly(isolated, tmp_path):
    log_file = tmp_path / "calls.log"
    result = isolated("import tovrin.sweepa\nimport tovrin.kernova",
                      COREHOST_TRACE="1", TOVRIN_STANDIN_LOG_FILE=str(log_file))
    assert result.returncode == 0, result.stderr
    out = result.stdout
    assert out.count("Using existed module...\r\n") == 1
    assert out.count("Creating default AppDomain...\r\n") == 1
    lines = log_file.read_text().splitlines()
    assert sum(line.startswith("coreclr_initialize") for line in lines) == 1
    assert sum(line == "coreclr_shutdown" for line in lines) == 1
    assert lines[-1] == "coreclr_shutdown"

    def binds(assembly):
        return [line.split()[2] for line in lines if line.startswith("bind " + assembly + " ")]

    exchange = "Tovrin.WrpGen.Interop.ExchangeHost::"
    objects = "Tovrin.WrpGen.Interop.ObjectHost::"
    kernova_binds = binds("WrpInterop.Tovrin.Kernova")
    assert kernova_binds[0] == exchange + "GetTypeName"
    assert objects + "IsTypeOf" in kernova_binds and objects + "GetTypeName" in kernova_binds
    assert not any(objects in bound for bound in binds("Tovrin.Sweepa"))
    # Kernova hands over the basic callbacks only, in their order, then starts
    # the services; the wrapper tables and the bytes builder are not its own.
    handed = [line.split("::")[1] for line in lines
              if line.startswith("WrpInterop.Tovrin.Kernova " + exchange)]
    assert handed == ["SetExceptionCallback(fn)", "SetCatchAndClearErrorCallback(fn)",
                      "SetU16StrBuilderCallback(fn)", "SetPyStrBuilderCallback(fn)",
                      "SetPyUnraisableStrBuilderCallback(fn)", "SetPyObjApiCallbacks(fn)", "InitServices()"]


# ---- over a wrapper type of another module ----------------------------------------
# wrapper_probe.Sample and its kin are shaped as generated class wrappers over
# the test assembly "Tovrin.Testing.Wrappers"; kernova's own managed checks go
# to its object host in "WrpInterop.Tovrin.Kernova".

KERNOVA_OBJECTS = ("WrpInterop.Tovrin.Kernova", "Tovrin.WrpGen.Interop.ObjectHost")


@pytest.fixture
def wp():
    import wrapper_probe
    return wrapper_probe


@pytest.fixture
def derived(wp):
    """A SampleDerived object wrapped as its declared type Sample."""
    obj = wp.Sample.create("SampleDerived")
    assert type(obj) is wp.Sample
    return obj


def test_cast_and_as_of_over_managed_types(wp, derived):
    as_derived = kernova.cast(wp.SampleDerived, derived)
    assert type(as_derived) is wp.SampleDerived and as_derived == derived
    assert type(kernova.as_of(derived, wp.SampleDerived)) is wp.SampleDerived
    assert type(kernova.cast(wp.Sample, as_derived)) is wp.Sample
    assert kernova.cast(wp.Sample, None) is None
    # A managed "as" of an object of another type gives null.
    assert kernova.as_of(wp.Sample("plain"), wp.SampleDerived) is None


def test_failed_cast_names_the_managed_type(wp, standin_control):
    sample = wp.Sample("plain")
    with pytest.raises(ValueError) as error:
        kernova.cast(wp.SampleDerived, sample)
    assert str(error.value) == ("Unable to cast a 'Tovrin.Testing.Wrappers.Sample' .Net object to "
                                "wrapper_probe.SampleDerived type")
    # A failing name lookup falls back to the Python name and is not reported.
    standin_control.script_raise(*KERNOVA_OBJECTS, "GetTypeName", "System.Exception", "no name")
    with pytest.raises(ValueError) as error:
        kernova.cast(wp.SampleDerived, sample)
    assert str(error.value) == "Unable to cast a wrapper_probe.Sample object to wrapper_probe.SampleDerived type"
    assert error.value.__context__ is None


def test_is_typeof_eq_compares_the_exact_managed_type(wp, derived, standin_control):
    standin_control.log(True)
    assert kernova.is_typeof_eq(wp.Sample("plain"), wp.Sample) is True
    assert kernova.is_typeof_eq(derived, wp.Sample) is False
    assert kernova.is_typeof_eq(derived, wp.SampleDerived) is True
    assert kernova.is_typeof_eq(None, wp.Sample) is False
    calls = [line for line in standin_control.log_lines() if "::IsTypeOf(" in line]
    assert len(calls) == 4 and all(line.startswith(" ".join(KERNOVA_OBJECTS) + "::") for line in calls)


def test_is_typeof_eq_statuses_of_the_object_host(wp, standin_control):
    sample = wp.Sample("plain")
    standin_control.script_result(*KERNOVA_OBJECTS, "IsTypeOf", 1)
    assert kernova.is_typeof_eq(sample, wp.SampleDerived) is True
    standin_control.script_result(*KERNOVA_OBJECTS, "IsTypeOf", -5)
    with pytest.raises(SystemError, match="IsTypeOf"):
        kernova.is_typeof_eq(sample, wp.Sample)
    standin_control.reset()
    standin_control.script_raise(*KERNOVA_OBJECTS, "IsTypeOf", "System.InvalidOperationException", "broken")
    with pytest.raises(RuntimeError, match="broken"):
        kernova.is_typeof_eq(sample, wp.Sample)


def test_is_typeof_eq_refuses_a_type_object_that_is_no_managed_type(wp):
    # A class wrapper, but not of a System.Type: the object host answers -2.
    Origin = fake_type("Origin", type_of=lambda: wp.Sample("not a type"))
    with pytest.raises(TypeError) as error:
        kernova.is_typeof_eq(wp.Sample("plain"), Origin)
    assert str(error.value) == ("The _type_of method is expected to return an object of the wrapper-type of "
                                ".Net System.Type, not 'wrapper_probe.Sample'")
    # The object must hold a handle too; a Python object cannot.
    with pytest.raises(ValueError) as error:
        kernova.is_typeof_eq(Marked(), wp.Sample)
    assert str(error.value) == "Argument type must be a wrapper-type object, not 'Marked'"


def test_is_assignable_and_type_of_over_managed_types(wp, derived):
    assert kernova.is_assignable(derived, wp.Sample) is True
    assert kernova.is_assignable(derived, wp.SampleDerived) is True
    assert kernova.is_assignable(wp.Sample("plain"), wp.SampleDerived) is False
    assert kernova.is_assignable(None, wp.Sample) is False
    managed_type = kernova.type_of(wp.SampleDerived)
    assert type(managed_type) is wp.Type and str(managed_type) == "Tovrin.Testing.Wrappers.SampleDerived"


def test_no_managed_objects_are_leaked(wp, standin_control):
    import gc
    gc.collect()
    before = standin_control.live_handles()
    for _ in range(20):
        derived = wp.Sample.create("SampleDerived")
        kernova.cast(wp.SampleDerived, derived)
        kernova.as_of(derived, wp.SampleDerived)
        kernova.is_typeof_eq(derived, wp.Sample)
        kernova.is_assignable(derived, wp.SampleDerived)
        kernova.type_of(wp.Sample)
        with pytest.raises(ValueError):
            kernova.cast(wp.SampleDerived, wp.Sample("plain"))
        del derived
    gc.collect()
    assert standin_control.live_handles() == before
