"""The generic kinds of a module for the real runtime: per element with an
array type, "Tovrin.WrpGen.Generic.SiApiArray_<H>" over real arrays of the
element, its enumerable and its enumerator; per element with only an array
argument, the array's assignability test. Each delegate forwards to the
shared members of clr/wrappers (ArrayMembers) with the way its element
crosses."""

from __future__ import annotations

from . import generic_elements as elements
from .clr_common import ClrEmitError, cast_members, cs_name, cs_type, forward, split_name
from .generics import ITER_DELEGATES, ITERABLE_DELEGATES, array_delegates, element_signatures, has_python_type, \
    managed_type
from .model import Module

# The array members and the ArrayMembers member each forwards to; the
# element arguments (handles or string records) pass as addresses.
_ARRAY_CALLS = {
    "SqLength": "Length", "SqContains": "Contains", "SqGetItem": "GetItem", "SqGetItemNoCheck": "GetItemNoCheck",
    "SqSetItem": "SetItem", "SqSetItemNoChek": "SetItemNoCheck", "MpSetItems": "SetItems", "Reverse": "Reverse",
    "Sort": "Sort", "IndexBy": "IndexBy", "CountOf": "CountOf", "GetEnumerator": "GetEnumerator",
    "MoveNext": "MoveNext",
}


def _element(module: Module, element: str) -> tuple:
    """(C# element type, IElement crossing) of an element."""
    el = elements.element(module, element)
    kind = el.kind if el is not None else None
    if kind == elements.STR:
        return "string", "StringElement"
    t = module.find(element)
    if kind == elements.CLASS and t is not None:
        managed = cs_name(t.managed_name)
        return managed, "HandleElement<%s>" % managed
    raise ClrEmitError("the C# emitter has no generic crossing of %r" % element)


def _kind(name: str, body: list) -> str:
    namespace, cls = split_name(name)
    return """namespace %s
{
    internal static unsafe class %s
    {
%s    }
}
""" % (namespace, cls, "".join(body))


def _forwarders(delegates, members: str) -> list:
    out = []
    for name, ret, params in delegates:
        if name.startswith("btp_"):
            continue
        args = ", ".join(("(IntPtr)a%d" if cs_type(p) == "StringArg*" else "a%d") % i for i, p in enumerate(params))
        out.append(forward(name, cs_type(ret), params, "%s.%s(%s)" % (members, _ARRAY_CALLS[name], args)))
    return out


def _casts(delegates, target: str, records: bool) -> str:
    return cast_members(target, [name for name, _, _ in delegates if name.startswith("btp_")], records)


def kinds_source(module: Module) -> str:
    """The C# generic kinds of the module."""
    out = []
    for element, eid in module.arrays:
        if not has_python_type(module, element):
            # An array argument only: the converter asks whether a managed
            # object is such an array.
            target = "%s[]" % (cs_name("System.Object") if element == "Object" else _element(module, element)[0])
            out.append(_kind(managed_type(eid), [cast_members(target, ["btp_IsAssignable"], records=False)]))
            continue
        item, crossing = _element(module, element)
        members = "ArrayMembers<%s, %s>" % (item, crossing)
        array = array_delegates(module, element)
        out.append(_kind(managed_type(eid), _forwarders(array, members) + [_casts(array, item + "[]", False)]))
        out.append(_kind(managed_type(eid, "Enumerable"), _forwarders(ITERABLE_DELEGATES, members)))
        iterator = element_signatures(ITER_DELEGATES, module, element)
        out.append(_kind(managed_type(eid, "Enumerator"),
                         _forwarders(iterator, members) +
                         [_casts(iterator, "System.Collections.Generic.IEnumerator<%s>" % item, True)]))
    for g in module.generic_elements():
        if any(g.has(piece) for piece in ("list", "ro_list", "string_iterable")) or \
                (g.has("iterable") and not g.has("array")):
            raise ClrEmitError("the C# emitter writes no generic %s of %s" % (", ".join(g.pieces), g.element))
    return "\n".join(out)

