#!/usr/bin/env python3
"""Writes the import floor of a generated module: an extension module that
readies what `import tovrin.<word>` readies, the plain CPython way, with
nothing managed behind it.

    import_floor.py --api api/scrivel --name bench_import_floor_scrivel --out <file.cpp>

The module's API model is read through the generator's own loader. Every class
becomes a static type with the method and getset tables of its wrapper type
(the same names, static or not, so the same sizes), the slots its wrapper type
fills, its base, and what start-up sets on it once it is ready: the marks, the
static members, the nested classes and the capsule. Every enumeration becomes
an `enum.IntEnum` made from the stand-in's member values (the real module reads
each from the managed side), with the same eight cast members. The types the
runtime readies on its own (the interop kinds of `_wrpgen._interop`, the
descriptor and version types, the hand-written value structures of the drawing
module) are described below by the same kind of shape. Sub-modules are built
and attached in the real module's order. One stub serves every function of
every table: the floor is readied, never called.

bench/scrivel_import_bench.py compares the floor and the real module attribute by
attribute, so a floor that drifts from what the real import readies shows.
"""

from __future__ import annotations

import argparse
import os
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Optional

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "codegen"))

from tovrin_codegen.emit_enum import CAST_MEMBERS  # noqa: E402
from tovrin_codegen.generics import generic_types, has_iteration  # noqa: E402
from tovrin_codegen.model import COLLECTION_LENGTH, COLLECTION_METHODS, Module, load  # noqa: E402
from tovrin_codegen.names import INTEROP_KINDS, sym, type_record  # noqa: E402

# ---- shapes ---------------------------------------------------------------------


@dataclass
class Shape:
    """One static type as Python sees it once the import is done."""
    key: str                      # unique among the module's types
    name: str                     # its tp_name below the package
    methods: list                 # (name, static) in table order
    getsets: list
    slots: tuple                  # slot names of the C++ template (kRepr, ...)
    basic_size: int = 24
    base: Optional[str] = None    # the key of its base; None: object
    home: Optional[str] = None    # the (sub-)module path that holds it; None: held by none
    attribute: str = ""
    outer: Optional[str] = None   # a nested class lives in its outer class's dictionary
    marks: list = field(default_factory=list)      # (attribute, kind, [keys of a set's members])
    installed: list = field(default_factory=list)  # descriptors added once the type is ready
    capsules: list = field(default_factory=list)   # capsule attributes of its module


CASTS = ["_type_of", "_cast_to", "_reinterpret_obj", "_cast_as", "_is_assignable"]
OBJECT_SLOTS = ("kHash", "kCompare", "kInit", "kNew")
CLASS_SLOTS = ("kRepr",) + OBJECT_SLOTS
HOST_MARK, CASTABLE_MARK = "_tovrin_clr_host", "_tovrin_clr_castable_obj"
INTERFACE_MARKS = ("_additional_interfaces", "_implicit_interfaces")
COLLECTION_SEQUENCE = ("kSqLength", "kSqConcat", "kSqRepeat", "kSqContains")
LIST_SEQUENCE = COLLECTION_SEQUENCE + ("kSqItem", "kSqAssItem", "kSqInplaceConcat", "kSqInplaceRepeat")
ARRAY_SEQUENCE = COLLECTION_SEQUENCE + ("kSqItem", "kSqAssItem")
READ_ONLY_SEQUENCE = COLLECTION_SEQUENCE + ("kSqItem",)


def _instance(names: str) -> list:
    return [(n, False) for n in names.split()]


def _static(names) -> list:
    return [(n, True) for n in (names.split() if isinstance(names, str) else names)]


def _wrapper_methods(names: str) -> list:
    """A wrapper kind's methods: its own, then the cast members."""
    return _instance("_cast_from get_type " + names) + _static(CASTS)


_LIST_METHODS = "append clear contains copy count extend index insert pop remove reverse sort"
_COLLECTION_METHODS = "contains copy count"
_ARRAY_METHODS = "contains copy count index reverse sort"

# The interop kinds of `_wrpgen._interop`, in the order its builder takes them:
# (methods, getsets, slots, basic size, marked as a wrapper, marked with interfaces).
INTEROP = {
    "IDisposableWrapper": (_wrapper_methods("__enter__ __exit__"), [], OBJECT_SLOTS, 24, True, False),
    "IterWrapper": (_wrapper_methods(""), [], OBJECT_SLOTS + ("kIter", "kNext"), 24, True, False),
    "IterableWrapper": (_wrapper_methods(""), [], OBJECT_SLOTS + ("kIter",), 24, True, False),
    "IColWrapper": (_wrapper_methods(_COLLECTION_METHODS), ["length"], OBJECT_SLOTS + ("kIter",) + COLLECTION_SEQUENCE,
                    24, True, True),
    "IListWrapper": (_wrapper_methods(_LIST_METHODS), ["length"], OBJECT_SLOTS + ("kIter",) + LIST_SEQUENCE, 24, True,
                     True),
    "ShlBufferView": ([], [], (), 56, False, False),
    "StreamWrapper": (_wrapper_methods("__enter__ __exit__ close fileno flush isatty read readable readall readinto "
                                       "readline readlines seek seekable tell truncate writable write writelines"),
                      ["closed"], OBJECT_SLOTS + ("kIter", "kNext"), 32, True, True),
    "RoColBaseWrapper": (_wrapper_methods(_COLLECTION_METHODS), ["length"],
                         OBJECT_SLOTS + ("kIter",) + COLLECTION_SEQUENCE, 24, True, True),
    "ColBaseWrapper": (_wrapper_methods(_LIST_METHODS), ["length"], OBJECT_SLOTS + ("kIter",) + LIST_SEQUENCE, 24,
                       True, True),
    "ArrayWrapper": (_wrapper_methods(_ARRAY_METHODS), ["length"], OBJECT_SLOTS + ("kIter",) + ARRAY_SEQUENCE, 24,
                     True, True),
    "ArrListWrapper": (_wrapper_methods(_LIST_METHODS), ["length"], OBJECT_SLOTS + ("kIter",) + LIST_SEQUENCE, 24,
                       True, True),
}

# The types of `_generic` by attribute prefix: (methods, getsets, slots, the
# interop kind it derives from; "iterator" for the model's iterator base).
GENERIC = {
    "_ArrayWrapper_": (_wrapper_methods(_ARRAY_METHODS), ["length"], OBJECT_SLOTS + ("kIter",) + ARRAY_SEQUENCE,
                       "ArrayWrapper"),
    "_IterWrapper_": (_wrapper_methods("__enter__ __exit__"), [], OBJECT_SLOTS + ("kIter", "kNext"), "iterator"),
    "_IListWrapper_": (_wrapper_methods(_LIST_METHODS), ["length"], OBJECT_SLOTS + ("kIter",) + LIST_SEQUENCE, None),
    "_IReadOnlyListWrapper_": (_wrapper_methods("contains copy count index"), ["length"],
                               OBJECT_SLOTS + ("kIter",) + READ_ONLY_SEQUENCE, None),
    "_IterableWrapper_": (_wrapper_methods(""), [], OBJECT_SLOTS + ("kIter",), None),
}

# The runtime's descriptor and version types: (attribute in the root module or
# None, getsets, slots, basic size). The method descriptors and their method
# object are readied when the first enumeration gets its cast members.
HELPERS = {
    "_FieldDescrType": ("_FieldDescrType", ["__doc__"], ("kRepr", "kGet"), 32),
    "_MixMethodDescrType": ("_MixMethodDescrType", ["__doc__"], ("kRepr", "kGet"), 40),
    "_InstanceMethodDescrType": (None, ["__doc__"], ("kRepr", "kGet"), 32),
    "_StaticMethodDescrType": (None, ["__doc__"], ("kRepr", "kGet"), 40),
    "_MethodObjectType": (None, ["__doc__"], ("kRepr", "kHash", "kCompare", "kCall"), 56),
    "_ModuleVersionType": ("_ModuleVersionType", "major minor patch sub view".split(),
                           ("kRepr", "kStr", "kHash", "kCompare"), 40),
}
ROOT_VALUES = ("VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD")

# The drawing module's hand-written value structures: (instance methods, static
# methods, getsets, static fields, mixed members, basic size). Each carries a
# castable mark and publishes two capsules.
_VALUE_CASTS = "_cast_from get_type _as_uni_obj "
VALUE_STRUCTS = {
    "Point": (_VALUE_CASTS + "offset", "add ceiling empty round subtract truncate", "is_empty x y", 0, [], 24),
    "PointF": (_VALUE_CASTS, "add empty subtract", "is_empty x y", 0, [], 32),
    "Rectangle": (_VALUE_CASTS + "contains intersects_with offset", "ceiling empty from_ltrb round truncate union",
                  "bottom height is_empty left location right size top width x y", 0, ["inflate", "intersect"], 32),
    "RectangleF": (_VALUE_CASTS + "contains intersects_with offset", "empty from_ltrb union",
                   "bottom height is_empty left location right size top width x y", 0, ["inflate", "intersect"], 48),
    "Size": (_VALUE_CASTS, "add ceiling empty round subtract truncate", "height is_empty width", 0, [], 24),
    "SizeF": (_VALUE_CASTS + "to_point_f to_size", "add empty subtract", "height is_empty width", 0, [], 32),
    "Color": (_VALUE_CASTS + "get_brightness get_hue get_saturation to_argb to_known_color",
              "empty from_argb from_known_color from_name", "a b g is_empty is_known_color is_named_color "
              "is_system_color name r", 141, [], 24),
}


def _wrapper_marks(interfaces: list, host: str = "none") -> list:
    """A wrapper's marks: its host (Ellipsis for a structure), castable, and
    the two interface sets when it has interfaces."""
    marks = [(HOST_MARK, host, []), (CASTABLE_MARK, "none", [])]
    if interfaces:
        marks += [(name, "set", list(interfaces)) for name in INTERFACE_MARKS]
    return marks


def _interop_key(kind: str) -> str:
    return "wrpPye_tyds_%s" % kind


def interop_shapes() -> list:
    shapes = []
    for kind, (methods, getsets, slots, size, wrapper, marked) in INTEROP.items():
        # The interface sets of an interop kind hold the kind itself: what
        # Python sees of them is the two sets.
        key = _interop_key(kind)
        shapes.append(Shape(key, "_wrpgen._interop._" + kind, methods, getsets, slots, size, home="_wrpgen._interop",
                            attribute="_" + kind, marks=_wrapper_marks([key] if marked else []) if wrapper else []))
    return shapes


def generic_shapes(module: Module) -> list:
    shapes = []
    for g in generic_types(module):
        prefix = g.attribute.rsplit("_", 1)[0] + "_"
        methods, getsets, slots, base = GENERIC[prefix]
        if base == "iterator":
            base = module.iterator_base.lstrip("_") if module.iterator_base else None
        marks = [(INTERFACE_MARKS[0], "set", list(g.additional))] if g.additional else []
        marks += [(INTERFACE_MARKS[1], "set", list(g.implicit))] if g.implicit else []
        shapes.append(Shape(g.tyds, "_wrpgen._generic." + g.attribute, methods, getsets, slots,
                            base=_interop_key(base) if base else None, home="_wrpgen._generic",
                            attribute=g.attribute, marks=[(HOST_MARK, "none", []), (CASTABLE_MARK, "none", [])] + marks))
    return shapes


def helper_shapes() -> list:
    return [Shape("helper" + name, name, [], getsets, slots, size, home="" if attribute else None,
                  attribute=attribute or "")
            for name, (attribute, getsets, slots, size) in HELPERS.items()]


def value_struct_shapes() -> list:
    shapes = []
    for name, (methods, statics, getsets, fields, mixed, size) in VALUE_STRUCTS.items():
        shapes.append(Shape("value" + name, name, _instance(methods) + _static(CASTS) + _static(statics),
                            getsets.split(), ("kCompare", "kInit", "kNew"), size, home="", attribute=name,
                            marks=[(CASTABLE_MARK, "true", [])],
                            installed=["_field_%d" % i for i in range(fields)] + mixed,
                            capsules=["_C_APITV1_" + name, "_C_APIT_" + name]))
    return shapes


def _class_methods(module: Module, t) -> list:
    """The method table of a class's wrapper type, in its order."""
    methods = _instance("__enter__ __exit__") if t.context_manager else []
    if t.collection:
        methods += [(name, False) for name, _, _ in COLLECTION_METHODS]
    methods += [(m.py_name, m.static) for m in t.table_methods()]
    lent = 0
    for name in t.lends:
        lender = module.find(name, t.submodule).table_methods()
        lent += len(lender)
        methods += [(m.py_name, m.static) for m in lender]
    if not any(m.py_name == "get_type" for m in t.methods):
        methods.append(("get_type", False))
    methods += [("set_" + p.py_name, True) for p in t.static_properties if p.writable]
    methods += [(name, name != "_cast_from") for name in
                ("_type_of", "_cast_to", "_cast_from", "_reinterpret_obj", "_cast_as", "_is_assignable")]
    if len(methods) != t.method_table_size(lent):
        raise ValueError("%s: %d methods where the wrapper type has %d" % (t.name, len(methods),
                                                                           t.method_table_size(lent)))
    return methods


def _class_slots(module: Module, t) -> tuple:
    slots = CLASS_SLOTS
    if t.iterable == "builtin" or (t.iterable and has_iteration(module, t.iterable)):
        slots += ("kIter",)
    if t.item and t.collection:
        slots += COLLECTION_SEQUENCE + ("kSqItem", "kMpLength", "kMpSubscript")
    elif t.item:
        slots += ("kSqItem",) + (("kSqAssItem",) if t.item_set else ())
    return slots


def class_shapes(module: Module) -> list:
    shapes = []
    for t in module.types:
        base = t.base or t.interop_base
        marks = _wrapper_marks([type_record(module, i, t.submodule) for i in t.interfaces],
                               "ellipsis" if t.kind == "structure" else "none")
        shapes.append(Shape(
            sym(t, "wrpPy_tyds"), ("%s.%s" % (t.submodule, t.python_path)).lstrip("."), _class_methods(module, t),
            (([COLLECTION_LENGTH[0]] if t.collection else []) + [p.py_name for p in t.properties]),
            _class_slots(module, t), base=type_record(module, base, t.submodule) if base else None, home=t.submodule,
            attribute=t.name, outer=sym(module.find(t.nested_in, t.submodule), "wrpPy_tyds") if t.nested_in else None,
            marks=marks, installed=[p.py_name for p in t.static_properties] + [st.py_name for st, _ in t.mixed_pairs()],
            capsules=["_C_APIT_" + t.capsule_key] if t.capsule else []))
    return shapes


# ---- the modules and the order they are built in -----------------------------------


def _ready_first(module: Module, path: str) -> list:
    """The types a builder readies before its classes: as the model states
    them, else the interop kinds its classes are marked with or built on."""
    if module.ready_first_by_module:
        return [type_record(module, name, path) for name in module.ready_first(path)]
    kinds = ["_IDisposableWrapper"] if path or module.submodules else []
    for t in module.types:
        if t.submodule == path:
            for name in t.interfaces + ((t.interop_base,) if t.interop_base else ()):
                if name.startswith("_") and name not in kinds:
                    kinds.append(name)
    return [type_record(module, name, path) for name in kinds]


@dataclass
class Step:
    """One (sub-)module: what it readies, its enumerations and the types it holds."""
    path: str
    parent: Optional[str]
    ready: list
    enums: list
    placed: list
    values: tuple = ()


def build_steps(module: Module, shapes: list, root_first: list, root_last: list) -> list:
    """Every (sub-)module in build order: each builds its own sub-modules
    first; `_wrpgen` comes after the root. The root readies `root_first`
    before its classes and `root_last` after them (keys of shapes)."""
    def held(path):
        return [s.key for s in shapes if s.home == path]

    def classes(path):
        return [sym(t, "wrpPy_tyds") for t in module.types if t.submodule == path]

    def post_order(path):
        out = []
        for child in module.children_of(path):
            out += post_order(child.path)
            out.append(Step(child.path, path, _ready_first(module, child.path) + classes(child.path),
                            module.enums_of(child.path), held(child.path)))
        return out

    root = Step("", None, root_first + _ready_first(module, "") + classes("") + root_last, module.enums_of(""),
                held(""), ROOT_VALUES)
    return post_order("") + [root,
                             Step("_wrpgen._interop", "_wrpgen", held("_wrpgen._interop"), [], held("_wrpgen._interop")),
                             Step("_wrpgen._generic", "_wrpgen", held("_wrpgen._generic"), [], held("_wrpgen._generic")),
                             Step("_wrpgen", "", [], [], [])]


# ---- the C++ source --------------------------------------------------------------

TEMPLATE = Path(__file__).resolve().with_name("import_floor.cpp.in")


def _c(text: str) -> str:
    return '"%s"' % text


def render(module: Module, name: str) -> str:
    helpers, values = helper_shapes(), value_struct_shapes() if module.value_structs else []
    shapes = class_shapes(module) + values + helpers + interop_shapes() + generic_shapes(module)
    index = {s.key: i for i, s in enumerate(shapes)}
    if len(index) != len(shapes):
        raise ValueError("two types share a key")
    steps = build_steps(module, shapes, [s.key for s in helpers], [s.key for s in values])
    out = []
    for i, s in enumerate(shapes):
        rows = "".join("    {%s, stub, %s, nullptr},\n" % (_c(n), "METH_NOARGS | METH_STATIC" if st else "METH_NOARGS")
                       for n, st in s.methods)
        out.append("PyMethodDef methods_%d[] = {\n%s    {nullptr, nullptr, 0, nullptr},\n};\n" % (i, rows))
        if s.getsets:
            rows = "".join("    {%s, get_stub, nullptr, nullptr, nullptr},\n" % _c(n) for n in s.getsets)
            out.append("PyGetSetDef getset_%d[] = {\n%s    {nullptr, nullptr, nullptr, nullptr, nullptr},\n};\n"
                       % (i, rows))
    tables = "".join(out)
    type_rows = ",\n".join('    {"%s.%s", %d, %s, methods_%d, %s, %d}'
                           % (name, s.name, s.basic_size, " | ".join(s.slots) or "0", i,
                              ("getset_%d" % i) if s.getsets else "nullptr", index[s.base] if s.base else -1)
                           for i, s in enumerate(shapes))

    marks, members, placements, installed, capsules, enums, member_names, module_rows, ready = ([] for _ in range(9))
    modules = [step.path for step in steps]
    for step in steps:
        place_begin, capsule_begin, enum_begin = len(placements), len(capsules), len(enums)
        ready_begin = len(ready)
        ready += [index[key] for key in step.ready]
        for key in step.placed:
            s = shapes[index[key]]
            mark_begin, installed_begin = len(marks), len(installed)
            for attribute, kind, keys in s.marks:
                marks.append("{%s, kMark_%s, %d, %d}" % (_c(attribute), kind, len(members), len(members) + len(keys)))
                members += [index[k] for k in keys]
            installed += [_c(n) for n in s.installed]
            placements.append("{%d, %d, %s, %d, %d, %d, %d}" % (
                index[key], index[s.outer] if s.outer else -1, _c(s.attribute), mark_begin, len(marks),
                installed_begin, len(installed)))
            capsules += ['{"%s.%s", %s, %d}' % (name, c, _c(c), index[key]) for c in s.capsules]
        for e in step.enums:
            qualname = "%s.%s" % (e.submodule, e.name) if e.submodule else e.name
            enums.append("{%s, %s, %d, %d, %dLL}" % (_c(e.name), _c(qualname), len(member_names),
                                                    len(member_names) + len(e.members), e.first_value))
            member_names += [_c(py) for py, _ in e.members]
        full = "%s.%s" % (name, step.path) if step.path else name
        module_rows.append("    {%s, %s, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d}" % (
            _c(full), _c(step.path.rpartition(".")[2]), modules.index(step.parent) if step.parent is not None else -1,
            ready_begin, len(ready), enum_begin, len(enums), place_begin, len(placements), capsule_begin, len(capsules),
            len(step.values)))

    def table(rows, empty):
        return ",\n".join("    %s" % r for r in rows) if rows else "    %s" % empty

    return TEMPLATE.read_text(encoding="utf-8") % dict(
        name=name, api="api/%s" % module.word, type_count=len(shapes), module_count=len(steps), tables=tables,
        type_rows=type_rows, module_rows=",\n".join(module_rows),
        ready=table([str(r) for r in ready], "-1"), marks=table(marks, "{nullptr, kMark_none, 0, 0}"),
        members=table([str(m) for m in members], "-1"), installed=table(installed, "nullptr"),
        placements=table(placements, "{-1, -1, nullptr, 0, 0, 0, 0}"),
        capsules=table(capsules, "{nullptr, nullptr, -1}"), enums=table(enums, "{nullptr, nullptr, 0, 0, 0LL}"),
        member_names=table(member_names, "nullptr"),
        root_values=", ".join(_c(v) for v in ROOT_VALUES),
        enum_methods="".join("    {%s, stub, %s, nullptr},\n" % (_c(n), ("METH_O" if one else "METH_NOARGS") +
                                                                 (" | METH_STATIC" if static else ""))
                             for n, static, one in CAST_MEMBERS))


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--api", required=True, type=Path)
    parser.add_argument("--name", required=True)
    parser.add_argument("--out", required=True, type=Path)
    args = parser.parse_args(argv)
    text = render(load(args.api), args.name)
    args.out.parent.mkdir(parents=True, exist_ok=True)
    if not args.out.exists() or args.out.read_text(encoding="utf-8") != text:
        args.out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
