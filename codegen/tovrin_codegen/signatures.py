"""The delegate signatures of a type's members, in binding order, as the
module declares them and as the stand-in does."""

from __future__ import annotations

from . import kinds
from .model import Module, Param, TypeDef


def value_by_ref(module: Module, kind: str) -> bool:
    """A by-reference parameter of a value kind (a number, a bool, an
    enumeration) passes its value and a pointer of its type; any other passes
    a variant and receives a Python object."""
    if kind == "object" or module.find(kind) is not None or kind.endswith("[]"):
        return False
    return kinds.is_known(module, kind, result=False) and kinds.is_known(module, kind, result=True) \
        and kinds.resolve_result(module, kind).c_return not in ("void", "PyObject*", "void*")


def _arg_params(module: Module, params, side: str) -> list[str]:
    out = []
    for p in params:
        if p.by_ref and value_by_ref(module, p.kind):
            k, r = kinds.resolve_arg(module, p.kind), kinds.resolve_result(module, p.kind)
            out += [k.c_param, r.c_return + "*"] if side == "module" else [k.standin, r.standin_return + "*"]
        elif p.by_ref:
            out += (["const VariantArg*", "PyObject**"] if side == "module" else ["const VariantArg*", "PyObj*"])
        elif kinds.nullable_element(p.kind):
            # The has-value flag, then the value.
            k = kinds.resolve_arg(module, kinds.nullable_element(p.kind))
            out += ["int32_t", k.c_param] if side == "module" else ["std::int32_t", k.standin]
        else:
            k = kinds.resolve_arg(module, p.kind)
            out.append(k.c_param if side == "module" else k.standin)
    return out


def pinned_params(module: Module, params, side: str) -> list[str]:
    """The parameters of a pinned path-data delegate after the handle."""
    module_side = side == "module"
    out, objects = [], []
    for p in params:
        if p.by_ref and p.kind.endswith("[]"):
            out += ["const VariantArg*", "void**"]
        elif p.by_ref:  # bytes
            out.append("const PyBytesArg*" if module_side else "const BytesArg*")
            objects.append("PyObject**" if module_side else "PyObj*")
        else:
            k = kinds.resolve_arg(module, p.kind)
            out.append(k.c_param if module_side else k.standin)
    return out + objects + ["void**"]


def delegate_signature(module: Module, t: TypeDef, name: str, instance: bool, params, result, side="module"):
    """(return type, [parameter types]) of one delegate."""
    handle = ["void*"] if instance else []
    args = handle + _arg_params(module, params, side)
    if result is None:
        return "void", args
    element = kinds.nullable_element(result)
    if element:
        # The value as the return value (a structure through its out-parameter),
        # the has-value flag through an out-parameter before it.
        r = kinds.resolve_result(module, element)
        flag = "int32_t*" if side == "module" else "std::int32_t*"
        if r.out:
            return "void", args + [flag, (r.out + "*") if side == "module" else r.out_standin]
        return (r.c_return if side == "module" else r.standin_return), args + [flag]
    r = kinds.resolve_result(module, result)
    if r.out:
        out = (r.out.replace("[16]", "*") + ("" if r.out.endswith("[16]") else "*")) if side == "module" \
            else r.out_standin
        return "void", args + [out]
    return (r.c_return if side == "module" else r.standin_return), args


CAST_SIGNATURES = {
    # delegate: (return, params) by cast source
    "btp_TypeOf": ("int32_t", ["void**"]),
    "btp_CastTo": ("int32_t", ["const VariantArg*", "void**"]),
    "btp_ReInterpretObj": ("int32_t", ["void*", "void**"]),
}


def cast_signature(t: TypeDef, name: str):
    if name in CAST_SIGNATURES:
        return CAST_SIGNATURES[name]
    source = "const VariantArg*" if t.cast_source == "variant" else "void*"
    if name == "btp_CastAs":
        return "int32_t", [source, "void**"]
    return "int32_t", [source]  # btp_IsAssignable


def all_signatures(module: Module, t: TypeDef, side="module"):
    """[(delegate, return, params)] in binding order."""
    sigs = []
    for c in t.constructors:
        sigs.append(("ctor_%03d_%s" % (c.number, t.name), "void*", _arg_params(module, c.params, side)))
    for m in t.methods:
        for o in m.own_overloads:
            if o.pinned:
                sigs.append((o.delegate, "int32_t",
                             ([] if o.static else ["void*"]) + pinned_params(module, o.params, side)))
                continue
            sigs.append((o.delegate,) + delegate_signature(module, t, o.delegate, not o.static, o.params,
                                                           o.result, side))
    for p in t.properties + t.static_properties:
        sigs.append((p.getter,) + delegate_signature(module, t, p.getter, not p.static, (), p.kind, side))
        if p.writable:
            sigs.append((p.setter,) + delegate_signature(module, t, p.setter, not p.static,
                                                         (Param("value", p.kind),), None, side))
    if t.item:
        sigs.append(("btp_SqGetItem", "int32_t", ["void*", "int32_t", item_out(module, t.item, side)]))
        if t.collection:
            # The item itself as the result: a new str, or a handle.
            sigs.append(("btp_SqGetItemNoCheck", item_out(module, t.item, side)[:-1], ["void*", "int32_t"]))
        if t.item_set:
            k = kinds.resolve_arg(module, t.item)
            sigs.append(("btp_SqSetItem", "int32_t", ["void*", "int32_t", k.c_param if side == "module" else k.standin]))
    for name in t.cast_delegates:
        sigs.append((name,) + cast_signature(t, name))
    return sigs


def item_out(module: Module, kind: str, side: str = "module") -> str:
    """The out-parameter of an item read: a handle (or a ready str object),
    a 32-bit integer, or an interface record."""
    t = module.find(kind)
    if t is not None and t.kind == "interface":
        return "PyObjectOutArg*"
    if kind in ("int",) or module.find_enum(kind):
        return "int32_t*" if side == "module" else "std::int32_t*"
    if kind == "str":
        return "PyObject**" if side == "module" else "PyObj*"
    return "void**"
