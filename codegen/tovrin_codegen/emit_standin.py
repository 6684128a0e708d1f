"""The stand-in's managed side of a module's wrapper assembly, from the same
model: every delegate under its wrapper type name with its native signature.

    <assembly>.h    the behaviour of each delegate, one declaration per delegate
    <assembly>.cpp  the entry points (call log, scripted raises and results),
                    default behaviours and the member table

A default behaviour is defined weak: an assembly's hand-written sources give a
delegate real behaviour by defining the declared function.
"""

from __future__ import annotations

import dataclasses
import re

from .model import Module, TypeDef
from .signatures import all_signatures
from .standin_common import RECORD_SIZES as _RECORD_SIZES, cast_rows, namespace, sid
from . import kinds
from .standin_generic import instantiations, readable_elements


def _std(c: str) -> str:
    c = c.replace("PyObject*", "PyObj")
    return re.sub(r"(?<![:\w])(u?int(8|16|32|64)_t)", r"std::\1", c)


def _standin_sigs(module: Module, t: TypeDef):
    """[(delegate, return, params, kind info)] for the members that are not casts."""
    sigs = []
    for name, ret, params in all_signatures(module, t, side="standin"):
        if name in t.cast_delegates:
            continue
        sigs.append((name, _std(ret), [_std(p) for p in params]))
    return sigs


def _zero(ret: str) -> str:
    if ret == "void":
        return ""
    if ret.endswith("*") or ret == "PyObj":
        return "nullptr"
    return "false" if ret == "bool" else "0"


def _log(param: str, name: str) -> str:
    if param in ("void*", "const StringArg*", "bool", "std::int32_t", "std::int64_t", "std::uint8_t", "double",
                 "float", "const VariantArg*", "const BytesArg*"):
        return name
    if param.endswith("*") or param == "PyObj":
        return "Opaque{%s}" % name
    return "static_cast<std::int64_t>(%s)" % name


def _member_kinds(t: TypeDef) -> dict:
    """delegate -> (kind of the property it reads or writes, static)."""
    out = {}
    for p in t.properties + t.static_properties:
        out[p.getter] = ("get", p)
        out[p.setter] = ("set", p)
    return out


def _default(module: Module, t: TypeDef, name: str, ret: str, params: list) -> str:
    unused = "".join("    (void)a%d;\n" % i for i in range(len(params)))
    return unused + _default_body(module, t, name, ret, params).lstrip("\n")



def _item_body(module: Module, t: TypeDef, name: str, params: list) -> str:
    """Items of an object that holds them (a collection made by a test, or by
    hand-written behaviour); anything else has no items."""
    lines = ["    ObjectRef o = live(a0);", "    auto* items = dynamic_cast<ItemsObject*>(o.get());",
             "    if (!items || a1 < 0 || static_cast<std::size_t>(a1) >= items->items().size()) return 2;",
             "    Value& item = items->items()[static_cast<std::size_t>(a1)];"]
    if name == "btp_SqGetItemNoCheck":
        # No status: a position outside the items is a managed exception.
        lines[2] = ("    if (!items || a1 < 0 || static_cast<std::size_t>(a1) >= items->items().size()) {\n"
                    "        raise_managed(\"System.ArgumentOutOfRangeException\", \"Index was out of range.\");\n"
                    "        return nullptr;\n    }")
        if t.item == "str":
            lines.append("    return build_str(std::get_if<std::u16string>(&item) ? *std::get_if<std::u16string>(&item)"
                         " : std::u16string());")
        else:
            lines.append("    auto* v = std::get_if<ObjectRef>(&item);\n    return v && *v ? new_handle(*v) : nullptr;")
        return "\n".join(lines)
    out = params[2]
    if name == "btp_SqSetItem":
        value = {"const StringArg*": "to_utf16(a2)", "void*": "object_of(a2)", "std::int32_t": "static_cast<std::int64_t>(a2)"
                 }.get(out, "Value{}")
        lines.append("    item = %s;" % value)
    elif out == "PyObj*":
        lines.append("    *a2 = build_str(std::get_if<std::u16string>(&item) ? *std::get_if<std::u16string>(&item)"
                     " : std::u16string());\n    if (!*a2) return -1;")
    elif out == "std::int32_t*":
        lines.append("    *a2 = std::get_if<std::int64_t>(&item) ? static_cast<std::int32_t>(*std::get_if<std::int64_t>(&item)) : 0;")
    elif out == "PyObjectOutArg*":
        lines.append("    if (auto* v = std::get_if<ObjectRef>(&item); v && *v) {\n"
                     "        a2->handle = new_handle(*v);\n        a2->type_key = (*v)->type().key();\n    }")
    else:
        lines.append("    if (auto* v = std::get_if<ObjectRef>(&item); v && *v) *a2 = new_handle(*v);")
    lines.append("    return 0;")
    return "\n".join(lines)


def _default_body(module: Module, t: TypeDef, name: str, ret: str, params: list) -> str:
    role = _member_kinds(t).get(name)
    if name in ("btp_SqGetItem", "btp_SqGetItemNoCheck", "btp_SqSetItem"):
        return _item_body(module, t, name, params)
    if name.startswith("ctor_"):
        return "    return new_handle(make_object(type_%s()));" % sid(module, t)
    if role and role[1].static and role[0] == "get" and ret == "void*" and module.find(role[1].kind, t.submodule):
        # A static field of a class hands out a new object of its declared type
        # until a setter stored one.
        found = "    ObjectRef v = static_store_%s()->get<ObjectRef>(\"%s\");\n    if (v) return new_handle(v);\n" % (
            sid(module, t), role[1].managed)
        return found + "    return new_handle(make_object(type_%s()));" % sid(module, module.find(role[1].kind, t.submodule))
    if role:
        # Properties keep what was set: an instance's in its own store, a
        # static one in the type's. The arguments after the handle (a static
        # member has none) carry the value, or the has-value flag and then it.
        p = role[1]
        source = "static_store_%s()" % sid(module, t) if p.static else "live(a0)"
        values = ["a%d" % n for n in range(0 if p.static else 1, len(params))]
        if role[0] == "get":
            return _getter(module, p, ret, params[-1] if params else "", source, values)
        readable = readable_elements(module)
        if p.kind.endswith("[]") and p.kind[:-2] in readable:
            # A Python list or sequence is read item by item, as the managed
            # side reads it; the property keeps the array made of the items.
            return ("    Value read;\n    if (!read_array_arg_%s(%s, &read)) return;\n"
                    "    if (ObjectRef o = %s) o->set(\"%s\", read);" % (readable[p.kind[:-2]], values[-1], source, p.managed))
        return _setter(p, params[-1], source, values)
    if ret == "PyObj":
        return "    return py_none();"
    zero = _zero(ret)
    return "    return %s;" % zero if zero else ""


def _getter(module: Module, p, ret: str, last: str, source: str, values: list) -> str:
    """`last`: the last parameter's type; `values`: the out arguments (a
    nullable value's flag first)."""
    key = '"%s"' % p.managed
    lines = ["    ObjectRef o = %s;" % source, "    if (!o) return %s;" % (_zero(ret) or "")]
    if p.kind.endswith("?"):
        # A nullable value has one once a setter stored one.
        lines.append("    const Value* kept = o->find(%s);\n    *%s = kept && !std::holds_alternative<std::monostate>(*kept);"
                     % (key, values[0]))
        p, values = _element_property(p), values[1:]
    if ret == "bool":
        lines.append("    return o->get<bool>(%s);" % key)
    elif ret == "PyObj" and p.kind == "bytes":
        lines.append("    const Value* kept = o->find(%s);\n    if (!kept || !std::get_if<std::u16string>(kept)) return py_none();\n"
                     "    std::string bytes(kept_bytes(*std::get_if<std::u16string>(kept)));\n"
                     "    return build_bytearray(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());"
                     % key)
    elif ret == "PyObj" and p.kind == "object":
        # A Python object comes back as itself; a managed one is not made into
        # a Python object here.
        lines.append("    return object_from_kept(o->get<ObjectRef>(%s));" % key)
    elif ret == "PyObj":
        lines.append("    return build_str(o->get<std::u16string>(%s));" % key)
    elif ret == "void*":
        lines.append("    ObjectRef v = o->get<ObjectRef>(%s);\n    return v ? new_handle(v) : nullptr;" % key)
    elif ret in ("double", "float"):
        lines.append("    return static_cast<%s>(o->get<double>(%s));" % (ret, key))
    elif ret == "void" and len(values) == 1:
        lines[1] = "    if (!o) return;"
        lines.append(_out_from_store(p, last, key, values[0]))
    elif ret == "void":
        return ""
    else:
        if p.managed == "Count" and not p.static:
            # A collection's size: the items its object holds.
            lines.append("    if (auto* items = dynamic_cast<ItemsObject*>(o.get())) return static_cast<%s>(items->items().size());"
                         % ret)
        lines.append("    return static_cast<%s>(o->get<std::int64_t>(%s));" % (ret, key))
    return "\n".join(lines)


def _setter(p, param: str, source: str, values: list) -> str:
    """`param`: the value's parameter type; `values`: the value argument (a
    nullable value's flag first: without a value the property is cleared)."""
    key = '"%s"' % p.managed
    flag = None
    if p.kind.endswith("?"):
        flag, p = values[0], _element_property(p)
    v = values[-1]
    value = {"const StringArg*": "to_utf16({v})", "bool": "{v}", "double": "{v}", "float": "static_cast<double>({v})",
             "void*": "object_of({v})",
             # A stream keeps a Python file object by reference, an open-typed
             # property any Python value.
             "const VariantArg*": "kept_open_value({v})" if p.kind == "object" else "kept_stream({v})",
             "const BytesArg*": "{v} && {v}->length >= 0 ? Value(record_text({v}->data, static_cast<std::size_t>({v}->length)))"
                                " : Value{{}}"}.get(param, "static_cast<std::int64_t>({v})")
    if param == "const VariantArg*" and p.kind not in ("stream", "object"):
        # Only a stream or an open-typed property hands a Python object back;
        # an array or interface property keeps managed objects alone.
        value = "{v} && ({v}->kind == 0 || {v}->kind == 1) ? Value(object_of({v}->value)) : Value{{}}"
    if param == "const void*" and p.kind in _RECORD_SIZES:
        value = "record_text({v}, %d)" % _RECORD_SIZES[p.kind]
    elif param == "const std::uint8_t*":  # a GUID's 16 bytes
        value = "record_text({v}, 16)"
    value = value.format(v=v)
    if flag:
        value = "!%s ? Value{} : Value(%s)" % (flag, value)
    return "    if (ObjectRef o = %s) o->set(%s, %s);" % (source, key, value)


def _element_property(p):
    """A nullable property seen as its element kind."""
    return dataclasses.replace(p, kind=p.kind[:-1])


def _out_from_store(p, out: str, key: str, arg: str) -> str:
    """A getter whose value comes back through the out-parameter `arg` of
    type `out`: what the setter stored, else the zero value the caller filled in."""
    if out == "PyObjectOutArg*":
        text = ("    if (ObjectRef v = o->get<ObjectRef>(%s)) {\n        {a}->handle = new_handle(v);\n"
                "        {a}->type_key = v->type().key();\n    }" % key)
    elif out == "PyCollectionArg*":
        text = "    collection_from_kept(o->get<ObjectRef>(%s), {a});" % key
    elif out == "std::int64_t*":
        text = "    *{a} = o->get<std::int64_t>(%s);" % key
    elif out == "std::uint8_t*":
        text = "    record_from_text(o->get<std::u16string>(%s), {a}, 16);" % key
    elif out == "void*" and p.kind in _RECORD_SIZES:
        text = "    record_from_text(o->get<std::u16string>(%s), {a}, %d);" % (key, _RECORD_SIZES[p.kind])
    else:
        return "    (void)o;"
    return text.replace("{a}", arg)


def _array_reads(module: Module, t: TypeDef) -> dict:
    """{delegate: [(argument number, element identifier)]} of the array
    arguments of the type's methods and constructors that the managed side
    reads item by item."""
    readable = readable_elements(module)
    out = {}

    def reads(params, first):
        found, n = [], first
        for p in params:
            if p.by_ref or kinds.nullable_element(p.kind):
                n += 2
                continue
            if p.kind.endswith("[]") and p.kind[:-2] in readable:
                found.append((n, readable[p.kind[:-2]]))
            n += 1
        return found
    for c in t.constructors:
        out["ctor_%03d_%s" % (c.number, t.name)] = reads(c.params, 0)
    for m in t.methods:
        for o in m.own_overloads:
            out[o.delegate] = reads(o.params, 0 if o.static else 1)
    return {k: v for k, v in out.items() if v}


def header(module: Module) -> str:
    lines = ["// Generated by codegen from api/%s: do not edit." % module.word, "#pragma once", "",
             '#include "codegen/support/standin_support.h"', "", "namespace %s {" % namespace(module), ""]
    eids = sorted(set(readable_elements(module).values()))
    if eids:
        lines += ["bool read_array_arg_%s(const VariantArg* arg, Value* out);" % e for e in eids] + [""]
    for t in module.types:
        lines.append("// %s" % module.wrapper_type_name(t))
        lines.append("const RuntimeType& type_%s();" % sid(module, t))
        for name, ret, params in _standin_sigs(module, t):
            lines.append("%s %s_%s(%s);" % (ret, sid(module, t), name, ", ".join(params)))
        lines.append("")
    lines.append("}  // namespace %s" % namespace(module))
    return "\n".join(lines) + "\n"


def _type_section(module: Module, t) -> tuple[list[str], list[str]]:
    """The stand-in's type, default behaviours, entries and member lines of one type."""
    out, members = [], []
    n = sid(module, t)
    host = "kHost_%s" % n
    out.append('constexpr const char* %s = "%s";' % (host, module.wrapper_type_name(t)))
    # The base is defined first, so the stand-in's hierarchy matches the model's.
    base = module.find(t.base, t.submodule) if t.base else None
    # The interfaces of the model the type implements, so that casts to them
    # and interface results see what the managed type would.
    ifcs = [module.find(i, t.submodule) for i in t.interfaces if not i.startswith("_")]
    out.append("const RuntimeType& type_%s() {\n%s    static const RuntimeType& type = define_type({\"%s\", 0, "
               "\"%s\", {%s}, %s});\n    return type;\n}" % (n, ("    (void)type_%s();\n" % sid(module, base)) if base else "",
                                                        t.managed_name, base.managed_name if base else "",
                                                        ", ".join('"%s"' % i.managed_name for i in ifcs),
                                                        "true" if t.kind == "structure" else "false"))
    out.append("using Casts_%s = CastMembers<&type_%s, &%s>;" % (n, n, host))
    if t.static_properties:
        out.append("// What the static properties of the type keep, for the life of the process:\n"
                   "// never destroyed, so no Python object it holds is released after the\n"
                   "// interpreter has gone.\n[[maybe_unused]] ObjectRef static_store_%s() {\n"
                   "    static const ObjectRef* store = new ObjectRef(make_object(type_%s()));\n    return *store;\n}"
                   % (n, n))
    reads = _array_reads(module, t)
    for name, ret, params in _standin_sigs(module, t):
        decl = ", ".join("%s a%d" % (p, i) for i, p in enumerate(params))
        out.append("__attribute__((weak)) %s %s_%s(%s) {\n%s\n}" % (
            ret, n, name, decl, _default(module, t, name, ret, params)))
        logs = "".join(", " + _log(p, "a%d" % i) for i, p in enumerate(params))
        # A boolean crosses as a byte, whose low bits the native side reads:
        # a scripted result reaches it as it stands.
        entry_ret = "std::uint8_t" if ret == "bool" else ret
        scripted = ""
        if ret not in ("void", "PyObj", "void*"):
            scripted = "    if (call.has_result) return static_cast<%s>(call.result);\n" % entry_ret
        zero = _zero(ret)
        # The managed side reads the items of a Python list or sequence
        # passed for an array before it does anything else.
        read = "".join("    Value read%d;\n    if (!read_array_arg_%s(a%d, &read%d)) return%s;\n"
                       % (i, eid, i, i, (" " + zero) if zero else "") for i, eid in reads.get(name, ()))
        out.append("%s entry_%s_%s(%s) noexcept {\n    Call call = enter(%s, \"%s\"%s);\n"
                   "    if (call.raised) return%s;\n%s%s    return %s_%s(%s);\n}\n" % (
                       entry_ret, n, name, decl, host, name, logs, (" " + zero) if zero else "", read, scripted,
                       n, name, ", ".join("a%d" % i for i in range(len(params)))))
        members.append('    {%s, "%s", fn(&entry_%s_%s)},' % (host, name, n, name))
    members += cast_rows(host, "Casts_%s" % n, t.cast_delegates, records=t.cast_source == "variant")
    out.append("")
    return out, members


# Types per stand-in source file: one file of every type compiles for minutes
# (with the sanitizers most of all) and holds up the whole build.
TYPES_PER_FILE = 40


def sources(module: Module) -> dict:
    """{file name: text} of the assembly's managed side: the types, some per
    file, and the generic instantiations in a file of their own; each file
    registers its own member table."""
    chunks = [module.types[i:i + TYPES_PER_FILE] for i in range(0, len(module.types), TYPES_PER_FILE)] or [()]
    files = {}
    for number, chunk in enumerate(chunks):
        out, members = [], []
        for t in chunk:
            text, lines = _type_section(module, t)
            out += text
            members += lines
        name = "%s.cpp" % module.assembly if number == 0 else "%s_%d.cpp" % (module.assembly, number)
        files[name] = _source_file(module, out, members)
    array_text, array_members = instantiations(module)
    if array_members:
        files["%s_generic.cpp" % module.assembly] = _source_file(module, [array_text], array_members)
    return files


def _source_file(module: Module, body: list, members: list) -> str:
    out = ["// Generated by codegen from api/%s: do not edit." % module.word,
           '#include "%s.h"' % module.assembly, "", "#include <algorithm>", "#include <cstdint>", "#include <optional>",
           "#include <string>", "#include <unordered_map>", "#include <unordered_set>", "",
           "namespace %s {" % namespace(module), ""] + body
    out.append("""
template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

const MemberTable members{
%s
};

}  // namespace %s
""" % ("\n".join(members), namespace(module)))
    return "\n".join(out)
