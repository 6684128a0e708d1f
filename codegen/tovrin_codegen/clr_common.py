"""What the C# sources of a wrapper assembly for the real runtime share: the
C# form of a wrapper type's name, the C# types of the native delegate
signatures, the entry-point frame every member is written in, the cast
members, and the members the runtime version lacks.

Every entry point is a static method with a blittable signature that catches
every exception, reports it through the module's exception callback and
returns the failure value the native side expects; a `bool` crosses as a byte.
"""

from __future__ import annotations

from pathlib import Path

from .model import Module, ModelError

# The native parameter and return types of the module side, as C# declares them.
_CS_TYPES = {
    "void": "void", "void*": "IntPtr", "void**": "IntPtr*", "PyObject*": "IntPtr", "PyObject**": "IntPtr*",
    "bool": "byte", "int8_t": "sbyte", "uint8_t": "byte", "int16_t": "short", "uint16_t": "ushort",
    "int32_t": "int", "uint32_t": "uint", "int64_t": "long", "uint64_t": "ulong", "double": "double",
    "float": "float", "const PyStringArg*": "StringArg*", "const VariantArg*": "VariantArg*",
    "const uint8_t*": "byte*", "uint8_t*": "byte*", "PyCollectionArg*": "CollectionArg*",
    "PyObjectOutArg*": "ObjectOutArg*", "int32_t*": "int*",
}


class ClrEmitError(ModelError):
    """The model asks for something the C# emitter does not write."""


def cs_type(native: str) -> str:
    try:
        return _CS_TYPES[native]
    except KeyError:
        raise ClrEmitError("the C# emitter has no form for the native type %r" % native) from None


def cs_params(params) -> str:
    return ", ".join("%s a%d" % (cs_type(p), i) for i, p in enumerate(params))


def failure(ret: str) -> str:
    """The statement that ends a failed call of a delegate returning `ret` (C#)."""
    if ret == "void":
        return "return;"
    if ret in ("IntPtr", "IntPtr*"):
        return "return IntPtr.Zero;"
    return "return 0;"


def split_name(full: str) -> tuple:
    """(namespace, class) of a managed type name."""
    namespace, _, name = full.rpartition(".")
    return namespace, name


def wrapper_class(module: Module, t) -> tuple:
    """(namespace, class) of the wrapper type of a model type."""
    return split_name(module.wrapper_type_name(t))


def cs_name(managed: str) -> str:
    """A managed type as C# names it from anywhere: System.Object as `object`."""
    return {"System.Object": "object", "System.String": "string"}.get(managed, "global::" + managed)


def entry(name: str, ret: str, params, body: str) -> str:
    """One entry point: `body` (statements, indented by 16) runs under the
    frame that reports any exception and returns the failure value."""
    return """        static %s %s(%s)
        {
            try
            {
%s
            }
            catch (Exception e)
            {
                Bridge.Report(e);
                %s
            }
        }
""" % (ret, name, cs_params(params), body, failure(ret))


def forward(name: str, ret: str, params, call: str) -> str:
    """An entry point that hands its arguments to a shared member, which has
    its own frame."""
    return "        static %s %s(%s) { %s%s; }\n" % (ret, name, cs_params(params),
                                                    "" if ret == "void" else "return ", call)


# The cast members' native forms: a class-like kind takes handles for
# btp_CastAs and btp_IsAssignable, an interface-like one (or a wrapper type
# whose `cast_source` is variant) a record.
_CAST_PARAMS = {
    "btp_TypeOf": (["void**"], "Casts.TypeOf({t}, a0)"),
    "btp_CastTo": (["const VariantArg*", "void**"], "WrapperCasts.CastTo({t}, a0, a1)"),
    "btp_ReInterpretObj": (["void*", "void**"], "WrapperCasts.ReInterpretObj({t}, a0, a1)"),
    "btp_CastAs": (["{s}", "void**"], "WrapperCasts.CastAs({t}, a0, a1)"),
    "btp_IsAssignable": (["{s}"], "Casts.IsAssignable({t}, a0)"),
}


def cast_members(target: str, delegates, records: bool) -> str:
    """The cast delegates over the managed type `target` (a C# type name)."""
    source = "const VariantArg*" if records else "void*"
    out = []
    for name in delegates:
        params, call = _CAST_PARAMS[name]
        out.append(forward(name, "int", [p.format(s=source) for p in params], call.format(t="typeof(%s)" % target)))
    return "".join(out)


# ---- members the runtime lacks --------------------------------------------------

def load_lacking(path: Path, module: Module) -> frozenset:
    """The members of the model the runtime version lacks, from a list of
    "<managed type>.<member>" lines ('#' starts a comment). A line that names
    no member of the model is an error: the list is kept exact."""
    known = set()
    for t in module.types:
        names = [o.managed for m in t.methods for o in m.own_overloads]
        names += [p.managed for p in t.properties + t.static_properties]
        known.update("%s.%s" % (t.managed_name, n) for n in names)
    lacking = set()
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        entry_text = line.split("#", 1)[0].strip()
        if not entry_text:
            continue
        if entry_text not in known:
            raise ModelError("%s:%d: %r names no member of the model of %s" % (path, number, entry_text, module.word))
        lacking.add(entry_text)
    return frozenset(lacking)
