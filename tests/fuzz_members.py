#!/usr/bin/env python3
"""Fuzzes every generated member of the generated modules against the stand-in.

For every class of the API models of tovrin.mirrox, tovrin.canvix and
tovrin.scrivel it calls each constructor, each method overload (static,
instance, mixed, inherited groups), each property getter and setter, each
static property and its `set_<name>` setter, the item slots and the cast
members, with arguments of random kinds and counts: hostile Python objects,
wrappers of the wrong class, forged wrappers, values out of range, too many
and too few arguments, unknown keywords. Now and then a call gets arguments of
the kinds the model declares, so that it reaches the managed side, sometimes
with a managed exception or an odd result scripted for it.

Every call must return or raise an `Exception` with a non-empty text. A
`SystemError`, an empty text, a `BaseException` that is no `Exception`, a
crash of the process, a hang, and managed handles left alive once a class's
objects are released are findings.

    python3 tests/fuzz_members.py --seed 1 --rounds 2
    python3 tests/fuzz_members.py --calls 100000 --module scrivel --verbose

Run it in the environment of the tests (`source build/env.sh`). Each module's
pass runs in child processes; a child names the member it is about to call in
a log file, so a crash is reported with that member and its arguments, and
the pass goes on after it. `run()` is the same pass for other callers (the
test suite's short pass).
"""

import argparse
import array
import collections
import copy
import datetime
import decimal
import fractions
import gc
import io
import json
import math
import os
import pickle
import random
import signal
import subprocess
import sys
import tempfile
import threading
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PYTHON_TESTS = os.path.join(HERE, "python")
# The generator's model reader, the stand-in's control and the test helpers.
HELPER_PATHS = [os.path.join(ROOT, "codegen"), PYTHON_TESTS, os.path.join(PYTHON_TESTS, "streva_standin")]
for _path in reversed(HELPER_PATHS):
    if _path not in sys.path:
        sys.path.insert(0, _path)

from tovrin_codegen import kinds as model_kinds  # noqa: E402
from tovrin_codegen.model import load  # noqa: E402

# The modules built from an API model. tovrin.kernova and tovrin.sweepa are
# written by hand: they have no generated class.
WORDS = ("mirrox", "canvix", "scrivel")


def model_of(word):
    return load(os.path.join(ROOT, "api", word))


# ---- the plan: every member of every class, from the model alone ----------------------------

class Member:
    """One fuzzed member: `what` says how it is called, `data` what of the model it uses."""

    __slots__ = ("index", "label", "type_label", "what", "t", "data")

    def __init__(self, label, type_label, what, t, data=None):
        self.index = -1
        self.label, self.type_label, self.what, self.t, self.data = label, type_label, what, t, data


def type_label(word, t):
    return "%s:%s" % (word, "%s.%s" % (t.submodule, t.python_path) if t.submodule else t.python_path)


def inherited_params(model, t, m, o):
    """The parameter lists an inherited line of an overload group stands for."""
    base = model.find(o.inherited_from, t.submodule)
    lists = []
    for bm in base.methods if base else ():
        if bm.py_name == m.py_name and not bm.static:
            for bo in bm.overloads:
                if bo.inherited_from:
                    # Farther up the chain: tried after the base's own.
                    for inner in inherited_params(model, base, bm, bo):
                        lists.append(inner)
                else:
                    lists.append((bo.params, bo.size_of))
    return lists or [((), None)]


def plan_of(word, model):
    """The members of one module's classes, grouped by class, in model order."""
    members = []
    for t in model.types:
        tl = type_label(word, t)
        add = lambda name, what, data=None: members.append(Member("%s.%s" % (tl, name), tl, what, t, data))  # noqa
        has_instances = t.kind != "static"
        for c in t.constructors:
            add("__init__[%d]" % c.number, "ctor", c)
        add("__new__", "new")
        for m in t.methods:
            for number, o in enumerate(m.overloads):
                if o.inherited_from:
                    for k, (params, size_of) in enumerate(inherited_params(model, t, m, o)):
                        add("%s[%d<-%s.%d]" % (m.py_name, number, o.inherited_from, k), "method",
                            (m, o, params, size_of))
                else:
                    add("%s[%d]%s" % (m.py_name, number, "/static" if m.mixed and o.static else ""), "method",
                        (m, o, o.params, o.size_of))
        for p in t.properties:
            add(p.py_name, "property", p)
        for p in t.static_properties:
            add(p.py_name, "static_property", p)
        if t.item:
            add("[]", "item")
        for name in ("_type_of", "_cast_to", "_cast_as", "_is_assignable"):
            add(name, "cast", name)
        if t.kind not in ("static", "interface"):
            add("_reinterpret_obj", "cast", "_reinterpret_obj")
        add("_cast_from", "cast", "_cast_from")
        if has_instances:
            add("get_type", "cast", "get_type")
            add("<protocols>", "protocols")
            if t.collection:
                for name in ("contains", "count", "copy", "length"):
                    add(name, "collection", name)
    for i, member in enumerate(members):
        member.index = i
    return members


def class_spans(members):
    """[(start, stop)] of the members of each class."""
    spans, start = [], 0
    for i in range(1, len(members) + 1):
        if i == len(members) or members[i].type_label != members[start].type_label:
            spans.append((start, i))
            start = i
    return spans


def shards(members, count):
    """Splits a module's members into up to `count` runs of whole classes of about equal size."""
    spans = class_spans(members)
    target = max(1, len(members) // max(1, count))
    out, start = [], 0
    for s, e in spans:
        if e - start >= target and len(out) < count - 1:
            out.append((start, e))
            start = e
    if start < len(members):
        out.append((start, len(members)))
    return out


# ---- hostile and odd values --------------------------------------------------------------------

class FuzzFault(Exception):
    """What a hostile argument raises from its hooks: an Exception with a text."""


def _fault(what):
    raise FuzzFault("hostile argument: %s" % what)


class Hostile:
    """Base of the hostile objects: a safe repr, so that reports never call their hooks."""

    def __repr__(self):
        return "<%s>" % type(self).__name__


class FailingLen(Hostile):
    def __len__(self):
        _fault("__len__")

    def __iter__(self):
        return iter((1, 2))

    def __getitem__(self, i):
        return 1


class FailingGetItem(Hostile):
    def __len__(self):
        return 3

    def __getitem__(self, i):
        _fault("__getitem__")


class HugeLen(Hostile):
    def __len__(self):
        return sys.maxsize

    def __getitem__(self, i):
        if i > 5:
            raise IndexError("end")
        return 0


class FailingIndex(Hostile):
    def __index__(self):
        _fault("__index__")

    def __int__(self):
        _fault("__int__")

    def __float__(self):
        _fault("__float__")


class HugeIndex(Hostile):
    def __index__(self):
        return 2 ** 70


class WrongIndex(Hostile):
    def __index__(self):
        return "seven"


class FailingIter(Hostile):
    def __iter__(self):
        _fault("__iter__")


class FailingNext(Hostile):
    def __iter__(self):
        return self

    def __next__(self):
        _fault("__next__")


class FailingStr(Hostile):
    def __str__(self):
        _fault("__str__")

    def __bool__(self):
        _fault("__bool__")

    def __eq__(self, other):
        _fault("__eq__")

    def __hash__(self):
        _fault("__hash__")

    def __fspath__(self):
        _fault("__fspath__")

    def __bytes__(self):
        _fault("__bytes__")


class LyingList(list):
    """A list whose length says more than it holds."""

    def __len__(self):
        return 1000

    def __repr__(self):
        return "LyingList"


class EmptyLyingList(list):
    """A list whose length says it is empty."""

    def __len__(self):
        return 0

    def __repr__(self):
        return "EmptyLyingList"


class Shrinker(Hostile):
    """An item that empties the list holding it when it is converted."""

    def __init__(self, holder):
        self.holder = holder

    def _shrink(self):
        del self.holder[:]
        return 1

    def __index__(self):
        return self._shrink()

    def __float__(self):
        return float(self._shrink())

    def __len__(self):
        return self._shrink()

    def __eq__(self, other):
        self._shrink()
        return False

    __hash__ = object.__hash__


def shrinking_list(n=6):
    holder = []
    holder.extend(Shrinker(holder) for _ in range(n))
    return holder


class Reentrant(Hostile):
    """Hooks that call back into the modules (a collection, a member of a new
    wrapper, its repr) while an argument is being converted."""

    def __init__(self, fuzzer, seed):
        self.fuzzer, self.seed = fuzzer, seed

    def _reenter(self):
        fz = self.fuzzer
        rng = random.Random(self.seed)
        gc.collect()
        try:
            w = rng.choice(WORDS)
            obj = fz.wrapped(rng.choice(fz._concrete[w]), w)
            repr(obj)
            obj._cast_from(obj)
            del obj
        except Exception:  # noqa: BLE001 - what the nested calls raise is not this call's outcome
            pass
        return 1

    def __index__(self):
        return self._reenter()

    def __float__(self):
        return float(self._reenter())

    def __len__(self):
        return self._reenter()

    def __getitem__(self, i):
        if i >= 2:
            raise IndexError("end")
        return self._reenter()

    def __iter__(self):
        return iter([self._reenter()])

    def __str__(self):
        return "reentrant %d" % self._reenter()


class BadTz(datetime.tzinfo):
    def utcoffset(self, dt):
        _fault("utcoffset")

    def dst(self, dt):
        _fault("dst")

    def tzname(self, dt):
        _fault("tzname")


class NoneTz(datetime.tzinfo):
    def utcoffset(self, dt):
        return None

    def dst(self, dt):
        return None


class BadRawIO(io.RawIOBase):
    """A stream whose methods answer nonsense or fail."""

    def readable(self):
        return True

    def writable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, b):
        return 10 ** 9

    def write(self, b):
        return -5

    def seek(self, pos, whence=0):
        _fault("seek")

    def tell(self):
        return -1

    def __repr__(self):
        return "<BadRawIO>"


class FailingRawIO(io.RawIOBase):
    def readable(self):
        _fault("readable")

    def writable(self):
        _fault("writable")

    def seekable(self):
        _fault("seekable")

    def readinto(self, b):
        _fault("readinto")

    def write(self, b):
        _fault("write")

    def __repr__(self):
        return "<FailingRawIO>"


def failing_generator():
    yield 1
    _fault("generator")


class ForgedMeta(type):
    """A metaclass whose attribute look-ups fail or lie."""

    def __getattr__(cls, name):
        if name.startswith("_tovrin") or name.startswith("_additional") or name.startswith("_implicit"):
            _fault("metaclass attribute %s" % name)
        raise AttributeError(name)


def forged_wrapper(name, mark=None, type_of=None):
    """An instance of a plain Python class named and marked like a wrapper class."""
    namespace = {
        "_tovrin_clr_castable_obj": mark, "_tovrin_clr_host": mark, "handle": 0x1234,
        "_type_of": staticmethod(type_of or (lambda: 5)), "_as_uni_enum": lambda self: 7,
        "_as_uni_obj": lambda self: 7, "_cast_to": staticmethod(lambda x: x),
        "__repr__": lambda self: "<forged %s>" % name}
    return type(name, (), namespace)()


def lying_class(target):
    """An object whose __class__ claims the wrapper class `target`."""
    return type(target.__name__, (Hostile,), {"__class__": property(lambda self: target)})()


_FLOAT_EDGES = (0.0, -0.0, 1.5, -2.5, float("nan"), float("inf"), float("-inf"), 1e308, 5e-324, 3.5e38, 3.4e39)
_INT_EDGES = (0, 1, -1, 7, 255, 256, -129, 2 ** 15, 2 ** 31 - 1, 2 ** 31, -2 ** 31, -2 ** 31 - 1, 2 ** 32,
              2 ** 63 - 1, 2 ** 63, -2 ** 63, -2 ** 63 - 1, 2 ** 64, 10 ** 100, -10 ** 100)
_STRINGS = ("", "abc", "\ud800", "a\udfffb", "a\x00b", "\U0001F600", "h\u00e9llo", "\u4e2d\u6587", " ", "0", "-1",
            "1.5", "NaN", "Tovrin.Scrivel.Document", "System.Object")


def _memoryviews():
    yield "memoryview(bytes)", memoryview(b"abcdef")
    yield "memoryview strided", memoryview(b"abcdefgh")[::2]
    yield "memoryview 2-d", memoryview(bytearray(b"abcdef")).cast("B", (2, 3))
    yield "memoryview int32", memoryview(array.array("i", [1, 2, 3]))
    yield "memoryview float64", memoryview(array.array("d", [1.5, 2.5]))
    yield "memoryview empty", memoryview(b"")
    released = memoryview(b"abc")
    released.release()
    yield "memoryview released", released
    yield "memoryview read-only of bytearray", memoryview(bytearray(b"xyz")).toreadonly()


_PLUS_FIVE = datetime.timezone(datetime.timedelta(hours=5))


def _closed_stream():
    s = io.BytesIO(b"abc")
    s.close()
    return s


# Values with no regard to the member: (description, factory). A factory is
# called anew for every use, so generators and streams are fresh.
JUNK = [("None", lambda: None), ("True", lambda: True), ("False", lambda: False),
        ("object()", object), ("Ellipsis", lambda: Ellipsis), ("NotImplemented", lambda: NotImplemented),
        ("complex", lambda: 1 + 2j), ("Fraction", lambda: fractions.Fraction(1, 3)),
        ("Decimal 1.5", lambda: decimal.Decimal("1.5")), ("Decimal NaN", lambda: decimal.Decimal("NaN")),
        ("Decimal sNaN", lambda: decimal.Decimal("sNaN")), ("Decimal Infinity", lambda: decimal.Decimal("Infinity")),
        ("Decimal -Infinity", lambda: decimal.Decimal("-Infinity")),
        ("Decimal 1e1000", lambda: decimal.Decimal("1e1000")), ("Decimal -0", lambda: decimal.Decimal("-0")),
        ("long str", lambda: "x" * 100000), ("very long str", lambda: "\u00e9" * 1000003),
        ("str subclass", lambda: type("StrSub", (str,), {})("abc")),
        ("int subclass", lambda: type("IntSub", (int,), {})(5)),
        ("float subclass", lambda: type("FloatSub", (float,), {})(2.5)),
        ("bytes", lambda: b"abc"), ("bytes empty", lambda: b""), ("bytes long", lambda: b"\x00" * 70000),
        ("bytearray", lambda: bytearray(b"xyz")), ("array.array", lambda: array.array("h", [1, 2])),
        ("list empty", list), ("list ints", lambda: [1, 2, 3]), ("list mixed", lambda: ["a", None, 2.5, object()]),
        ("list nested", lambda: [[1, [2, [3]]], []]), ("list of None", lambda: [None] * 3),
        ("list long", lambda: list(range(5000))), ("list of lists of str", lambda: [["a"], ["b", "c"]]),
        ("tuple", lambda: (1, "a")), ("tuple empty", tuple), ("dict", lambda: {"a": 1}),
        ("dict int keys", lambda: {1: "a"}), ("set", lambda: {1, 2}), ("frozenset", lambda: frozenset("ab")),
        ("range", lambda: range(5)), ("range huge", lambda: range(10 ** 12)),
        ("generator", lambda: (i for i in range(3))), ("failing generator", failing_generator),
        ("list iterator", lambda: iter([1, 2])), ("slice", lambda: slice(1, 2)),
        ("FailingLen", FailingLen), ("FailingGetItem", FailingGetItem), ("HugeLen", HugeLen),
        ("FailingIndex", FailingIndex), ("HugeIndex", HugeIndex), ("WrongIndex", WrongIndex),
        ("FailingIter", FailingIter), ("FailingNext", FailingNext), ("FailingStr", FailingStr),
        ("LyingList", lambda: LyingList([1, 2])), ("EmptyLyingList", lambda: EmptyLyingList(["a", "b", "c"])),
        ("shrinking list", shrinking_list), ("list with FailingIndex", lambda: [1, FailingIndex(), 3]),
        ("uuid", lambda: uuid.UUID(int=0x12345678123456781234567812345678)),
        ("uuid nil", lambda: uuid.UUID(int=0)),
        ("datetime", lambda: datetime.datetime(2020, 1, 2, 3, 4, 5, 6)),
        ("datetime.min", lambda: datetime.datetime.min), ("datetime.max", lambda: datetime.datetime.max),
        ("datetime aware", lambda: datetime.datetime(2020, 1, 2, tzinfo=_PLUS_FIVE)),
        ("datetime bad tz", lambda: datetime.datetime(2020, 1, 2, tzinfo=BadTz())),
        ("datetime None tz", lambda: datetime.datetime(2020, 1, 2, tzinfo=NoneTz())),
        ("date", lambda: datetime.date(2020, 1, 2)), ("time", lambda: datetime.time(1, 2)),
        ("timedelta", lambda: datetime.timedelta(seconds=1.5)), ("timedelta.max", lambda: datetime.timedelta.max),
        ("timedelta.min", lambda: datetime.timedelta.min),
        ("timedelta -1us", lambda: datetime.timedelta(microseconds=-1)),
        ("BytesIO", lambda: io.BytesIO(b"abc")), ("StringIO", lambda: io.StringIO("abc")),
        ("closed BytesIO", _closed_stream), ("BadRawIO", BadRawIO), ("FailingRawIO", FailingRawIO),
        ("type int", lambda: int), ("type object", lambda: object), ("type type", lambda: type),
        ("function", lambda: (lambda *a: None)), ("builtin", lambda: len), ("module", lambda: math),
        ("forged plain class", lambda: type("Document", (), {"_tovrin_clr_castable_obj": None})),
        ("forged metaclass", lambda: ForgedMeta("Document", (), {})),
        ("forged metaclass instance", lambda: ForgedMeta("Document", (), {})()),
        ("forged structure", lambda: forged_wrapper("Color", mark=Ellipsis)),
        ("forged raising _type_of", lambda: forged_wrapper("Document", type_of=lambda: _fault("_type_of")))]
JUNK += [("int %d" % v, (lambda v=v: v)) for v in _INT_EDGES]
JUNK += [("float %r" % v, (lambda v=v: v)) for v in _FLOAT_EDGES]
JUNK += [("str %r" % s[:20], (lambda s=s: s)) for s in _STRINGS]
JUNK += [(d, (lambda d=d: dict(_memoryviews())[d])) for d, _ in _memoryviews()]

SCALAR_MANAGED = {"str": "System.String", "int": "System.Int32", "float": "System.Double",
                  "float32": "System.Single", "bool": "System.Boolean", "int64": "System.Int64",
                  "int16": "System.Int16", "uint8": "System.Byte", "datetime": "System.DateTime",
                  "UUID": "System.Guid", "Type": "System.Type", "bytes": "System.Byte[]", "object": "System.Object"}

INT_RANGES = {"int": (-2 ** 31, 2 ** 31 - 1), "int8": (-128, 127), "int16": (-2 ** 15, 2 ** 15 - 1),
              "int64": (-2 ** 63, 2 ** 63 - 1), "uint8": (0, 255), "uint16": (0, 2 ** 16 - 1),
              "uint32": (0, 2 ** 32 - 1), "uint64": (0, 2 ** 64 - 1)}

MANAGED_EXCEPTIONS = ("System.InvalidOperationException", "System.ArgumentException",
                      "System.ArgumentOutOfRangeException", "System.NullReferenceException",
                      "System.OutOfMemoryException", "System.IO.IOException", "System.Exception",
                      "System.NotSupportedException", "System.StackOverflowException")
MANAGED_MESSAGES = (None, "", "boom", "\u00e9\u4e2d\U0001F600", "x" * 5000, "%s%n%x")


def owner_of(package, path):
    """The (sub-)module at a dotted path below `package`."""
    for name in path.split(".") if path else ():
        package = getattr(package, name)
    return package


class Call:
    """One call made: what was called and with what, as the reports name it."""

    __slots__ = ("member", "op", "args")

    def __init__(self, member, op, args=""):
        self.member, self.op, self.args = member, op, args

    def text(self):
        return "%s %s(%s)" % (self.member, self.op, self.args)


# ---- the fuzzing child ---------------------------------------------------------------------------

class Fuzzer:
    """Runs the members of one module's plan in this process."""

    def __init__(self, word, seed, rate, log_path=None, verbose=False, script=0.05, typed=0.3):
        import interop_probe
        import standin
        import tovrin.canvix
        import tovrin.mirrox
        import tovrin.scrivel
        self.probe, self.standin = interop_probe, standin
        self.packages = {"mirrox": tovrin.mirrox, "canvix": tovrin.canvix, "scrivel": tovrin.scrivel}
        self.canvix = tovrin.canvix
        self.word, self.seed, self.rate, self.verbose = word, seed, rate, verbose
        self.script_rate, self.typed_rate = script, typed
        self.models = {w: model_of(w) for w in WORDS}
        self.model = self.models[word]
        self.package = self.packages[word]
        self.members = plan_of(word, self.model)
        self.calls = 0
        self.current = -1
        self.outcomes = collections.Counter()
        self.findings = {}
        self.log = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644) if log_path else None
        self.defined = set()
        self.pool = collections.deque(maxlen=6)  # results of earlier calls, used as arguments
        self._descendants = {}
        self._concrete = {w: [t for t in m.types if t.kind != "static"] for w, m in self.models.items()}
        standin.log(False)
        standin.reset()

    # -- the model's Python objects

    def cls(self, t, word=None):
        holder = owner_of(self.packages[word or self.word], t.submodule)
        if t.nested_in:
            holder = getattr(holder, t.nested_in)
        return getattr(holder, t.name)

    def enum_class(self, e, word=None):
        return getattr(owner_of(self.packages[word or self.word], e.submodule), e.name)

    def define(self, t, word):
        key = (word, t.managed_name)
        if key not in self.defined:
            self.cls(t, word)._type_of()  # defines the managed type in the stand-in
            self.defined.add(key)

    def wrapped(self, t, word=None, as_t=None, as_word=None):
        """A wrapper of a new managed object of type `t`, wrapped as the class of `as_t` (default `t`)."""
        word = word or self.word
        as_t, as_word = as_t or t, as_word or word
        if as_word == "mirrox" and as_t.name == "Type":
            return self.packages["scrivel"].Node._type_of()
        self.define(t, word)
        self.define(as_t, as_word)
        return self.probe.wrap(self.cls(as_t, as_word), self.standin.new_object(t.managed_name))

    def instance(self, t):
        if t.kind == "static":
            return None
        return self.wrapped(t)

    def collection_instance(self, t, rng):
        """An object of an item-holding class with a few items, where the stand-in can make one."""
        element = self.managed_element(t.item, t.submodule)
        if element:
            self.define(t, self.word)
            try:
                handle = self.standin.new_sequence(t.managed_name, element, rng.randint(0, 4))
            except ValueError:
                handle = None
            if handle:
                return self.probe.wrap(self.cls(t), handle)
        return self.instance(t)

    def managed_element(self, kind, scope):
        found = self.model.find(kind, scope)
        if found:
            self.define(found, self.word)
            return found.managed_name
        return dict(self.model.array_elements).get(kind) or SCALAR_MANAGED.get(kind)

    def descendants(self, t):
        """Concrete types usable where `t` is declared: itself, its subclasses, its implementers."""
        key = (self.word, t.name, t.submodule)
        if key not in self._descendants:
            found = []
            for other in self.model.types:
                if other.kind == "static":
                    continue
                chain, cur = set(), other
                while cur is not None and (cur.name, cur.submodule) not in chain:
                    chain.add((cur.name, cur.submodule))
                    if cur is t:
                        found.append(other)
                        break
                    if any(self.model.find(i, cur.submodule) is t for i in cur.interfaces if not i.startswith("_")):
                        found.append(other)
                        break
                    cur = self.model.find(cur.base, cur.submodule) if cur.base else None
            self._descendants[key] = found or [t]
        return self._descendants[key]

    # -- values

    def junk(self, rng, t=None):
        """A value of any kind, with its description."""
        roll = rng.random()
        if roll < 0.62:
            desc, make = rng.choice(JUNK)
            return desc, make()
        if roll < 0.64:
            return "reentrant hooks", Reentrant(self, rng.random())
        if roll < 0.72:
            return self.wrong_wrapper(rng)
        if roll < 0.78 and self.pool:
            return "an earlier result", rng.choice(self.pool)
        if roll < 0.84:
            return self.value_struct(rng)
        if roll < 0.88 and t is not None:
            return self.self_like(rng, t)
        if roll < 0.92:
            return self.enum_member(rng)
        if roll < 0.96:
            w = rng.choice(WORDS)
            other = rng.choice(self._concrete[w])
            return "%s type object" % other.name, self.cls(other, w)
        w = rng.choice(WORDS)
        other = rng.choice(self._concrete[w])
        return "Type of %s" % other.name, self.cls(other, w)._type_of()

    def wrong_wrapper(self, rng):
        """A wrapper of some class of any module; or one whose managed object is of another type."""
        w = rng.choice(WORDS)
        t = rng.choice(self._concrete[w])
        if rng.random() < 0.3:
            w2 = rng.choice(WORDS)
            t2 = rng.choice(self._concrete[w2])
            if not (w == "mirrox" and t.name == "Type") and not (w2 == "mirrox" and t2.name == "Type"):
                return ("%s wrapping a %s" % (t.name, t2.name),
                        self.wrapped(t2, w2, as_t=t, as_word=w))
        if rng.random() < 0.1:
            c = self.cls(t, w)
            return "%s with a null handle" % t.name, c.__new__(c)
        return "wrapper %s:%s" % (w, t.name), self.wrapped(t, w)

    def self_like(self, rng, t):
        """Objects that pass for the class itself: null handle, lying __class__, forged, a value of a subclass."""
        c = self.cls(t)
        roll = rng.random()
        if roll < 0.25 and t.kind != "static":
            return "%s with a null handle" % t.name, c.__new__(c)
        if roll < 0.5:
            return "object claiming class %s" % t.name, lying_class(c)
        if roll < 0.75:
            return "forged %s" % t.name, forged_wrapper(t.name, mark=rng.choice([None, Ellipsis, 5]))
        if t.kind == "static":
            return "class %s" % t.name, c
        sub = rng.choice(self.descendants(t))
        return "wrapper %s" % sub.name, self.wrapped(sub)

    def value_struct(self, rng):
        c = self.canvix
        makers = [("Color", lambda: c.Color(rng.randint(0, 255), 1, 2, 3)), ("Point", lambda: c.Point(1, -2)),
                  ("PointF", lambda: c.PointF(1.5, float("nan"))), ("Size", lambda: c.Size(3, 4)),
                  ("SizeF", lambda: c.SizeF(1.5, 2.5)), ("Rectangle", lambda: c.Rectangle(1, 2, 3, 4)),
                  ("RectangleF", lambda: c.RectangleF(1.5, 2.5, 3.5, 4.5)), ("Color.red", lambda: c.Color.red),
                  ("Color.empty", lambda: c.Color.empty), ("Point null", lambda: c.Point.__new__(c.Point))]
        desc, make = rng.choice(makers)
        return desc, make()

    def enum_member(self, rng):
        w = rng.choice(WORDS)
        enums = self.models[w].enums
        if not enums:
            return "int 3", 3
        e = rng.choice(enums)
        members = list(self.enum_class(e, w))
        member = rng.choice(members)
        return "%s.%s" % (e.name, member.name), member

    def typed(self, rng, kind, scope, depth=0):
        """A value of the declared kind, with its description."""
        element = model_kinds.nullable_element(kind)
        if element:
            if rng.random() < 0.3:
                return "None", None
            return self.typed(rng, element, scope, depth)
        if kind.endswith("[]"):
            return self.typed_array(rng, kind[:-2], scope, depth)
        if kind.endswith(">") and "<" in kind:
            inner = kind[kind.index("<") + 1:-1]
            items = [self.typed(rng, inner, scope, depth + 1) for _ in range(rng.randint(0, 3))]
            return "list of %s" % inner, [v for _, v in items]
        found = self.model.find(kind, scope)
        if found is not None and not (self.word == "mirrox" and found.name == "Type"):
            if rng.random() < 0.15:
                return "None", None
            sub = rng.choice(self.descendants(found))
            return "wrapper %s" % sub.name, self.wrapped(sub)
        e = self.model.find_enum(kind, scope)
        if e is not None:
            members = list(self.enum_class(e))
            if rng.random() < 0.7 and members:
                m = rng.choice(members)
                return "%s.%s" % (e.name, m.name), m
            v = rng.choice([0, 1, -1, 2 ** 31 - 1, -2 ** 31]) if e.underlying != "uint8" else rng.randint(0, 255)
            return "int %d" % v, v
        return self.typed_scalar(rng, kind)

    def by_ref(self, rng, kind, scope):
        """A list for a by-reference parameter: empty, holding a value, or one that fights back."""
        roll = rng.random()
        if roll < 0.3:
            return "ref []", []
        if roll < 0.7:
            d, v = self.typed(rng, kind, scope)
            return "ref [%s]" % d, [v]
        if roll < 0.75:
            holder = shrinking_list(1)
            return "ref [item that empties the list]", holder
        if roll < 0.8:
            return "ref [None, 1]", [None, 1]
        if roll < 0.85:
            d, v = self.typed(rng, kind, scope)
            return "ref LyingList", LyingList([v])
        if roll < 0.9:
            d, v = self.typed(rng, kind, scope)
            return "ref tuple", (v,)
        d, v = self.junk(rng)
        return "ref [%s]" % d, [v]

    def typed_scalar(self, rng, kind):
        if kind in INT_RANGES:
            lo, hi = INT_RANGES[kind]
            v = rng.choice([lo, hi, 0, 1, rng.randint(lo, hi)])
            return "int %d" % v, v
        if kind in ("float", "float32"):
            v = rng.choice([0.0, -0.0, 2.5, float("nan"), float("inf"), -1e30, rng.uniform(-1e6, 1e6)])
            return "float %r" % v, v
        if kind == "str":
            s = rng.choice(["", "abc", "h\u00e9llo", "\u4e2d\u6587", "a\x00b", "\U0001F600", "x" * rng.randint(0, 300)])
            return "str %r" % s[:20], s
        if kind == "char":
            s = rng.choice(["a", "\u00e9", "\u4e2d", "\x00", "\uffff"])
            return "char %r" % s, s
        if kind == "bool":
            v = rng.random() < 0.5
            return repr(v), v
        if kind == "datetime":
            v = rng.choice([datetime.datetime(2020, 1, 2, 3, 4, 5), datetime.datetime.min, datetime.datetime.max,
                            datetime.datetime(2020, 1, 2, tzinfo=datetime.timezone.utc)])
            return "datetime %s" % v, v
        if kind == "timedelta":
            v = rng.choice([datetime.timedelta(0), datetime.timedelta(days=-3, microseconds=7),
                            datetime.timedelta.max, datetime.timedelta.min])
            return "timedelta %s" % v, v
        if kind == "UUID":
            return "uuid", uuid.UUID(int=rng.getrandbits(128))
        if kind == "bytes":
            choices = [("bytes", lambda: bytes(rng.randint(0, 40))), ("bytearray", lambda: bytearray(b"abc")),
                       ("memoryview", lambda: memoryview(b"abcdef")), ("None", lambda: None)]
            desc, make = rng.choice(choices)
            return desc, make()
        if kind == "stream":
            desc, make = rng.choice([("BytesIO", lambda: io.BytesIO(b"data")), ("None", lambda: None),
                                     ("BadRawIO", BadRawIO), ("empty BytesIO", io.BytesIO)])
            return desc, make()
        if kind == "Type":
            w = rng.choice(WORDS)
            t = rng.choice(self._concrete[w])
            return "Type of %s" % t.name, self.cls(t, w)._type_of() if rng.random() < 0.8 else None
        if kind == "object":
            roll = rng.random()
            if roll < 0.4:
                return self.wrong_wrapper(rng)
            if roll < 0.6:
                return self.value_struct(rng)
            return rng.choice([("None", None), ("int 5", 5), ("str 'x'", "x"), ("float 2.5", 2.5), ("True", True),
                               ("datetime", datetime.datetime(2020, 1, 1)), ("list", [1, "a"]), ("bytes", b"ab")])
        if kind in ("Color", "Point", "PointF", "Size", "SizeF", "Rectangle", "RectangleF"):
            c = self.canvix
            v = {"Color": lambda: c.Color(rng.randint(0, 255), 1, 2, 3), "Point": lambda: c.Point(1, 2),
                 "PointF": lambda: c.PointF(1.5, 2.5), "Size": lambda: c.Size(1, 2), "SizeF": lambda: c.SizeF(1.5, 2.5),
                 "Rectangle": lambda: c.Rectangle(1, 2, 3, 4),
                 "RectangleF": lambda: c.RectangleF(1.5, 2.5, 3.5, 4.5)}[kind]()
            return kind, v
        # A kind this tool does not know: anything.
        return self.junk(rng)

    def typed_array(self, rng, element, scope, depth):
        roll = rng.random()
        if roll < 0.15:
            return "None", None
        if roll < 0.35 and depth == 0:
            managed = self.managed_element(element, scope)
            eid = model_kinds.element_id(self.model, element)
            generic = getattr(getattr(self.package, "_wrpgen", None), "_generic", None)
            array_type = getattr(generic, "_ArrayWrapper_%s" % eid, None) if eid else None
            if managed and array_type is not None:
                try:
                    handle = self.standin.new_sequence(managed + "[]", managed, rng.randint(0, 3))
                except ValueError:
                    handle = None
                if handle:
                    return "managed %s[]" % element, self.probe.wrap(array_type, handle)
        items = [v for _, v in (self.typed(rng, element, scope, depth + 1) for _ in range(rng.randint(0, 3)))]
        if items and rng.random() < 0.15:
            d, wrong = self.junk(rng)
            items[rng.randrange(len(items))] = wrong
            return "list of %s with a %s" % (element, d), items
        if rng.random() < 0.05:
            return "list of %s that empties itself" % element, shrinking_list(rng.randint(1, 4))
        if rng.random() < 0.2:
            return "tuple of %s" % element, tuple(items)
        return "list of %s" % element, items

    # -- calls

    def note(self, call):
        if self.log is not None:
            line = "CALL\t%d\t%s\n" % (self.current, call.text().replace("\n", " ")[:2000])
            os.write(self.log, line.encode("utf-8", "backslashreplace"))
        if self.verbose > 1:
            print(call.text()[:300], flush=True)

    def finding(self, kind, call, detail):
        key = (kind, call.member, detail[:60])
        if key in self.findings:
            self.findings[key]["count"] += 1
            return
        self.findings[key] = {"kind": kind, "member": call.member, "call": call.text()[:1000],
                              "detail": detail[:1000], "count": 1}
        if self.verbose:
            print("FINDING %s: %s: %s" % (kind, call.text()[:300], detail[:300]), flush=True)

    def invoke(self, call, fn, /, *args, **kwargs):
        """Makes one call and sorts its outcome; returns the result or None."""
        self.calls += 1
        self.note(call)
        try:
            result = fn(*args, **kwargs)
        except KeyboardInterrupt:
            raise
        except Exception as error:  # noqa: BLE001 - every outcome is counted
            name = type(error).__qualname__
            if type(error).__module__ not in ("builtins", "__main__"):
                name = "%s.%s" % (type(error).__module__, name)
            self.outcomes[name] += 1
            try:
                text = str(error)
            except Exception as inner:  # noqa: BLE001
                text = None
                self.finding("unprintable exception", call, "%s: str() raised %s" % (name, type(inner).__name__))
            if isinstance(error, SystemError):
                self.finding("SystemError", call, text or "")
            elif text is not None and not text.strip():
                self.finding("empty text", call, name)
            return None
        except BaseException as error:  # noqa: BLE001 - what must never come out of a member
            self.outcomes[type(error).__name__] += 1
            self.finding("BaseException", call, "%s: %s" % (type(error).__name__, error))
            return None
        self.outcomes["returned"] += 1
        return result

    def keep(self, rng, value, member=None):
        """Keeps a result now and then as an argument of later calls; pokes at a wrapper result."""
        if value is None or isinstance(value, (int, float, str, bool, bytes)):
            return
        if rng.random() < 0.1:
            self.pool.append(value)
        if member is not None and rng.random() < 0.3 and "_tovrin_clr_castable_obj" in dir(type(value)):
            self.poke(member, rng, value)

    def poke(self, member, rng, value):
        """What a caller does with a result: shows it, and reads it as a sequence where it is one."""
        what = "result %s" % type(value).__name__
        choice = rng.randrange(6)
        if choice == 0:
            self.invoke(Call(member.label, "repr", what), repr, value)
        elif choice == 1:
            self.invoke(Call(member.label, "len", what), len, value)
        elif choice == 2:
            def first_items():
                return [item for _, item in zip(range(8), value)]
            self.invoke(Call(member.label, "iterate", what), first_items)
        elif choice == 3:
            d, i = self.index_value(rng, None) if rng.random() < 0.7 else self.slice_value(rng, None)
            self.invoke(Call(member.label, "item", "%s, %s" % (what, d)), lambda: value[i])
        elif choice == 4:
            d, v = self.junk(rng)
            d2, i = self.index_value(rng, None)

            def assign():
                value[i] = v
            self.invoke(Call(member.label, "set item", "%s, %s, %s" % (what, d2, d)), assign)
        else:
            d, v = self.junk(rng)
            self.invoke(Call(member.label, "contains", "%s, %s" % (what, d)), lambda: v in value)

    def arguments(self, rng, params, scope, size_of, t, mode=None):
        """(args, kwargs, description) for a call of a member with these parameters."""
        mode = mode or rng.choices(["typed", "mutated", "junk", "arity"], [self.typed_rate, 0.35, 0.2, 0.15])[0]
        names = [p.name for p in params]
        values = []
        for p in params:
            if p.by_ref and rng.random() < 0.8:
                values.append(list(self.by_ref(rng, p.kind, scope)))
            else:
                values.append(list(self.typed(rng, p.kind, scope)))
        if size_of and mode == "typed":
            size, buffer = names.index(size_of[0]), names.index(size_of[1])
            data = values[buffer][1]
            limit = len(data) if isinstance(data, (bytes, bytearray, memoryview)) else 0
            v = rng.randint(0, limit) if rng.random() < 0.8 else rng.choice([limit + 1, -1, 2 ** 31 - 1])
            values[size] = ["int %d" % v, v]
        if mode == "mutated" and values:
            for i in rng.sample(range(len(values)), rng.randint(1, min(2, len(values)))):
                values[i] = list(self.junk(rng, t))
        elif mode == "junk":
            values = [list(self.junk(rng, t)) for _ in range(rng.randint(0, len(params) + 2))]
            names = names + ["extra%d" % i for i in range(len(values) - len(names))]
        elif mode == "arity":
            if rng.random() < 0.5 and values:
                drop = rng.randint(1, len(values))
                values, names = values[:-drop], names[:-drop]
            else:
                extra = rng.randint(1, 3)
                values += [list(self.junk(rng, t)) for _ in range(extra)]
                names += [rng.choice(["bogus", "", "\u00e9", "\ud800", "self", "a b", "x" * 300])
                          for _ in range(extra)]
        # Positional for a prefix, keywords for the rest.
        split = rng.randint(0, len(values)) if rng.random() < 0.6 else len(values)
        args = [v for _, v in values[:split]]
        kwargs = {}
        for name, (_, v) in zip(names[split:], values[split:]):
            kwargs[name] = v
        desc = ", ".join([d for d, _ in values[:split]] + ["%s=%s" % (n[:20], d) for n, (d, _) in
                                                          zip(names[split:], values[split:])])
        if rng.random() < 0.05 and args and names:
            kwargs[names[0]] = args[0]  # the same argument twice
            desc += ", %s=<the first again>" % names[0]
        if rng.random() < 0.03:
            name = rng.choice(["bogus", "\ud800", "", "x" * 300])
            kwargs[name] = 1
            desc += ", %r=1" % name[:20]
        return args, kwargs, desc

    def scripted(self, rng, t, delegate):
        """Scripts a managed exception or an odd integer result for the delegate of the next call."""
        if not delegate or rng.random() >= self.script_rate:
            return ""
        host = self.model.wrapper_type_name(t)
        if rng.random() < 0.6:
            exc, message = rng.choice(MANAGED_EXCEPTIONS + (None,)), rng.choice(MANAGED_MESSAGES)
            self.standin.script_raise(self.model.assembly, host, delegate, exc, message)
            return " [scripted %s(%r)]" % (exc, (message or "")[:20] if message is not None else None)
        if delegate.startswith("btp_"):
            # These answer a status of the exchange protocol, not a managed value.
            return ""
        value = rng.choice([2, 255, 256, -1, 2 ** 31, -2 ** 63, 2 ** 63 - 1, 0x7FFFFFFF])
        self.standin.script_result(self.model.assembly, host, delegate, value)
        return " [scripted result %d]" % value

    def unscript(self, note):
        if note:
            self.standin.reset()

    # -- members

    def run_member(self, member, rng, state):
        getattr(self, "do_" + member.what)(member, rng, state)

    def obj(self, rng, state, t):
        """The instance to call on: the class's usual one, now and then a fresh or a null-handle one."""
        if t.kind == "static":
            return "class", self.cls(t)
        roll = rng.random()
        if roll < 0.07:
            c = self.cls(t)
            return "null-handle self", c.__new__(c)
        if roll < 0.12 or state.get("instance") is None:
            state["instance"] = self.collection_instance(t, rng) if t.item else self.instance(t)
        return "self", state["instance"]

    def do_ctor(self, member, rng, state):
        t, c = member.t, member.data
        cls = self.cls(t)
        args, kwargs, desc = self.arguments(rng, c.params, t.submodule, None, t)
        note = self.scripted(rng, t, "ctor_%03d_%s" % (c.number, t.name))
        result = self.invoke(Call(member.label, "", desc + note), cls, *args, **kwargs)
        self.unscript(note)
        self.keep(rng, result, member)

    def do_new(self, member, rng, state):
        t = member.t
        cls = self.cls(t)
        roll = rng.random()
        if roll < 0.4:
            args = [self.junk(rng, t) for _ in range(rng.randint(0, 3))]
            self.invoke(Call(member.label, "", ", ".join(d for d, _ in args)), cls, *[v for _, v in args])
        elif roll < 0.6:
            d, other = self.junk(rng, t)
            self.invoke(Call(member.label, "__new__", d), cls.__new__, other)
        elif roll < 0.8 and t.kind != "static":
            _, inst = self.obj(rng, state, t)
            args = [self.junk(rng, t) for _ in range(rng.randint(0, 2))]
            self.invoke(Call(member.label, "self.__init__", ", ".join(d for d, _ in args)), inst.__init__,
                        *[v for _, v in args])
        else:
            w = rng.choice(WORDS)
            other = rng.choice(self.models[w].types)
            self.invoke(Call(member.label, "__new__", "class %s" % other.name), cls.__new__, self.cls(other, w))

    def do_method(self, member, rng, state):
        t = member.t
        m, o, params, size_of = member.data
        if o.static:
            owner_desc, owner = "class", self.cls(t)
        else:
            owner_desc, owner = self.obj(rng, state, t)
        args, kwargs, desc = self.arguments(rng, params, t.submodule, size_of, t)
        delegate = o.delegate if not o.inherited_from else None
        if not o.static and not m.mixed and rng.random() < 0.05:
            # Unbound, with some object as self.
            d, wrong = self.junk(rng, t) if rng.random() < 0.5 else self.self_like(rng, t)
            fn = getattr(self.cls(t), m.py_name)
            self.invoke(Call(member.label, "unbound", d + ", " + desc), fn, wrong, *args, **kwargs)
            return
        if m.mixed and rng.random() < 0.1:
            # The mixed member's descriptor with odd instances and owners.
            descr = self.cls(t).__dict__.get(m.py_name) or getattr(self.cls(t), m.py_name)
            d1, inst = self.junk(rng, t) if rng.random() < 0.7 else ("None", None)
            d2, owner_arg = self.junk(rng, t) if rng.random() < 0.5 else ("class", self.cls(t))
            self.invoke(Call(member.label, "descriptor __get__", "%s, %s" % (d1, d2)), type(descr).__get__,
                        descr, inst, owner_arg)
            return
        note = self.scripted(rng, t, delegate)
        fn = getattr(owner, m.py_name)
        result = self.invoke(Call(member.label, owner_desc, desc + note), fn, *args, **kwargs)
        self.unscript(note)
        self.keep(rng, result, member)

    def do_property(self, member, rng, state):
        t, p = member.t, member.data
        owner_desc, owner = self.obj(rng, state, t)
        roll = rng.random()
        if roll < 0.4:
            note = self.scripted(rng, t, p.getter)
            result = self.invoke(Call(member.label, "get", owner_desc + note), getattr, owner, p.py_name)
            self.unscript(note)
            self.keep(rng, result, member)
        elif roll < 0.9:
            d, v = self.typed(rng, p.kind, t.submodule) if rng.random() < 0.5 else self.junk(rng, t)
            note = self.scripted(rng, t, p.setter if p.writable else None)
            self.invoke(Call(member.label, "set", "%s, %s%s" % (owner_desc, d, note)), setattr, owner, p.py_name, v)
            self.unscript(note)
        elif roll < 0.95:
            self.invoke(Call(member.label, "delete", owner_desc), delattr, owner, p.py_name)
        else:
            descr = self.cls(t).__dict__.get(p.py_name)
            if descr is None:
                return
            d, wrong = self.junk(rng, t) if rng.random() < 0.5 else self.self_like(rng, t)
            if rng.random() < 0.5:
                self.invoke(Call(member.label, "descriptor __get__", d), type(descr).__get__, descr, wrong,
                            type(wrong))
            else:
                d2, v = self.junk(rng, t)
                self.invoke(Call(member.label, "descriptor __set__", "%s, %s" % (d, d2)), type(descr).__set__,
                            descr, wrong, v)

    def do_static_property(self, member, rng, state):
        t, p = member.t, member.data
        cls = self.cls(t)
        roll = rng.random()
        if roll < 0.35:
            note = self.scripted(rng, t, p.getter)
            result = self.invoke(Call(member.label, "get", "class" + note), getattr, cls, p.py_name)
            self.unscript(note)
            self.keep(rng, result, member)
        elif roll < 0.42 and t.kind != "static":
            _, inst = self.obj(rng, state, t)
            self.invoke(Call(member.label, "get", "instance"), getattr, inst, p.py_name)
        elif roll < 0.85:
            setter = getattr(cls, "set_" + p.py_name, None)
            if setter is None:
                self.invoke(Call(member.label, "set", "class attribute"), setattr, cls, p.py_name, 5)
                return
            params = (model_param(p.py_name, p.kind),)
            args, kwargs, desc = self.arguments(rng, params, t.submodule, None, t)
            note = self.scripted(rng, t, p.setter)
            self.invoke(Call(member.label, "set_" + p.py_name, desc + note), setter, *args, **kwargs)
            self.unscript(note)
        elif roll < 0.92:
            d, v = self.junk(rng, t)
            self.invoke(Call(member.label, "setattr", d), setattr, cls, p.py_name, v)
        else:
            descr = cls.__dict__.get(p.py_name) or getattr(cls, p.py_name)
            d1, inst = self.junk(rng, t) if rng.random() < 0.6 else ("None", None)
            d2, owner_arg = self.junk(rng, t) if rng.random() < 0.6 else ("class", cls)
            self.invoke(Call(member.label, "descriptor __get__", "%s, %s" % (d1, d2)), type(descr).__get__,
                        descr, inst, owner_arg)

    def index_value(self, rng, t):
        roll = rng.random()
        if roll < 0.5:
            v = rng.choice([0, 1, 2, 3, -1, -2, 2 ** 31 - 1, 2 ** 31, -2 ** 31 - 1, 2 ** 63 - 1, -2 ** 63, 2 ** 64,
                            10 ** 100, True])
            return "int %r" % v, v
        if roll < 0.6:
            return "FailingIndex", FailingIndex()
        if roll < 0.65:
            return "HugeIndex", HugeIndex()
        return self.junk(rng, t)

    def slice_value(self, rng, t):
        parts = []
        for _ in range(3):
            r = rng.random()
            if r < 0.3:
                parts.append(("None", None))
            elif r < 0.8:
                v = rng.choice([0, 1, 2, -1, -3, 2 ** 63, -2 ** 63 - 1, 10 ** 30, 3])
                parts.append(("%d" % v, v))
            else:
                parts.append(self.junk(rng, t))
        if type(parts[2][1]) is int and parts[2][1] == 0 and rng.random() < 0.5:
            parts[2] = ("None", None)
        return "slice(%s)" % ", ".join(d for d, _ in parts), slice(*(v for _, v in parts))

    def do_item(self, member, rng, state):
        t = member.t
        owner_desc, owner = self.obj(rng, state, t)
        roll = rng.random()
        d, i = self.slice_value(rng, t) if t.collection and rng.random() < 0.35 else self.index_value(rng, t)
        if roll < 0.5:
            note = self.scripted(rng, t, "btp_SqGetItem")
            result = self.invoke(Call(member.label, "get", "%s, %s%s" % (owner_desc, d, note)),
                                 lambda: owner[i])
            self.unscript(note)
            self.keep(rng, result, member)
        elif roll < 0.85:
            d2, v = self.typed(rng, t.item, t.submodule) if rng.random() < 0.5 else self.junk(rng, t)
            note = self.scripted(rng, t, "btp_SqSetItem" if t.item_set else None)

            def assign():
                owner[i] = v
            self.invoke(Call(member.label, "set", "%s, %s, %s%s" % (owner_desc, d, d2, note)), assign)
            self.unscript(note)
        elif roll < 0.9:
            def delete():
                del owner[i]
            self.invoke(Call(member.label, "delete", "%s, %s" % (owner_desc, d)), delete)
        elif roll < 0.95:
            self.invoke(Call(member.label, "len", owner_desc), len, owner)
        else:
            d2, v = self.junk(rng, t)
            self.invoke(Call(member.label, "contains", "%s, %s" % (owner_desc, d2)), lambda: v in owner)

    def cast_argument(self, rng, t):
        roll = rng.random()
        if roll < 0.1:
            # The reflection module's Object wrapping an object of some type: what reinterpretation starts from.
            if rng.random() < 0.5 or t.kind == "static":
                w = rng.choice(WORDS)
                other = rng.choice(self._concrete[w])
            else:
                w, other = self.word, rng.choice(self.descendants(t))
            if not (w == "mirrox" and other.name == "Type"):
                obj = self.models["mirrox"].find("Object")
                return "Object wrapping a %s" % other.name, self.wrapped(other, w, as_t=obj, as_word="mirrox")
        if roll < 0.25 and t.kind != "static":
            sub = rng.choice(self.descendants(t))
            return "wrapper %s" % sub.name, self.wrapped(sub)
        if roll < 0.45:
            return self.wrong_wrapper(rng)
        if roll < 0.6:
            return self.self_like(rng, t)
        return self.junk(rng, t)

    def do_cast(self, member, rng, state):
        t, name = member.t, member.data
        cls = self.cls(t)
        if name in ("_type_of", "get_type"):
            if name == "get_type":
                owner_desc, owner = self.obj(rng, state, t)
            else:
                owner_desc, owner = "class", cls
            args = [self.junk(rng, t) for _ in range(rng.choice([0, 0, 0, 1, 2]))]
            self.invoke(Call(member.label, owner_desc, ", ".join(d for d, _ in args)), getattr(owner, name),
                        *[v for _, v in args])
            return
        if name == "_cast_from":
            if t.kind == "static" or rng.random() < 0.2:
                d0, self_obj = self.cast_argument(rng, t)
                fn, owner_desc = (lambda *a, **k: cls._cast_from(self_obj, *a, **k)), "unbound self=" + d0
            else:
                owner_desc, inst = self.obj(rng, state, t)
                fn = inst._cast_from
        else:
            fn, owner_desc = getattr(cls, name), "class"
        count = 1 if rng.random() < 0.9 else rng.choice([0, 2, 3])
        args = [self.cast_argument(rng, t) for _ in range(count)]
        kwargs = {}
        if rng.random() < 0.03:
            kwargs["obj"] = 1
        note = self.scripted(rng, t, {"_cast_to": "btp_CastTo", "_cast_as": "btp_CastAs",
                                      "_is_assignable": "btp_IsAssignable",
                                      "_reinterpret_obj": "btp_ReInterpretObj"}.get(name)) if rng.random() < 0.3 else ""
        result = self.invoke(Call(member.label, owner_desc, ", ".join(d for d, _ in args) + note), fn,
                             *[v for _, v in args], **kwargs)
        self.unscript(note)
        self.keep(rng, result, member)

    def do_protocols(self, member, rng, state):
        t = member.t
        owner_desc, owner = self.obj(rng, state, t)
        choice = rng.randrange(9)
        call = Call(member.label, "", owner_desc)
        if choice == 0:
            call.op = "repr"
            self.invoke(call, repr, owner)
        elif choice == 1:
            call.op = "hash"
            self.invoke(call, hash, owner)
        elif choice == 2:
            d, other = self.cast_argument(rng, t)
            call.op, call.args = rng.choice(["==", "!=", "<"]), "%s, %s" % (owner_desc, d)
            op = {"==": lambda a, b: a == b, "!=": lambda a, b: a != b, "<": lambda a, b: a < b}[call.op]
            self.invoke(call, op, owner, other) if rng.random() < 0.5 else self.invoke(call, op, other, owner)
        elif choice == 3:
            call.op = "iterate"
            if rng.random() < 0.5:
                # Over an object that only the iterator keeps alive.
                call.args = "a new object held by its iterator alone"
                it = self.invoke(Call(member.label, "iter", call.args), iter,
                                 self.collection_instance(t, rng) if t.item else self.instance(t))
                if it is not None:
                    gc.collect()
                    self.invoke(call, lambda: [item for _, item in zip(range(20), it)])
                return

            def iterate():
                out = []
                for n, item in enumerate(owner):
                    out.append(item)
                    if n > 20:
                        break
                return out
            self.invoke(call, iterate)
        elif choice == 4:
            call.op = "__enter__/__exit__"
            args = [self.junk(rng, t) for _ in range(rng.choice([0, 3, 3, 4]))]
            call.args += ", " + ", ".join(d for d, _ in args)

            def enter_exit():
                owner.__enter__()
                return owner.__exit__(*[v for _, v in args])
            self.invoke(call, enter_exit)
        elif choice == 5:
            call.op = "copy"
            self.invoke(call, copy.copy, owner)
        elif choice == 6:
            call.op = "pickle"
            self.invoke(call, pickle.dumps, owner)
        elif choice == 7:
            call.op = "str"
            self.invoke(call, str, owner)
        else:
            d, name = rng.choice([("__dict__", "__dict__"), ("attribute 'x'", "x"), ("'\\ud800'", "\ud800"),
                                  ("__weakref__", "__weakref__")])
            call.op, call.args = "setattr", "%s, %s" % (owner_desc, d)
            self.invoke(call, setattr, owner, name, 1)

    def do_collection(self, member, rng, state):
        t, name = member.t, member.data
        owner_desc, owner = self.obj(rng, state, t)
        if name == "length":
            if rng.random() < 0.8:
                self.invoke(Call(member.label, "get", owner_desc), getattr, owner, "length")
            else:
                self.invoke(Call(member.label, "set", owner_desc), setattr, owner, "length", 3)
            return
        if name == "copy":
            args = [self.junk(rng, t) for _ in range(rng.choice([0, 0, 0, 1]))]
        else:
            args = [self.typed(rng, t.item, t.submodule) if rng.random() < 0.5 else self.junk(rng, t)
                    for _ in range(1 if rng.random() < 0.9 else rng.choice([0, 2]))]
        result = self.invoke(Call(member.label, owner_desc, ", ".join(d for d, _ in args)), getattr(owner, name),
                             *[v for _, v in args])
        self.keep(rng, result, member)

    # -- the pass

    def rounds_for(self, rng):
        whole = int(self.rate)
        return whole + (1 if rng.random() < self.rate - whole else 0)

    def run(self, start, stop, checkpoint=None):
        """Fuzzes the members [start, stop) of the plan; the leak check runs at the end of each class."""
        members = self.members[start:stop]
        gc.collect()
        gc.freeze()  # the model and the modules are not collected again and again
        state, current_type, before = {}, None, None
        last_checkpoint = time.monotonic()
        for member in members:
            if member.type_label != current_type:
                if current_type is not None:
                    self.end_class(current_type, state, before)
                    if checkpoint and time.monotonic() - last_checkpoint > 1.0:
                        checkpoint(self, member.index, False)
                        last_checkpoint = time.monotonic()
                current_type, state = member.type_label, {}
                gc.collect()
                before = self.standin.live_handles()
                if self.verbose:
                    print("class %s" % current_type, flush=True)
            self.current = member.index
            rng = random.Random("%d:%s" % (self.seed, member.label))
            for _ in range(self.rounds_for(rng)):
                try:
                    self.run_member(member, rng, state)
                except KeyboardInterrupt:
                    raise
                except Exception as error:  # noqa: BLE001 - a fault of this tool, or a member the build lacks
                    kind = "missing member" if isinstance(error, AttributeError) else "fuzzer error"
                    self.finding(kind, Call(member.label, "", ""), "%s: %s" % (type(error).__name__, error))
        if current_type is not None:
            self.end_class(current_type, state, before)
        if checkpoint:
            checkpoint(self, stop, True)

    def end_class(self, type_label_, state, before):
        state.clear()
        self.pool.clear()
        self.standin.reset()
        gc.collect()
        after = self.standin.live_handles()
        if after != before:
            self.finding("leaked handles", Call(type_label_, "<end of class>"),
                         "live handles %d before the class, %d after its objects were released" % (before, after))

    def result(self, done, next_index):
        return {"calls": self.calls, "outcomes": dict(self.outcomes), "findings": list(self.findings.values()),
                "done": done, "next": next_index}


def model_param(name, kind):
    """The one parameter of a static property's setter."""
    from tovrin_codegen.model import Param
    return Param(name="value", kind=kind)


def limit_memory(megabytes):
    """Caps the child's address space, so that a runaway allocation fails in the
    process (and is reported) instead of calling in the system's OOM killer. Not
    under the address sanitizer, which reserves terabytes of shadow memory."""
    if not megabytes or "asan" in os.environ.get("LD_PRELOAD", ""):
        return
    import resource
    limit = megabytes * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, limit))


def child_main(args):
    limit_memory(args.memory)
    unknown = set(args.exclude) - {desc for desc, _ in JUNK}
    if unknown:
        raise SystemExit("no odd argument is described as %s" % ", ".join(sorted(unknown)))
    JUNK[:] = [(desc, make) for desc, make in JUNK if desc not in args.exclude]
    import standin
    fuzzer = Fuzzer(args.module, args.seed, args.rate, log_path=args.log, verbose=args.verbose,
                    script=args.script, typed=args.typed)
    stop = len(fuzzer.members) if args.stop is None else args.stop

    def checkpoint(fz, next_index, done):
        tmp = args.result + ".tmp"
        with open(tmp, "w") as f:
            json.dump(fz.result(done, next_index), f)
        os.replace(tmp, args.result)

    fuzzer.run(args.start, stop, checkpoint)
    standin.reset()
    return 0


# ---- the parent: one child per shard, crashes reported and passed over ----------------------------

class Summary:
    def __init__(self):
        self.calls = 0
        self.members = 0
        self.outcomes = collections.Counter()
        self.findings = []
        self.seconds = 0.0
        self._lock = threading.Lock()

    def add(self, result):
        with self._lock:
            self.calls += result.get("calls", 0)
            self.outcomes.update(result.get("outcomes", {}))
            self.findings.extend(result.get("findings", []))

    def add_finding(self, finding):
        with self._lock:
            self.findings.append(finding)

    def line(self):
        exceptions = sorted(((n, c) for n, c in self.outcomes.items() if n != "returned"), key=lambda x: -x[1])
        return ("fuzz: %d calls over %d members in %.1f s; returned %d; exceptions: %s; findings: %d"
                % (self.calls, self.members, self.seconds, self.outcomes.get("returned", 0),
                   ", ".join("%s %d" % nc for nc in exceptions) or "none", len(self.findings)))


def child_environment(memory=0):
    env = dict(os.environ)
    paths = [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p]
    env["PYTHONPATH"] = os.pathsep.join(HELPER_PATHS[1:] + [p for p in paths if p not in HELPER_PATHS])
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    env.setdefault("PYTHONFAULTHANDLER", "1")
    if "asan" in env.get("LD_PRELOAD", "") and memory:
        # No address-space limit under the sanitizer: a runaway allocation is
        # stopped by the allocator instead (and reported as a crash).
        options = [o for o in env.get("ASAN_OPTIONS", "").split(":") if o]
        options.append("max_allocation_size_mb=%d" % memory)
        env["ASAN_OPTIONS"] = ":".join(options)
    return env


def last_call(log_path):
    """(member index, text) of the last call the child named before it ended."""
    try:
        with open(log_path, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell()
            f.seek(max(0, size - 65536))
            lines = f.read().decode("utf-8", "replace").splitlines()
    except OSError:
        return None, None
    for line in reversed(lines):
        if line.startswith("CALL\t"):
            _, index, text = line.split("\t", 2)
            return int(index), text
    return None, None


class Children:
    """The child processes running now, so that an interrupted pass ends them."""

    def __init__(self):
        self.lock = threading.Lock()
        self.running = set()
        self.stopped = False

    def start(self, command, **kwargs):
        with self.lock:
            if self.stopped:
                return None
            child = subprocess.Popen(command, **kwargs)
            self.running.add(child)
            return child

    def done(self, child):
        with self.lock:
            self.running.discard(child)

    def stop(self):
        with self.lock:
            self.stopped = True
            for child in self.running:
                child.kill()


_HEADLINES = ("runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "SUMMARY:", "terminate called",
              "what():", "Fatal Python error", "Traceback", "Error:")


def headline(stderr):
    """The lines of a child's last words that say what happened, then the end of them."""
    lines = [line.strip() for line in stderr.splitlines() if line.strip()]
    heads = [line for line in lines if any(mark in line for mark in _HEADLINES)][:4]
    tail = "\n".join(lines[-8:])
    return "\n".join(heads + ["..."] + [tail[-800:]]) if heads else tail[-1500:]


def run_shard(word, start, stop, options, summary, workdir, children, max_restarts=25):
    """Runs members [start, stop) of a module in children, going on after each crash."""
    restarts = 0
    while start < stop:
        tag = "%s_%d_%d" % (word, start, restarts)
        log_path = os.path.join(workdir, tag + ".log")
        result_path = os.path.join(workdir, tag + ".json")
        command = [sys.executable, os.path.abspath(__file__), "--child", "--module", word, "--seed",
                   str(options.seed), "--rate", repr(options.rate), "--start", str(start), "--stop", str(stop),
                   "--log", log_path, "--result", result_path, "--script", repr(options.script),
                   "--typed", repr(options.typed), "--memory", str(options.memory)] + \
            [a for value in options.exclude for a in ("--exclude", value)] + ["--verbose"] * options.verbose
        with open(os.path.join(workdir, tag + ".err"), "wb") as err:
            child = children.start(command, env=child_environment(options.memory),
                                   stdout=None if options.verbose else subprocess.DEVNULL, stderr=err)
            if child is None:
                return
            try:
                code = child.wait(timeout=options.timeout)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
                code = "timeout"
            finally:
                children.done(child)
        if children.stopped:
            return
        result = None
        if os.path.exists(result_path):
            with open(result_path) as f:
                result = json.load(f)
            summary.add(result)
        if code == 0 and result and result.get("done"):
            return
        index, text = last_call(log_path)
        with open(os.path.join(workdir, tag + ".err"), "rb") as f:
            stderr = headline(f.read().decode("utf-8", "replace"))
        if index is None:
            summary.add_finding({"kind": "child failed", "member": "%s members %d..%d" % (word, start, stop),
                                 "call": "", "detail": "exit %s before any call: %s" % (code, stderr), "count": 1})
            return
        # The calls made since the last checkpoint.
        if result is None or result.get("next", start) <= index:
            calls = sum(1 for line in open(log_path, "rb") if line.startswith(b"CALL\t"))
            summary.add({"calls": calls - (result or {}).get("calls", 0)})
        how = ("hung (killed after %s s)" % options.timeout if code == "timeout" else
               "killed by signal %s" % signal.Signals(-code).name if isinstance(code, int) and code < 0 else
               "exit status %s" % code)
        member = text.split(" ", 1)[0]
        summary.add_finding({"kind": "crash" if code != "timeout" else "hang", "member": member, "call": text,
                             "detail": "%s; stderr: %s" % (how, stderr), "count": 1})
        restarts += 1
        if restarts > max_restarts:
            return
        start = index + 1


def plan_counts(words):
    return {w: plan_of(w, model_of(w)) for w in words}


def run(words=None, seed=1, rounds=None, calls=None, jobs=None, timeout=900, verbose=0, script=0.05,
        typed=0.3, memory=3072, exclude=(), keep_logs=None):
    """The fuzz pass over the members of `words` in child processes; returns a Summary."""
    words = list(words or WORDS)
    started = time.monotonic()
    plans = plan_counts(words)
    total = sum(len(p) for p in plans.values())
    rate = float(rounds if rounds is not None else 2) if calls is None else calls / max(1, total)
    jobs = jobs or min(8, os.cpu_count() or 1)
    options = argparse.Namespace(seed=seed, rate=rate, timeout=timeout, verbose=verbose, script=script, typed=typed,
                                 memory=memory, exclude=list(exclude))
    summary = Summary()
    summary.members = total
    # Shards in proportion to each module's share of the members.
    work = []
    for w in words:
        count = max(1, round(jobs * len(plans[w]) / total))
        work += [(w, s, e) for s, e in shards(plans[w], count)]
    workdir = keep_logs or tempfile.mkdtemp(prefix="tovrin_fuzz_")
    os.makedirs(workdir, exist_ok=True)
    threads = []
    pending = collections.deque(work)
    lock = threading.Lock()
    children = Children()

    def worker():
        while not children.stopped:
            with lock:
                if not pending:
                    return
                w, s, e = pending.popleft()
            run_shard(w, s, e, options, summary, workdir, children)

    for _ in range(min(jobs, len(work))):
        thread = threading.Thread(target=worker, daemon=True)
        thread.start()
        threads.append(thread)
    try:
        for thread in threads:
            while thread.is_alive():
                thread.join(0.2)
    except KeyboardInterrupt:
        children.stop()
        raise
    summary.seconds = time.monotonic() - started
    if keep_logs is None:
        for name in os.listdir(workdir):
            os.unlink(os.path.join(workdir, name))
        os.rmdir(workdir)
    return summary


def report(summary, out=sys.stdout):
    for f in summary.findings:
        out.write("FINDING [%s] %s\n    call: %s\n    %s%s\n" % (
            f["kind"], f["member"], f["call"], f["detail"], " (x%d)" % f["count"] if f.get("count", 1) > 1 else ""))
    out.write(summary.line() + "\n")


def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seed", type=int, default=1)
    how_many = parser.add_mutually_exclusive_group()
    how_many.add_argument("--calls", type=int, help="total calls, shared out over the members")
    how_many.add_argument("--rounds", type=int, help="calls per member (default 2)")
    parser.add_argument("--module", action="append", choices=WORDS, help="a module to fuzz (repeatable; default all)")
    parser.add_argument("--verbose", "-v", action="count", default=0,
                        help="name classes and findings as they come; twice: every call")
    parser.add_argument("--jobs", type=int, help="child processes at a time (default: the CPUs, at most 8)")
    parser.add_argument("--timeout", type=float, default=900, help="seconds a child may run")
    parser.add_argument("--script", type=float, default=0.05,
                        help="share of calls with a managed exception or result scripted")
    parser.add_argument("--typed", type=float, default=0.3, help="weight of well-typed calls")
    parser.add_argument("--memory", type=int, default=3072,
                        help="address-space limit of a child in MB (0: none; none under the address sanitizer)")
    parser.add_argument("--exclude", action="append", default=[], metavar="VALUE",
                        help="leave out the odd argument of this description (repeatable), e.g. 'range huge'")
    parser.add_argument("--keep-logs", metavar="DIR", help="keep the children's call logs in DIR")
    # The child's own options.
    parser.add_argument("--child", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--rate", type=float, default=2.0, help=argparse.SUPPRESS)
    parser.add_argument("--start", type=int, default=0, help=argparse.SUPPRESS)
    parser.add_argument("--stop", type=int, help=argparse.SUPPRESS)
    parser.add_argument("--log", help=argparse.SUPPRESS)
    parser.add_argument("--result", help=argparse.SUPPRESS)
    return parser.parse_args(argv)


def main(argv=None):
    args = parse(sys.argv[1:] if argv is None else argv)
    if args.child:
        args.module = args.module[0]
        return child_main(args)
    unknown = set(args.exclude) - {desc for desc, _ in JUNK}
    if unknown:
        sys.stderr.write("no odd argument is described as %s; they are: %s\n"
                         % (", ".join(sorted(unknown)), ", ".join(desc for desc, _ in JUNK)))
        return 2
    try:
        summary = run(args.module, seed=args.seed, rounds=args.rounds, calls=args.calls, jobs=args.jobs,
                      timeout=args.timeout, verbose=args.verbose, script=args.script, typed=args.typed,
                      memory=args.memory, exclude=args.exclude, keep_logs=args.keep_logs)
    except KeyboardInterrupt:
        sys.stderr.write("interrupted\n")
        return 130
    report(summary)
    return 1 if summary.findings else 0


if __name__ == "__main__":
    sys.exit(main())
