"""Every member of every generated class, against the stand-in's generic
behaviour: properties read back what was set and refuse what they cannot be
given, every overload of every method and constructor reaches its own
delegate with its arguments converted in native order, and a value of a wrong
kind fails in its converter before any managed call.

The cases come from the API model of each module, so a member added to the
model is tested here without a line of its own. What this proves is the
templates; that the model matches the managed API is checked when the model
is written."""

import datetime
import io
import os
import sys
import uuid

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

from tovrin_codegen import emit_native, kinds  # noqa: E402
from tovrin_codegen.model import load  # noqa: E402

import interop_probe  # noqa: E402
import registered_types  # noqa: E402
import standin  # noqa: E402
import tovrin.canvix as canvix  # noqa: E402
import tovrin.mirrox as mirrox  # noqa: E402
import tovrin.scrivel as scrivel  # noqa: E402



@pytest.fixture(autouse=True)
def no_leaked_handle():
    """The member leaves as many managed objects alive as it found. These
    cases make no reference cycles, so reference counting frees what they
    made; the full collection of the shared leak check would cost more than
    the thousands of cases themselves."""
    before = standin.live_handles()
    yield
    standin.log(False)
    assert standin.live_handles() == before

PACKAGES = {"mirrox": mirrox, "canvix": canvix, "scrivel": scrivel}
MODELS = {word: load(os.path.join(ROOT, "api", word)) for word in PACKAGES}

# Members whose managed side is written by hand: they answer with values of
# their own instead of the generic property store, so only their reaching the
# managed side is checked here (their own tests cover what they answer).
HAND_WRITTEN = {"mirrox"}

EPOCH = datetime.datetime(1, 1, 1)
A_DATE = datetime.datetime(2020, 1, 2, 3, 4, 5)
A_SPAN = datetime.timedelta(seconds=1, microseconds=5)
A_UUID = uuid.UUID("12345678-1234-5678-1234-567812345678")
A_STREAM = io.BytesIO()


def ticks(value):
    delta = value - EPOCH if isinstance(value, datetime.datetime) else value
    return (delta.days * 86400 + delta.seconds) * 10 ** 7 + delta.microseconds * 10


def python_type(word, t):
    return registered_types.python_type(PACKAGES[word], t)


# Classes whose hand-written managed side needs an object of its own making.
FACTORIES = {("mirrox", "Type"): lambda: scrivel.Node._type_of()}


def instance_of(word, t):
    """A wrapper of a new managed object of the class (or one standing for the interface)."""
    if (word, t.name) in FACTORIES:
        return FACTORIES[(word, t.name)]()
    cls = python_type(word, t)
    cls._type_of()  # defines the managed type in the stand-in
    return interop_probe.wrap(cls, standin.new_object(t.managed_name))


class Kind:
    """How one value kind is exercised: a valid value, the token the call log
    shows for it, what reading it back gives, and a value its converter refuses."""

    def __init__(self, sample, token, readback, wrong):
        self.sample, self.token, self.readback, self.wrong = sample, token, readback, wrong


SCALARS = {
    "str": Kind("abc", '"abc"', "abc", 5),
    "bool": Kind(True, "true", True, 1),
    "float": Kind(2.5, "2.5", 2.5, "x"),
    "float32": Kind(2.5, "2.5", 2.5, "x"),
    "char": Kind("x", "120", "x", 5),
    "datetime": Kind(A_DATE, str(ticks(A_DATE)), A_DATE, "x"),
    "timedelta": Kind(A_SPAN, str(ticks(A_SPAN)), A_SPAN, "x"),
    "UUID": Kind(A_UUID, "ptr", A_UUID, "x"),
    "bytes": Kind(b"abc", "bytes[3]", b"abc", 5),
    "stream": Kind(A_STREAM, "obj", A_STREAM, 5),  # a Python file object is kept and handed back
    "object": Kind(None, None, None, object()),
    "Type": Kind(None, "null", None, 5),
}
for _name in ("int", "int8", "int16", "int64", "uint8", "uint16", "uint32", "uint64"):
    SCALARS[_name] = Kind(7, "7", 7, "x")

VALUE_STRUCTS = {"Color": lambda: canvix.Color(4, 1, 2, 3), "Point": lambda: canvix.Point(1, 2),
                 "PointF": lambda: canvix.PointF(1.5, 2.5), "Size": lambda: canvix.Size(1, 2),
                 "SizeF": lambda: canvix.SizeF(1.5, 2.5), "Rectangle": lambda: canvix.Rectangle(1, 2, 3, 4),
                 "RectangleF": lambda: canvix.RectangleF(1.5, 2.5, 3.5, 4.5)}


# What an array property set to an empty list reads back: an empty array
# where the managed side reads the list's items, else no array.
EMPTY_ARRAY = object()


def same_value(value, readback):
    if readback is EMPTY_ARRAY:
        return value is None or list(value) == []
    return value == readback


def kind_of(word, kind, scope=""):
    model = MODELS[word]
    element = kinds.nullable_element(kind)
    if element:
        inner = kind_of(word, element, scope)
        zero = {"true": "false", "2.5": "0"}.get(inner.token, "0")
        return Kind(None, "0, " + zero, None, inner.wrong)
    if kind in SCALARS and not model.find(kind, scope):
        return SCALARS[kind]
    if model.find_enum(kind, scope):
        return Kind(7, "7", 7, "x")
    if kind.endswith("[]"):
        return Kind([], "obj", EMPTY_ARRAY, 5)
    if kind in VALUE_STRUCTS and not model.find(kind, scope):
        value = VALUE_STRUCTS[kind]()
        return Kind(value, "ptr", value, "x")
    # A class or interface of the module: None passes a null handle.
    return Kind(None, "null", None, 5)


def param_kind(word, p, scope):
    if p.by_ref:
        # An empty list: no input value (a null object, or the value kind's
        # zero), the output lands in the list.
        if emit_native.value_by_ref(MODELS[word], p.kind):
            zero = {"bool": "false"}.get(p.kind, "0")
            return Kind([], zero + ", ptr", None, "x")
        return Kind([], "null, ptr", None, "x")
    return kind_of(word, p.kind, scope)


def members_of(word):
    cases = []
    for t in MODELS[word].types:
        label = "%s:%s" % (word, t.python_path if not t.submodule else "%s.%s" % (t.submodule, t.python_path))
        for p in t.properties:
            cases.append(pytest.param(word, t, p, id="%s.%s" % (label, p.py_name)))
        for m in t.methods:
            if m.mixed:
                continue
            for number, o in enumerate(m.overloads):
                if not o.inherited_from:
                    cases.append(pytest.param(word, t, (m, o), id="%s.%s[%d]" % (label, m.py_name, number)))
        for c in t.constructors:
            cases.append(pytest.param(word, t, c, id="%s.__init__[%d]" % (label, c.number)))
    return cases


PROPERTIES = [c for word in PACKAGES for c in members_of(word) if hasattr(c.values[2], "writable")]
OVERLOADS = [c for word in PACKAGES for c in members_of(word) if isinstance(c.values[2], tuple)]
CONSTRUCTORS = [c for word in PACKAGES for c in members_of(word) if hasattr(c.values[2], "number")
                and not isinstance(c.values[2], tuple)]


def logged(t, word, delegate):
    host = MODELS[word].wrapper_type_name(t)
    lines = [line for line in standin.log_lines() if "%s::%s(" % (host, delegate) in line]
    return [line[line.index("(") + 1:-1] for line in lines]


def fresh_log():
    standin.reset()
    standin.log()


# ---- properties -----------------------------------------------------------------------

@pytest.mark.parametrize("word, t, p", PROPERTIES)
def test_property(word, t, p):
    obj = instance_of(word, t)
    kind = kind_of(word, p.kind, t.submodule)
    if not p.writable:
        with pytest.raises(AttributeError):
            setattr(obj, p.py_name, kind.sample)
        fresh_log()
        try:
            getattr(obj, p.py_name)
        except RuntimeError:
            # A hand-written member may answer with a managed exception (a
            # member that does not apply to the object).
            if word not in HAND_WRITTEN:
                raise
        assert len(logged(t, word, p.getter)) == 1
        return
    fresh_log()
    setattr(obj, p.py_name, kind.sample)
    (args,) = logged(t, word, p.setter)
    if kind.token is not None:
        assert args.split(", ", 1)[1] == kind.token
    value = getattr(obj, p.py_name)
    if word not in HAND_WRITTEN:
        assert same_value(value, kind.readback)
        if isinstance(kind.readback, int) and not isinstance(kind.readback, bool):
            assert type(value) is int  # enumerations come back as plain int
    with pytest.raises(TypeError):
        delattr(obj, p.py_name)
    fresh_log()
    with pytest.raises(TypeError):
        setattr(obj, p.py_name, kind.wrong)
    assert logged(t, word, p.setter) == []


STATIC_PROPERTIES = [pytest.param(word, t, p, id="%s:%s.%s" % (word, t.python_path if not t.submodule else
                                                             "%s.%s" % (t.submodule, t.python_path), p.py_name))
                     for word in PACKAGES for t in MODELS[word].types for p in t.static_properties]


@pytest.mark.parametrize("word, t, p", STATIC_PROPERTIES)
def test_static_property(word, t, p):
    cls = python_type(word, t)
    kind = kind_of(word, p.kind, t.submodule)
    fresh_log()
    getattr(cls, p.py_name)
    assert len(logged(t, word, p.getter)) == 1
    setter = getattr(cls, "set_" + p.py_name, None)
    assert (setter is not None) == p.writable
    if not p.writable:
        return
    fresh_log()
    assert setter(kind.sample) is None
    (args,) = logged(t, word, p.setter)
    if kind.token is not None:
        assert args == kind.token
    if word not in HAND_WRITTEN and kind.readback is not None:
        assert same_value(getattr(cls, p.py_name), kind.readback)
    fresh_log()
    with pytest.raises(TypeError):
        setter(kind.wrong)
    assert logged(t, word, p.setter) == []


# ---- methods and constructors ------------------------------------------------------------

def call_args(word, t, params):
    return {p.name: param_kind(word, p, t.submodule) for p in params}


def tokens(params, kinds_by_name):
    return [kinds_by_name[p.name].token for p in params]


def check_args(line, expected, instance):
    """The arguments in native order; the out-parameters of the result follow them."""
    if any(token is None for token in expected):
        return
    args = line.split(", ")
    if instance:
        args = args[1:]
    wanted = ", ".join(expected).split(", ") if expected else []
    assert args[:len(wanted)] == wanted


def reached(word, t, m, o):
    """The delegate of the group the call reached: its own, or an earlier
    overload with the same keywords that took the values first."""
    for other in m.overloads:
        if other.inherited_from:
            continue
        if logged(t, word, other.delegate):
            return other
    return None


def invoke(callable_, kwargs):
    try:
        return callable_(**kwargs)
    except RuntimeError as error:
        # A hand-written managed side may refuse the sample values; the call
        # still reached it.
        assert "Proxy error" in str(error)


@pytest.mark.parametrize("word, t, member", OVERLOADS)
def test_method_overload(word, t, member):
    m, o = member
    owner = python_type(word, t) if o.static else instance_of(word, t)
    values = call_args(word, t, o.params)
    if o.size_of:
        # A size may not exceed its buffer (the bytes sample holds 3).
        values[o.size_of[0]] = Kind(3, "3", 3, "x")
    fresh_log()
    result = invoke(getattr(owner, m.py_name), {name: k.sample for name, k in values.items()})
    hit = reached(word, t, m, o)
    assert hit is not None, "no delegate of %s was called" % m.py_name
    if hit is not o:
        # Kept: an earlier overload with the same keywords takes these values first.
        assert [p.name for p in hit.params] == [p.name for p in o.params]
        assert m.overloads.index(hit) < m.overloads.index(o)
        return
    (line,) = logged(t, word, o.delegate)
    if not o.pinned:  # the path-data form orders its arguments its own way
        check_args(line, tokens(o.params, values), instance=not o.static)
    if o.result is None:
        assert result is None
    for p in o.params:
        if m.is_group:
            continue  # another overload may take the wrong value; the groups' own tests cover them
        fresh_log()
        wrong = {name: k.sample for name, k in values.items()}
        wrong[p.name] = values[p.name].wrong
        with pytest.raises(TypeError):
            getattr(owner, m.py_name)(**wrong)
        assert logged(t, word, o.delegate) == []


@pytest.mark.parametrize("word, t, ctor", CONSTRUCTORS)
def test_constructor(word, t, ctor):
    cls = python_type(word, t)
    values = call_args(word, t, ctor.params)
    delegate = "ctor_%03d_%s" % (ctor.number, t.name)
    fresh_log()
    obj = invoke(cls, {name: k.sample for name, k in values.items()})
    delegates = ["ctor_%03d_%s" % (c.number, t.name) for c in t.constructors]
    hit = next(d for d in delegates if logged(t, word, d))
    if hit != delegate:
        earlier = t.constructors[delegates.index(hit)]
        assert [p.name for p in earlier.params] == [p.name for p in ctor.params]
        assert earlier.number < ctor.number
        return
    (line,) = logged(t, word, delegate)
    check_args(line, tokens(ctor.params, values), instance=False)
    assert obj is None or type(obj) is cls  # None: the managed side refused the sample values
    if len(t.constructors) == 1:
        for p in ctor.params:
            fresh_log()
            wrong = {name: k.sample for name, k in values.items()}
            wrong[p.name] = values[p.name].wrong
            with pytest.raises(TypeError):
                cls(**wrong)
            assert logged(t, word, delegate) == []


def test_the_model_has_members_in_every_module():
    # The conformance cases are drawn from the model; an empty draw would pass silently.
    assert len(PROPERTIES) > 250 and len(OVERLOADS) > 350 and len(CONSTRUCTORS) > 20
