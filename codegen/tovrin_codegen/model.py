"""The API model: frozen records parsed from api/<module>/*.yaml.

A namespace file lists types; every member of a type is one line of the
signature notation (see README.md). Everything the templates need is either a
field stored literally from the model or derived here, in one place.
"""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from pathlib import Path
from typing import Optional

import yaml


class ModelError(Exception):
    """A fault in the model data, reported with the file and the member."""


KINDS = ("class", "abstract", "interface", "structure", "static")
CONVERTERS = ("handle", "type_of", "as_uni_enum", "variant")


@dataclass(frozen=True)
class Param:
    name: str           # the keyword, stored literally
    kind: str           # a value kind (kinds.py) or a model type name
    by_ref: bool = False
    # A by-reference parameter the managed member only writes (C#'s `out`):
    # it crosses as any by-reference one; the managed call passes it as `out`.
    out: bool = False


@dataclass(frozen=True)
class Overload:
    """One managed overload: one delegate."""
    py_name: str
    managed: str
    number: int          # NNN of the delegate, per managed name in binding order
    static: bool
    params: tuple[Param, ...]
    result: Optional[str]  # None: no result
    # The base type whose overloads of the same Python name this line stands
    # for: the group tries them, through the base's exported functions, after
    # its own. Such a line binds no delegate of its own.
    inherited_from: Optional[str] = None
    # The path-data form: each by-reference array passes its value and an out
    # handle, each by-reference byte array its bytes, with its out object
    # after the plain arguments; a pinned-handle slot ends the arguments.
    pinned: bool = False
    # (size, buffer): the size argument may not exceed the length of the
    # byte-array argument (None counts as empty); checked before the call.
    size_of: Optional[tuple[str, str]] = None

    @property
    def delegate(self) -> str:
        return "call_%03d_%s" % (self.number, self.managed)


@dataclass(frozen=True)
class Method:
    """A Python-visible method: one overload, or a group tried in order."""
    py_name: str
    static: bool
    overloads: tuple[Overload, ...]
    mixed: bool = False  # the same Python name exists as static and instance member

    @property
    def is_group(self) -> bool:
        return len(self.overloads) > 1

    @property
    def own_overloads(self) -> tuple[Overload, ...]:
        """The overloads bound by the type's own host."""
        return tuple(o for o in self.overloads if not o.inherited_from)

    @property
    def has_params(self) -> bool:
        return self.is_group or bool(self.overloads[0].params)


@dataclass(frozen=True)
class Constructor:
    number: int
    params: tuple[Param, ...]


@dataclass(frozen=True)
class Property:
    py_name: str
    managed: str
    kind: str
    writable: bool
    static: bool

    @property
    def getter(self) -> str:
        return ("getsa_" if self.static else "get_") + self.managed

    @property
    def setter(self) -> str:
        return ("setsa_" if self.static else "set_") + self.managed


@dataclass(frozen=True)
class TypeDef:
    name: str               # <C>, also the Python name
    host: str               # <H>
    wrapper: str            # the managed wrapper type's own suffix
    namespace: str          # managed namespace
    kind: str
    base: Optional[str]
    converter: str
    cast_source: str        # "handle" or "variant"
    capsule: bool
    constructors: tuple[Constructor, ...]
    methods: tuple[Method, ...]          # in binding order
    properties: tuple[Property, ...]
    static_properties: tuple[Property, ...]
    depends: tuple[str, ...]             # further types checked after the base
    expect: dict
    source: str
    # The interface marks, in order: model type names or interop kinds
    # (`_IDisposableWrapper`, ...); empty: the type gets no interface marks.
    interfaces: tuple[str, ...] = ()
    nested_in: Optional[str] = None     # the outer class of a nested class
    interop_base: Optional[str] = None  # an interop kind as the wrapped base
    submodule: str = ""                 # the sub-module that registers the type; "" the root
    # The iteration slot: the element identifier of the generic iterable that
    # lends it, "builtin" for the interop enumerable's slot, None for none.
    iterable: Optional[str] = None
    # The validity chain after the type's own host, when the model states it:
    # model types, "iterable <id>" or interop kinds, in order. None: the base,
    # then `depends`, then the interop kinds among the interfaces.
    validity: Optional[tuple[str, ...]] = None
    # Item access: the kind of an item ("btp_SqGetItem"), and whether items
    # can be assigned ("btp_SqSetItem").
    item: Optional[str] = None
    item_set: bool = False
    # A read-only collection of the interop collection kind: its method table
    # and properties also hold that kind's `contains`, `count`, `copy` and
    # `length`, and subscription reads slices item by item through
    # "btp_SqGetItemNoCheck".
    collection: bool = False
    # The type shows `__enter__`/`__exit__` of the interop disposable.
    context_manager: bool = False
    # Interfaces whose methods the type shows as its own, in table order.
    lends: tuple[str, ...] = ()

    @property
    def managed_name(self) -> str:
        if self.nested_in:
            return "%s.%s+%s" % (self.namespace, self.nested_in, self.name)
        return "%s.%s" % (self.namespace, self.name)

    @property
    def capsule_key(self) -> str:
        """The class part of the capsule's name: outer and inner joined by "+"."""
        return "%s+%s" % (self.nested_in, self.name) if self.nested_in else self.name

    @property
    def python_path(self) -> str:
        """The type's name below its (sub-)module: outer and inner joined by "."."""
        return "%s.%s" % (self.nested_in, self.name) if self.nested_in else self.name

    @property
    def has_constructors(self) -> bool:
        return bool(self.constructors)

    @property
    def cast_delegates(self) -> tuple[str, ...]:
        if self.kind == "static":
            return ("btp_TypeOf",)
        if self.kind == "interface":
            return ("btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable")
        return ("btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable")

    def delegates(self) -> list[str]:
        """Every delegate name in binding order."""
        names = ["ctor_%03d_%s" % (c.number, self.name) for c in self.constructors]
        names += [o.delegate for m in self.methods for o in m.own_overloads]
        for group in (self.properties, self.static_properties):
            for p in group:
                names.append(p.getter)
                if p.writable:
                    names.append(p.setter)
        if self.item:
            names.append("btp_SqGetItem")
            if self.collection:
                names.append("btp_SqGetItemNoCheck")
            if self.item_set:
                names.append("btp_SqSetItem")
        return names + list(self.cast_delegates)

    def table_methods(self) -> list[Method]:
        """Methods with an entry of their own in the method table (mixed
        members are installed as descriptors instead)."""
        return [m for m in self.methods if not m.mixed]

    def mixed_pairs(self) -> list[tuple[Method, Method]]:
        """(static, instance) method pairs that share one Python name."""
        pairs = []
        for m in self.methods:
            if m.mixed and m.static:
                inst = next(i for i in self.methods if i.mixed and not i.static and i.py_name == m.py_name)
                pairs.append((m, inst))
        return pairs

    def method_table_size(self, lent: int = 0) -> int:
        """`lent`: the methods the lending interfaces put into the table."""
        casts = 6  # _type_of, _cast_to, _cast_from, _reinterpret_obj, _cast_as, _is_assignable
        get_type = 0 if any(m.py_name == "get_type" for m in self.methods) else 1
        setters = sum(1 for p in self.static_properties if p.writable)
        enter_exit = 2 if self.context_manager else 0
        collection = len(COLLECTION_METHODS) if self.collection else 0
        return len(self.table_methods()) + get_type + setters + casts + enter_exit + lent + collection


# What a `collection` type shows of the interop collection kind: its methods
# (Python name, runtime function, flags), first in the method table, and its
# property.
COLLECTION_METHODS = (("contains", "wrpPye_bltp_icol_contains", "METH_O"),
                      ("count", "wrpPye_bltp_icol_count", "METH_O"),
                      ("copy", "wrpPye_bltp_icol_copy", "METH_NOARGS"))
COLLECTION_LENGTH = ("length", "wrpPye_bltp_icol_length")


# The pieces a generic element may have: its enumerable and enumerator
# (`iterable`; the iterator type `_IterWrapper_<id>`), an array type for results
# (`array`), an array argument converter (`args`), a list type (`list`), a
# read-only list type (`ro_list`), the string iterable type (`string_iterable`).
GENERIC_PIECES = ("iterable", "array", "args", "list", "ro_list", "string_iterable")


@dataclass(frozen=True)
class GenericElement:
    eid: str
    element: str            # a model type, a scalar kind, or "<element>[]"
    pieces: tuple[str, ...]

    def has(self, piece: str) -> bool:
        return piece in self.pieces


@dataclass(frozen=True)
class EnumDef:
    """A managed enumeration exposed as an `enum.IntEnum` class."""
    name: str                 # the Python class name and attribute
    host: str                 # <H>
    wrapper: str              # the managed wrapper type's own suffix
    namespace: str            # managed namespace
    wrapper_namespace: str    # the namespace its wrapper type lives in
    underlying: str           # int32, uint32 or int64
    members: tuple[tuple[str, str], ...]   # (Python name, managed name) in member order
    submodule: str            # "" for the root module
    source: str
    # The managed value of the first member; the others follow one by one
    # (what the stand-in answers: the real values come from the managed side).
    first_value: int = 0

    @property
    def getters(self) -> list[str]:
        return ["getsa_%s" % managed for _, managed in self.members]


ENUM_UNDERLYING = ("int32", "uint32", "int64", "uint8")


@dataclass(frozen=True)
class SubModule:
    """A Python sub-module of the module: one managed namespace."""
    name: str                 # the attribute in its parent, e.g. "text"
    builder: str              # the builder's digits
    namespace: str
    # The dotted path of the parent below the root module ("" for the root):
    # a sub-module is an attribute of its parent only.
    parent: str = ""
    source: str = ""

    @property
    def path(self) -> str:
        """The sub-module's dotted path below the root, e.g. "drawing.charts";
        the key its types and enumerations name it by."""
        return "%s.%s" % (self.parent, self.name) if self.parent else self.name

    @property
    def ident(self) -> str:
        """The part of its native identifiers: names are unique per parent
        only, the builder's digits make them unique in the module."""
        return "%s_%s" % (self.builder, self.name)


@dataclass(frozen=True)
class Module:
    package: str            # "tovrin.mirrox"
    word: str               # "mirrox"
    builder: str            # the builder's digits
    assembly: str
    wrapper_namespace: str
    version: tuple[int, ...]
    threshold: tuple[int, ...]
    types: tuple[TypeDef, ...]
    root: Path
    btpobj_declared: str = "Object"
    arrays: tuple[tuple[str, str], ...] = ()   # (element kind, element identifier)
    # The generic item readers, in the order of the module's generic callback
    # table: (element, the kind whose converter reads an item).
    item_readers: tuple[tuple[str, str], ...] = ()
    # The iterator readers (element -> kind), in the table between the list
    # and the sequence readers.
    iterator_readers: tuple[tuple[str, str], ...] = ()
    enums: tuple[EnumDef, ...] = ()
    # Every sub-module, nested ones included; each (sub-)module builds and
    # attaches its children in the order they have here.
    submodules: tuple[SubModule, ...] = ()
    # Modules whose capsules start-up imports (the reflection module for every
    # module but itself).
    imports_mirrox: bool = False
    # Start-up first imports the drawing module's value-structure capsules
    # ("tovrin.canvix._C_APITV1_<S>") for the converters of those values.
    imports_canvix_values: bool = False
    # Slots of a class capsule "_C_APIT_<C>": 3 (argument converter, result
    # builder, strict transfer converter) or 2 (without the transfer converter).
    capsule_slots: int = 3
    # Hand-written value structures in modules/<word>/ (records, converters and
    # capsules of their own), registered by the root builder after its classes.
    value_structs: bool = False
    # Managed names of array elements that are no model type (value kinds,
    # hand-written value structures): (element kind, managed name).
    array_elements: tuple[tuple[str, str], ...] = ()
    # The iterator types of `_generic`: their wrapped base (an interop kind,
    # or None for a type of its own) and the interop kinds their validity
    # check tests after their own host.
    iterator_base: Optional[str] = "_IterWrapper"
    iterator_depends: tuple[str, ...] = ()
    # The generic instantiations when the module states them per element
    # identifier, and the order in which `_generic` readies and adds its types.
    generics: tuple = ()
    generic_order: tuple[str, ...] = ()
    # Per (sub-)module path: types its builder readies before its own classes.
    ready_first_by_module: tuple[tuple[str, tuple[str, ...]], ...] = ()

    def wrapper_type_name(self, t) -> str:
        # A module without a wrapper namespace of its own keeps each wrapper
        # type in the managed namespace of its type.
        namespace = getattr(t, "wrapper_namespace", None) or self.wrapper_namespace or t.namespace
        ns = ".".join("WrpNs_" + part for part in namespace.split("."))
        return "%s.WrpCs_%s_%s" % (ns, t.name[:8], t.wrapper)

    def python_module(self, submodule: str) -> str:
        return "%s.%s" % (self.package, submodule) if submodule else self.package

    def enums_of(self, submodule: str) -> list:
        return [e for e in self.enums if e.submodule == submodule]

    def children_of(self, parent: str) -> list:
        """The sub-modules a (sub-)module builds and attaches, in order."""
        return [s for s in self.submodules if s.parent == parent]

    def find(self, name: str, scope: Optional[str] = None) -> Optional[TypeDef]:
        """A type by its name: "path.Name" names it by its sub-module's dotted
        path; a bare name is looked up in `scope` (a sub-module path), then in
        the root module, then anywhere as long as it is unambiguous."""
        if "." in name:
            path, _, bare = name.rpartition(".")
            if any(s.path == path for s in self.submodules):
                return next((t for t in self.types if t.name == bare and t.submodule == path and not t.nested_in),
                            None)
        return _by_bare_name([t for t in self.types if t.name == name], scope)

    def find_enum(self, name: str, scope: Optional[str] = None) -> Optional[EnumDef]:
        """An enumeration by its name, as `find` looks up types."""
        path, _, bare = name.rpartition(".")
        if path:
            return next((e for e in self.enums if e.name == bare and e.submodule == path), None)
        return _by_bare_name([e for e in self.enums if e.name == name], scope)

    def generic_elements(self) -> list:
        """The generic instantiations by element identifier. A module that
        lists only `arrays` has for each an array type with its enumerable and
        enumerator, `Object` only its argument converter."""
        if self.generics:
            return list(self.generics)
        return [GenericElement(eid, element, ("args",) if element == "Object" else ("iterable", "array", "args"))
                for element, eid in self.arrays]

    def generic(self, eid: str) -> Optional[GenericElement]:
        return next((g for g in self.generic_elements() if g.eid == eid), None)

    def ready_first(self, submodule: str) -> tuple:
        return dict(self.ready_first_by_module).get(submodule, ())


def _by_bare_name(named: list, scope: Optional[str]):
    """Of the types or enumerations of one name: the one in `scope`, else the
    root module's, else the only one."""
    for where in ([scope] if scope else []) + [""]:
        hit = [n for n in named if n.submodule == where]
        if hit:
            return hit[0]
    return named[0] if len(named) == 1 else None


# ---- the signature notation --------------------------------------------------

_IDENT = r"[A-Za-z_][A-Za-z0-9_]*"
_METHOD = re.compile(r"^(?P<static>static\s+)?(?P<pinned>pinned\s+)?(?P<py>%s)\s*=\s*(?P<managed>%s)\s*\((?P<params>.*)\)\s*"
                     r"(?:->\s*(?P<result>\S+))?(?:\s+\[(?P<size>%s)\s*<=\s*(?P<buffer>%s)\])?$"
                     % (_IDENT, _IDENT, _IDENT, _IDENT))
_PROPERTY = re.compile(r"^(?P<py>%s)\s*=\s*(?P<managed>%s)\s*:\s*(?P<kind>\S+)(?P<rw>\s+rw)?$" % (_IDENT, _IDENT))
_CTOR = re.compile(r"^\((?P<params>.*)\)$")
_INHERITED = re.compile(r"^(?P<py>%s)\s*<-\s*(?P<base>[A-Za-z_][A-Za-z0-9_.]*)$" % _IDENT)
_PARAM = re.compile(r"^(?P<name>%s)\s*:\s*(?P<ref>(?:ref|out)\s+)?(?P<kind>\S+)$" % _IDENT)


def _params(text: str, where: str) -> tuple[Param, ...]:
    text = text.strip()
    if not text:
        return ()
    params = []
    for part in text.split(","):
        m = _PARAM.match(part.strip())
        if not m:
            raise ModelError("%s: cannot read parameter '%s'" % (where, part.strip()))
        params.append(Param(m["name"], m["kind"], bool(m["ref"]), out=(m["ref"] or "").strip() == "out"))
    return tuple(params)


def _lines(value) -> list:
    """A member list: a block of lines (blank lines and # comments skipped)."""
    if value is None:
        return []
    if isinstance(value, str):
        value = value.splitlines()
    return [str(v).strip() for v in value if str(v).strip() and not str(v).strip().startswith("#")]


def _methods(lines: list, where: str) -> tuple[Method, ...]:
    numbers: dict[str, int] = {}
    groups: dict[tuple[str, bool], list[Overload]] = {}
    order: list[tuple[str, bool]] = []
    for line in lines:
        inherited = _INHERITED.match(str(line).strip())
        if inherited:
            key = (inherited["py"], False)
            if not order or order[-1] != key:
                raise ModelError("%s: '%s' inherits overloads outside its own group" % (where, inherited["py"]))
            groups[key].append(Overload(inherited["py"], "", -1, False, (), None, inherited_from=inherited["base"]))
            continue
        m = _METHOD.match(str(line).strip())
        if not m:
            raise ModelError("%s: cannot read method '%s'" % (where, line))
        number = numbers.get(m["managed"], 0)
        numbers[m["managed"]] = number + 1
        key = (m["py"], bool(m["static"]))
        if key not in groups:
            groups[key] = []
            order.append(key)
        elif order[-1] != key:
            raise ModelError("%s: the overloads of '%s' are not adjacent" % (where, m["py"]))
        overload = Overload(m["py"], m["managed"], number, key[1], _params(m["params"], "%s %s" % (where, m["py"])),
                            m["result"], pinned=bool(m["pinned"]),
                            size_of=(m["size"], m["buffer"]) if m["size"] else None)
        if overload.size_of:
            kinds_of = {p.name: p.kind for p in overload.params}
            if kinds_of.get(overload.size_of[0]) != "int" or kinds_of.get(overload.size_of[1]) != "bytes":
                raise ModelError("%s: [size <= buffer] names an int and a bytes parameter" % where)
        if overload.pinned and (overload.result != "int" or not any(
                p.by_ref and (p.kind == "bytes" or p.kind.endswith("[]")) for p in overload.params)):
            raise ModelError("%s: the pinned form returns int and passes arrays or bytes by reference" % where)
        groups[key].append(overload)
    names = [py for py, _ in order]
    return tuple(Method(py, static, tuple(groups[(py, static)]), mixed=names.count(py) > 1)
                 for py, static in order)


def _properties(lines: list, static: bool, where: str) -> tuple[Property, ...]:
    props = []
    for line in lines:
        m = _PROPERTY.match(str(line).strip())
        if not m:
            raise ModelError("%s: cannot read property '%s'" % (where, line))
        props.append(Property(m["py"], m["managed"], m["kind"], bool(m["rw"]), static))
    return tuple(props)


def _constructors(lines: list, where: str) -> tuple[Constructor, ...]:
    ctors = []
    for number, line in enumerate(lines):
        m = _CTOR.match(str(line).strip())
        if not m:
            raise ModelError("%s: cannot read constructor '%s'" % (where, line))
        ctors.append(Constructor(number, _params(m["params"], where)))
    return tuple(ctors)


_TYPE_KEYS = {"name", "host", "wrapper", "kind", "base", "converter", "cast_source", "capsule",
              "constructors", "methods", "properties", "static_properties", "depends", "expect",
              "interfaces", "nested_in", "interop_base", "iterable", "validity", "item", "item_set",
              "context_manager", "lends", "collection"}


def _type(raw: dict, namespace: str, source: str, submodule: str = "") -> TypeDef:
    where = "%s: %s" % (source, raw.get("name", "?"))
    unknown = set(raw) - _TYPE_KEYS
    if unknown:
        raise ModelError("%s: unknown keys %s" % (where, sorted(unknown)))
    kind = raw.get("kind", "class")
    default_source = "handle" if kind in ("class", "abstract", "static") else "variant"
    return TypeDef(
        name=raw["name"], host=_hex(raw, "host", where), wrapper=_hex(raw, "wrapper", where), namespace=namespace,
        kind=kind, base=raw.get("base"),
        # Interfaces and structures pass records (any implementing object, a boxed value).
        converter=raw.get("converter", "variant" if kind in ("interface", "structure") else "handle"),
        cast_source=raw.get("cast_source", default_source), capsule=bool(raw.get("capsule", False)),
        constructors=_constructors(_lines(raw.get("constructors")), where),
        methods=_methods(_lines(raw.get("methods")), where),
        properties=_properties(_lines(raw.get("properties")), False, where),
        static_properties=_properties(_lines(raw.get("static_properties")), True, where),
        depends=tuple(raw.get("depends", [])), expect=dict(raw.get("expect", {})), source=source,
        interfaces=tuple(raw.get("interfaces", []) or []), nested_in=raw.get("nested_in"),
        interop_base=raw.get("interop_base"), submodule=submodule,
        iterable=str(raw["iterable"]) if raw.get("iterable") is not None else None,
        validity=tuple(raw["validity"]) if raw.get("validity") is not None else None,
        item=str(raw["item"]) if raw.get("item") is not None else None, item_set=bool(raw.get("item_set", False)),
        context_manager=bool(raw.get("context_manager", False)), lends=tuple(raw.get("lends", []) or []),
        collection=bool(raw.get("collection", False)))


_ENUM_KEYS = {"name", "host", "wrapper", "underlying", "members", "first_value"}
_ENUM_MEMBER = re.compile(r"^(?P<py>[A-Z][A-Z0-9_]*)\s*=\s*(?P<managed>%s)$" % _IDENT)


def _enum(raw: dict, namespace: str, wrapper_namespace: str, submodule: str, source: str) -> EnumDef:
    where = "%s: %s" % (source, raw.get("name", "?"))
    unknown = set(raw) - _ENUM_KEYS
    if unknown:
        raise ModelError("%s: unknown keys %s" % (where, sorted(unknown)))
    members = []
    for line in _lines(raw.get("members")):
        m = _ENUM_MEMBER.match(line)
        if not m:
            raise ModelError("%s: cannot read member '%s'" % (where, line))
        members.append((m["py"], m["managed"]))
    return EnumDef(name=raw["name"], host=_hex(raw, "host", where), wrapper=_hex(raw, "wrapper", where), namespace=namespace,
                   wrapper_namespace=wrapper_namespace, underlying=str(raw.get("underlying", "int32")),
                   members=tuple(members), submodule=submodule, source=source,
                   first_value=int(raw.get("first_value", 0)))


def _generic(eid: str, text: str) -> GenericElement:
    """`<element> <piece> ...`, e.g. `Section iterable array`."""
    words = text.split()
    if len(words) < 2:
        raise ModelError("module.yaml: generic %s: an element and its pieces" % eid)
    unknown = [w for w in words[1:] if w not in GENERIC_PIECES]
    if unknown:
        raise ModelError("module.yaml: generic %s: unknown pieces %s" % (eid, unknown))
    return GenericElement(eid, words[0], tuple(words[1:]))


def _hex(raw: dict, key: str, where: str) -> str:
    """An eight-digit identifier; YAML reads one of digits only as a number
    (with a leading 0 in octal), so such identifiers must be quoted."""
    value = raw[key]
    if not isinstance(value, str):
        raise ModelError("%s: %s %r is not a string: quote identifiers made of digits only" % (where, key, value))
    return value


def _read(path: Path) -> dict:
    try:
        with open(path, encoding="utf-8") as f:
            return yaml.safe_load(f)
    except yaml.YAMLError as error:
        raise ModelError("%s: %s" % (path.name, error)) from None


def load(root: Path) -> Module:
    """Reads api/<module>/module.yaml and its namespace files."""
    root = Path(root)
    top = _read(root / "module.yaml")
    types, enums, submodules, ready_first = [], [], [], []
    for ns in top["namespaces"]:
        path = root / ("%s.yaml" % ns)
        raw = _read(path)
        if raw.get("namespace") != ns:
            raise ModelError("%s: namespace is '%s', expected '%s'" % (path.name, raw.get("namespace"), ns))
        # A namespace file may name its own sub-module and wrapper namespace;
        # by default the wrapper types live in the module's wrapper namespace.
        # A nested sub-module names its parent by its dotted path; its types
        # and enumerations name it by its own path.
        submodule = str(raw.get("submodule", ""))
        parent = str(raw.get("parent", "") or "")
        if parent and not submodule:
            raise ModelError("%s: a parent without a submodule" % path.name)
        if submodule:
            sub = SubModule(submodule, str(raw["builder"]), ns, parent, path.name)
            submodules.append(sub)
            submodule = sub.path
        types += [_type(t, ns, path.name, submodule) for t in raw.get("types", []) or []]
        if raw.get("ready_first"):
            ready_first.append((submodule, tuple(str(n) for n in raw["ready_first"])))
        wrapper_ns = raw.get("wrapper_namespace") or top.get("wrapper_namespace") or ns
        enums += [_enum(e, ns, wrapper_ns, submodule, path.name) for e in raw.get("enums", []) or []]
    paths = [s.path for s in submodules]
    for twice in sorted(set(p for p in paths if paths.count(p) > 1)):
        raise ModelError("module.yaml: duplicate sub-module '%s'" % twice)
    order = top.get("submodules")
    if order:
        by_name = {s.path: s for s in submodules}
        if sorted(order) != sorted(by_name):
            raise ModelError("module.yaml: submodules %s do not match the namespace files %s"
                             % (order, sorted(by_name)))
        submodules = [by_name[n] for n in order]
    generics = tuple(_generic(str(eid), str(text)) for eid, text in (top.get("generics") or {}).items())
    arrays = [(str(k), str(v)) for k, v in top.get("arrays", {}).items()]
    if generics:
        if arrays:
            raise ModelError("module.yaml: `arrays` and `generics` exclude each other")
        arrays = [(g.element, g.eid) for g in generics if g.has("array") or g.has("args")]
    return Module(package=top["module"], word=top["word"], builder=str(top["builder"]),
                  assembly=top["assembly"], wrapper_namespace=top.get("wrapper_namespace", ""),
                  enums=tuple(enums), submodules=tuple(submodules),
                  imports_mirrox=bool(top.get("imports_mirrox", False)),
                  imports_canvix_values=bool(top.get("imports_canvix_values", False)),
                  capsule_slots=int(top.get("capsule_slots", 3)),
                  value_structs=bool(top.get("value_structs", False)),
                  version=tuple(top["version"]), threshold=tuple(top["threshold"]),
                  types=tuple(types), root=root, btpobj_declared=top.get("btpobj_declared", "Object"),
                  arrays=tuple(arrays),
                  item_readers=tuple((str(k), str(v)) for k, v in top.get("item_readers", {}).items()),
                  iterator_readers=tuple((str(k), str(v)) for k, v in top.get("iterator_readers", {}).items()),
                  array_elements=tuple((str(k), str(v)) for k, v in top.get("array_elements", {}).items()),
                  iterator_base=top.get("iterators", {}).get("base", "_IterWrapper"),
                  iterator_depends=tuple(top.get("iterators", {}).get("depends", [])),
                  ready_first_by_module=tuple(ready_first), generics=generics,
                  generic_order=tuple(str(n) for n in top.get("generic_order", []) or []))
