"""The generic instantiations of a module as a whole: which pieces an element
has, the delegates of their hosts, the Python types `_generic` readies and
what the shared declarations declare of them. The native files of the pieces
(generic_arrays, generic_iterables, generic_lists) and the stand-in's side
(standin_generic, standin_lists) build on this."""

from __future__ import annotations

from dataclasses import dataclass

from . import generic_elements as elements
from .model import Module


def element_of(module: Module, eid: str) -> str:
    g = module.generic(eid)
    return g.element if g is not None else next(e for e, i in module.arrays if i == eid)


def _piece(module: Module, element: str, piece: str) -> bool:
    g = next((g for g in module.generic_elements() if g.element == element), None)
    return g is not None and g.has(piece)


def has_python_type(module: Module, element: str) -> bool:
    """Whether the array of `element` has a Python type (else only its
    argument converter)."""
    return _piece(module, element, "array")


def has_element_code(module: Module, element: str) -> bool:
    """Whether the templates convert this element: every element kind of
    generic_elements. Arrays of value structures and of the scalars
    that have no kind there get their type, validity and cast protocol and
    keep the untyped sequence protocol of the interop array they derive
    from; their iterators have no element step."""
    return elements.element(module, element) is not None


def has_iteration(module: Module, eid: str) -> bool:
    """Whether the enumerable of `eid` lends a working iteration slot: its
    element conversion exists."""
    g = module.generic(eid)
    return g is not None and g.has("iterable") and has_element_code(module, g.element)


def typed_arrays(module: Module) -> list:
    return [(element, eid) for element, eid in module.arrays if has_python_type(module, element)]


# ---- the hosts ------------------------------------------------------------------------


# Binding order of an array host with a Python type; "E" stands for the
# element parameter (a handle, or a string record for str elements). An array
# without a Python type (Object[] here) binds only its assignability test.
ARRAY_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("SqContains", "int32_t", ["void*", "E"]),
    ("SqGetItem", "int32_t", ["void*", "int32_t", "O*"]),
    ("SqGetItemNoCheck", "O", ["void*", "int32_t"]),
    ("SqSetItem", "int32_t", ["void*", "int32_t", "E"]),
    ("SqSetItemNoChek", "void", ["void*", "int32_t", "E"]),
    ("MpSetItems", "int32_t", ["void*", "const VariantArg*", "int32_t", "int32_t", "int32_t"]),
    ("Reverse", "void", ["void*"]),
    ("Sort", "void", ["void*", "int32_t"]),
    ("IndexBy", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "E"]),
    ("CountOf", "int32_t", ["void*", "E"]),
    ("btp_TypeOf", "int32_t", ["void**"]),
    ("btp_CastTo", "int32_t", ["const VariantArg*", "void**"]),
    ("btp_ReInterpretObj", "int32_t", ["void*", "void**"]),
    ("btp_CastAs", "int32_t", ["void*", "void**"]),
    ("btp_IsAssignable", "int32_t", ["void*"]),
]
CONVERTER_ONLY = [("btp_IsAssignable", "int32_t", ["void*"])]
# The enumerable that gives an array its iteration slot, and the enumerator
# behind the iterator type (an interface-like kind: its casts take records).
ITERABLE_DELEGATES = [("GetEnumerator", "int32_t", ["void*", "PyObjectOutArg*"])]
# The list, collection, read-only list and read-only collection hosts of the
# generic sequences ("H": an element handle; the read-only list's elements
# cross as collection records).
LIST_DELEGATES = [
    ("SqGetItem", "int32_t", ["void*", "int32_t", "void**"]),
    ("SqGetItemNoCheck", "void*", ["void*", "int32_t"]),
    ("SqSetItem", "int32_t", ["void*", "int32_t", "void*"]),
    ("SqSetItemNoChek", "void", ["void*", "int32_t", "void*"]),
    ("Insert", "void", ["void*", "int32_t", "void*"]),
    ("RemoveAt", "int32_t", ["void*", "int32_t"]),
    ("Pop", "int32_t", ["void*", "int32_t", "int32_t", "void**"]),
    ("SqInplaceConcat", "int32_t", ["void*", "const VariantArg*"]),
    ("SqInplaceRepeat", "void", ["void*", "int32_t"]),
    ("MpSetItems", "int32_t", ["void*", "const VariantArg*", "int32_t", "int32_t", "int32_t"]),
    ("MpRemoveItems", "void", ["void*", "int32_t", "int32_t", "int32_t"]),
    ("Reverse", "void", ["void*"]),
    ("Sort", "void", ["void*", "int32_t"]),
    ("IndexBy", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "void*"]),
    ("CountOf", "int32_t", ["void*", "void*"]),
]
COL_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("Add", "void", ["void*", "void*"]),
    ("Remove", "int32_t", ["void*", "void*"]),
    ("Clear", "void", ["void*"]),
    ("SqInplaceConcat", "int32_t", ["void*", "const VariantArg*"]),
    ("SqInplaceRepeat", "void", ["void*", "int32_t"]),
    ("SqContains", "int32_t", ["void*", "void*"]),
    ("CountOf", "int32_t", ["void*", "void*"]),
]
ROLIST_DELEGATES = [
    ("SqGetItem", "int32_t", ["void*", "int32_t", "PyCollectionArg*"]),
    ("SqGetItemNoCheck", "void", ["void*", "int32_t", "PyCollectionArg*"]),
    ("SqContains", "int32_t", ["void*", "const VariantArg*"]),
    ("IndexBy", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "const VariantArg*"]),
    ("CountOf", "int32_t", ["void*", "const VariantArg*"]),
]
ROCOL_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("SqContains", "int32_t", ["void*", "const VariantArg*"]),
    ("CountOf", "int32_t", ["void*", "const VariantArg*"]),
]
ITER_DELEGATES = [
    ("MoveNext", "int32_t", ["void*", "O*"]),
    ("btp_TypeOf", "int32_t", ["void**"]),
    ("btp_CastTo", "int32_t", ["const VariantArg*", "void**"]),
    ("btp_CastAs", "int32_t", ["const VariantArg*", "void**"]),
    ("btp_IsAssignable", "int32_t", ["const VariantArg*"]),
]

# The cast members of the interface-like generic types: they take records.
VARIANT_CASTS = ITER_DELEGATES[1:]
LIST_DELEGATES += VARIANT_CASTS
ROLIST_DELEGATES += VARIANT_CASTS


def iterable_delegates(module: Module, eid: str) -> list:
    """The string iterable type's enumerable also answers its cast members."""
    g = module.generic(eid)
    return ITERABLE_DELEGATES + (VARIANT_CASTS if g is not None and g.has("string_iterable") else [])


def element_signatures(delegates, module: Module, element: str, standin: bool = False):
    """The delegates with the element's argument form for "E" and its out
    form for "O" (a handle for an element without a crossing of its own)."""
    el = elements.element(module, element)
    if el is None:
        e, o = "void*", "void*"
    else:
        e, o = (el.param_standin, el.out_standin) if standin else (el.param, el.out)

    def form(p):
        return {"E": e, "O": o, "O*": o + "*"}.get(p, p)

    def signature(n, r, ps):
        # A record element fills an out record where others are returned.
        if n == "SqGetItemNoCheck" and el is not None and el.nocheck_out:
            return n, "void", [form(p) for p in ps] + [form("O*")]
        return n, form(r), [form(p) for p in ps]
    return [signature(n, r, ps) for n, r, ps in delegates]


def array_delegates(module: Module, element: str):
    if not has_python_type(module, element):
        return CONVERTER_ONLY
    return element_signatures(ARRAY_DELEGATES, module, element)


def managed_type(eid: str, family: str = "Array") -> str:
    return "Tovrin.WrpGen.Generic.SiApi%s_%s" % (family, eid)


# The sequence types over a generic element: (piece, record stem, attribute
# prefix, [(host, managed family, delegates)]); the first host answers the casts.
SEQUENCE_TYPES = [
    ("list", "ilist", "_IListWrapper_", [("IList", "CntList", LIST_DELEGATES), ("ICol", "CntCollection", COL_DELEGATES)]),
    ("ro_list", "rolist", "_IReadOnlyListWrapper_",
     [("IRoList", "CntReadOnlyList", ROLIST_DELEGATES), ("IRoCol", "CntReadOnlyCollection", ROCOL_DELEGATES)]),
    ("string_iterable", "iterable", "_IterableWrapper_", []),
]


# ---- the Python types of `_generic` -------------------------------------------------

@dataclass(frozen=True)
class GenericType:
    tyds: str
    attribute: str
    fill: str
    additional: tuple = ()   # interop interface type records, in mark order
    implicit: tuple = ()


LIST_INTERFACES = ("wrpPye_tyds_IListWrapper", "wrpPye_tyds_IColWrapper", "wrpPye_tyds_IterableWrapper")
ITER_ADDITIONAL = ("wrpPye_tyds_IDisposableWrapper", "wrpPye_tyds_IterWrapper")
ITER_IMPLICIT = ("wrpPye_tyds_IterWrapper", "wrpPye_tyds_IDisposableWrapper")

# The interop kinds the enumerable-like generic types are marked with.
ITERABLE_MARK = ("wrpPye_tyds_IterableWrapper",)
_GENERIC_KINDS = {
    "_IterableWrapper_": ("iterable", ITERABLE_MARK),
    "_ArrayWrapper_": ("array", LIST_INTERFACES),
    "_IterWrapper_": ("iter", ITER_ADDITIONAL),
    "_IListWrapper_": ("ilist", ITERABLE_MARK),
    "_IReadOnlyListWrapper_": ("rolist", ITERABLE_MARK),
}


def _ordered_generic_types(module: Module) -> list:
    out = []
    for attribute in module.generic_order:
        prefix, eid = attribute.rsplit("_", 1)
        stem, marks = _GENERIC_KINDS[prefix + "_"]
        marks = tuple(marks)
        g = module.generic(eid)
        # The string array is also marked with the string iterable type.
        if stem == "array" and g is not None and g.has("string_iterable"):
            marks += ("wrpPygn_tyds_iterable_%s" % eid,)
        implicit = ITER_IMPLICIT if stem == "iter" else marks
        out.append(GenericType("wrpPygn_tyds_%s_%s" % (stem, eid), attribute, "wrpPygn_tyfl_%s_%s" % (stem, eid),
                               marks, implicit))
    return out


def generic_types(module: Module) -> list:
    """The Python types of `_generic`, in the order the builder takes them:
    as the module states it, else the arrays, then the iterators over their
    elements."""
    if module.generic_order:
        return _ordered_generic_types(module)
    out = [GenericType("wrpPygn_tyds_array_%s" % eid, "_ArrayWrapper_%s" % eid, "wrpPygn_tyfl_array_%s" % eid,
                       LIST_INTERFACES, LIST_INTERFACES) for _, eid in typed_arrays(module)]
    out += [GenericType("wrpPygn_tyds_iter_%s" % eid, "_IterWrapper_%s" % eid, "wrpPygn_tyfl_iter_%s" % eid,
                        ITER_ADDITIONAL, ITER_IMPLICIT) for _, eid in typed_arrays(module)]
    return out


# ---- the shared declarations ---------------------------------------------------------

def declarations(module: Module, g) -> list:
    """What the module's shared header declares of the instantiations of one
    element."""
    eid, lines = g.eid, []
    if g.has("array") or g.has("args"):
        lines.append("int wrpPygn_conv_py_to_clr_array_%s(PyObject* object, VariantArg* target) noexcept;" % eid)
    if g.has("array"):
        lines += ["extern PyTypeObject wrpPygn_tyds_array_%s;" % eid, "void wrpPygn_tyfl_array_%s();" % eid,
                  "bool wrpPygn_is_not_valid_array_%s(std::string& message);" % eid]
    if g.has("iterable"):
        lines += ["extern PyTypeObject wrpPygn_tyds_iter_%s;" % eid, "void wrpPygn_tyfl_iter_%s();" % eid,
                  "bool wrpPygn_is_not_valid_iterable_%s(std::string& message);" % eid]
        if has_element_code(module, g.element):
            lines.append("PyObject* wrpPygn_bltp_iterable_%s_iter(PyObject* object) noexcept;" % eid)
    if g.has("string_iterable"):
        lines.append("int wrpPygn_conv_py_to_clr_iterable_%s(PyObject* object, VariantArg* target) noexcept;" % eid)
    for piece, stem, _, _ in SEQUENCE_TYPES:
        if g.has(piece):
            lines += ["extern PyTypeObject wrpPygn_tyds_%s_%s;" % (stem, eid), "void wrpPygn_tyfl_%s_%s();" % (stem, eid)]
    return lines
