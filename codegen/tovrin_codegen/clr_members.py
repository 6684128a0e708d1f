"""The wrapper type of a model type for the real runtime: every delegate the
module binds, in binding order, as a C# entry point that calls the managed
member of the same name on the real type directly and hands the result back
as the native side expects it. A member the runtime version lacks raises the
managed MissingMethodException instead."""

from __future__ import annotations

from . import kinds
from .clr_common import ClrEmitError, cast_members, cs_name, cs_params, cs_type, entry, failure, wrapper_class
from .generic_callbacks import reader_slot
from .model import Module, Param, TypeDef
from .signatures import all_signatures, value_by_ref

# Kinds that cross as the C# number itself.
_NUMBERS = ("int", "int8", "int16", "int64", "uint8", "uint16", "uint32", "uint64", "float", "float32")
_ELEMENT_NAMES = {"str": "System.String", "object": "System.Object"}


def _managed(module: Module, kind: str, scope: str) -> str:
    """The C# type of an element or model type."""
    t = module.find(kind, scope)
    if t is not None:
        return cs_name(t.managed_name)
    if kind in _ELEMENT_NAMES:
        return cs_name(_ELEMENT_NAMES[kind])
    raise ClrEmitError("the C# emitter has no managed type for %r" % kind)


def _array_arg(module: Module, t: TypeDef, element: str, a: str) -> str:
    """An array argument: null, a managed array, or a Python list or sequence
    read through the element's item readers."""
    slots = (reader_slot(module, element, "list"), reader_slot(module, element, "seq"))
    if slots[0] < 0:
        raise ClrEmitError("%s: the array of %s has no item readers" % (t.name, element))
    target = kinds.resolve_arg(module, dict(module.item_readers)[element]).target
    if target == "VariantArg":
        return "ArrayArgs.OfVariants(%s, %d, %d)" % ((a,) + slots)
    if target == "PyInterimArgBuilder":
        return "ArrayArgs.OfHandles<%s>(%s, %d, %d)" % ((_managed(module, element, t.submodule), a) + slots)
    raise ClrEmitError("%s: the C# emitter reads no array items of %s" % (t.name, element))


def _arg(module: Module, t: TypeDef, kind: str, a: str) -> str:
    """The managed value of one argument `a` of kind `kind`."""
    if kinds.nullable_element(kind):
        raise ClrEmitError("%s: the C# emitter passes no nullable argument (%s)" % (t.name, kind))
    if kind == "str":
        return "Strings.From(%s)" % a
    if kind == "bool":
        return "%s != 0" % a
    if kind == "char":
        return "(char)%s" % a
    if kind in _NUMBERS:
        return a
    if kind == "UUID":
        return "Arguments.Guid(%s)" % a
    if kind == "object":
        return "PyValues.FromPython(%s)" % a
    if kind.endswith("[]"):
        return _array_arg(module, t, kind[:-2], a)
    target = module.find(kind, t.submodule)
    if target is None:
        raise ClrEmitError("%s: the C# emitter passes no argument of kind %r" % (t.name, kind))
    if kinds.resolve_arg(module, kind).target == "VariantArg":
        return "(%s)Bridge.Operand(%s)" % (cs_name(target.managed_name), a)
    return "(%s)Handles.Get(%s)" % (cs_name(target.managed_name), a)


def _by_ref(module: Module, t: TypeDef, p, n: int, local: str) -> tuple:
    """(statement declaring the local the managed member writes, statement
    handing it back) of a by-reference parameter passed as arguments n and
    n + 1: a value kind as its value and a pointer of its type, an open kind
    as a variant and a slot for a new Python object."""
    if value_by_ref(module, p.kind) and (p.kind in _NUMBERS or p.kind == "bool"):
        managed = "bool" if p.kind == "bool" else cs_type(kinds.resolve_arg(module, p.kind).c_param)
        back = "%s ? (byte)1 : (byte)0" % local if p.kind == "bool" else local
    elif p.kind == "object":
        managed, back = "object", "PyValues.ToPython(%s)" % local
    else:
        raise ClrEmitError("%s: the C# emitter passes no %s by reference" % (t.name, p.kind))
    if p.out:
        return "%s %s;" % (managed, local), "*a%d = %s;" % (n + 1, back)
    return "%s %s = %s;" % (managed, local, _arg(module, t, p.kind, "a%d" % n)), "*a%d = %s;" % (n + 1, back)


def _call_args(module: Module, t: TypeDef, params, first: int) -> tuple:
    """(the call's argument list, statements before the call, statements
    after it) for the model parameters from native argument `first` on."""
    args, before, after, n = [], [], [], first
    for i, p in enumerate(params):
        if p.by_ref:
            local = "r%d" % i
            declare, back = _by_ref(module, t, p, n, local)
            before.append(declare)
            after.append(back)
            args.append("%s %s" % ("out" if p.out else "ref", local))
            n += 2
        else:
            args.append(_arg(module, t, p.kind, "a%d" % n))
            n += 1
    return ", ".join(args), before, after


def _result(module: Module, t: TypeDef, kind, call: str, params) -> str:
    """The statements that hand the result of `call` back."""
    if kind is None:
        return "%s;" % call
    out = "a%d" % (len(params) - 1)
    if kind == "bool":
        return "return %s ? (byte)1 : (byte)0;" % call
    if kind == "char":
        return "return (ushort)%s;" % call
    if kind in _NUMBERS:
        return "return %s;" % call
    if kind in ("ready", "str", "object"):
        return "return PyValues.ToPython(%s);" % call
    if kind == "UUID":
        return "Results.Guid(%s, %s);" % (call, out)
    if kind == "btpobj":
        return "Results.Collection(%s, %s);" % (call, out)
    found = module.find(kind, t.submodule)
    if kind.endswith("[]") or (found is not None and found.kind != "interface"):
        return "return Handles.New(%s);" % call
    raise ClrEmitError("%s: the C# emitter hands back no result of kind %r" % (t.name, kind))


def _lacking_entry(name: str, ret: str, params, managed_type: str, member: str) -> str:
    return """        // Not in this runtime version.
        static %s %s(%s)
        {
            Bridge.Report(Lacking.Member("%s", "%s"));
            %s
        }
""" % (ret, name, cs_params(params), managed_type, member, failure(ret))


def _members(module: Module, t: TypeDef):
    """(delegate, managed member, static, params, result kind) of every
    delegate but the casts, in binding order."""
    for c in t.constructors:
        yield "ctor_%03d_%s" % (c.number, t.name), None, True, c.params, t.name
    for m in t.methods:
        for o in m.own_overloads:
            if o.pinned:
                raise ClrEmitError("%s: the C# emitter writes no pinned member (%s)" % (t.name, o.delegate))
            yield o.delegate, o.managed, o.static, o.params, o.result
    for p in t.properties + t.static_properties:
        yield p.getter, p.managed, p.static, (), p.kind
        if p.writable:
            yield p.setter, p.managed, p.static, (Param("value", p.kind),), None


def type_source(module: Module, t: TypeDef, lacking: frozenset) -> str:
    """The C# wrapper type of one model type."""
    if t.item:
        raise ClrEmitError("%s: the C# emitter writes no item access" % t.name)
    managed = cs_name(t.managed_name)
    signatures = {name: (ret, params) for name, ret, params in all_signatures(module, t)}
    out = []
    for name, member, static, params, result in _members(module, t):
        native_ret, native_params = signatures[name]
        ret = cs_type(native_ret)
        if member is not None and "%s.%s" % (t.managed_name, member) in lacking:
            out.append(_lacking_entry(name, ret, native_params, t.managed_name, member))
            continue
        args, before, after = _call_args(module, t, params, 0 if static else 1)
        owner = managed if static else "((%s)Bridge.Target(a0))" % managed
        if member is None:
            call = "new %s(%s)" % (managed, args)
        elif name.startswith(("set_", "setsa_")):
            call = "%s.%s = %s" % (owner, member, args)
        elif name.startswith(("get_", "getsa_")):
            call = "%s.%s" % (owner, member)
        else:
            call = "%s.%s(%s)" % (owner, member, args)
        lines = list(before)
        if after:
            # The by-reference values go back after the call, before its result.
            lines.append("%s;" % call if result is None else "var result = %s;" % call)
            lines += after
            call = "result"
        if result is not None or not after:
            lines.append(_result(module, t, result, call, native_params))
        body = "\n".join("                " + line for line in lines)
        out.append(entry(name, ret, native_params, body))
    out.append(cast_members(managed, t.cast_delegates, records=t.cast_source == "variant"))
    namespace, cls = wrapper_class(module, t)
    return """namespace %s
{
    // %s
    internal static unsafe class %s
    {
%s    }
}
""" % (namespace, t.managed_name, cls, "\n".join(out))
