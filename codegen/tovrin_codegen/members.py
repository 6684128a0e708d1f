"""The entry points of a type's members: constructors, methods and their
overload groups, properties and item access, each parsing its arguments,
calling its delegate and converting the result."""

from __future__ import annotations

from . import kinds
from .model import Method, Module, Overload, Property, TypeDef
from .names import btpobj_declared_type, sym
from .signatures import value_by_ref


def _conv_ref(converter: str) -> str:
    return "fn_conv_element<&%s>" % converter


def _parse_lines(py_name: str, params, parse_args: list[tuple[str, str]], refusals: list[str],
                 indent="    ") -> list[str]:
    """The parse of one overload over its declared records: arguments that fit
    the parameters' shape go through the converters directly, a misfit goes
    to the argument parser, which words the error (its converters run as they
    would have). In a probe of an overload group, a misfit or an argument
    refused by its type alone passes the overload over without an error."""
    n = len(params)
    convert = " && ".join("%s(given[%d], %s)" % (c, i, target) for i, (c, target) in enumerate(parse_args)) or "true"
    passed_over = "!fit" + "".join(" || %s(given[%d])" % (r, i) for i, r in enumerate(refusals) if r)
    return [
        "%sPyObject* given[%d];" % (indent, max(n, 1)),
        "%sconst bool fit = call.fit(keywords, %d, given);" % (indent, n),
        "%sif (trial->probe && (%s)) {\n%s    trial->passed_over = true;\n%s    {fail}\n%s}"
        % (indent, passed_over, indent, indent, indent),
        "%sif (!fit || !(%s)) {" % (indent, convert),
        '%s    if (fit) {\n%s        pyg_converter_failed("%s");\n%s        {fail}\n%s    }' % (indent, indent, py_name, indent, indent),
        "%s    PyObject *args = nullptr, *kwargs = nullptr;" % indent,
        '%s    if (!call.parser_form(&args, &kwargs) ||\n%s        !PyArg_ParseTupleAndKeywords(args, kwargs, "%s", const_cast<char**>(keywords)%s)) {fail}'
        % (indent, indent, "O&" * n + ":" + py_name, "".join(", &%s, %s" % a for a in parse_args)),
        "%s}" % indent,
    ]


def _parse(module: Module, py_name: str, params, indent="    ") -> tuple[list[str], list[str]]:
    """Declarations and the parse call of one overload; the parse returns
    nullptr/-1 through `{fail}`. Returns (lines, passing expressions)."""
    lines = ["%sstatic const char* keywords[] = {%s};"
             % (indent, "".join('"%s", ' % p.name for p in params) + "nullptr")]
    parse_args, passing, refusals = [], [], []
    for i, p in enumerate(params):
        refusals.append(kinds.resolve_arg(module, p.kind).refuses if not p.by_ref and not kinds.nullable_element(p.kind)
                        else "")
        if p.by_ref and value_by_ref(module, p.kind):
            # The value goes in as item 0 (its zero without one); the output
            # comes back through a pointer of the result's type.
            k, r = kinds.resolve_arg(module, p.kind), kinds.resolve_result(module, p.kind)
            lines.append("%s%s a%d_in{};" % (indent, k.target, i))
            lines.append("%s%s a%d_out{};" % (indent, r.c_return, i))
            lines.append("%sPyParamByRef a%d(%s, &a%d_in);" % (indent, i, _conv_ref(k.converter), i))
            parse_args.append((_conv_ref("fn_conv_py_parbyref_to_clr_parbyref"), "&a%d" % i))
            passing.append("a%d_in, &a%d_out" % (i, i))
            continue
        if p.by_ref:
            lines.append("%sVariantArg a%d_in;" % (indent, i))
            lines.append("%sPyParamByRef a%d(%s, &a%d_in);"
                         % (indent, i, _conv_ref("fn_conv_py_variant_to_clr_variant"), i))
            parse_args.append((_conv_ref("fn_conv_py_parbyref_to_clr_parbyref"), "&a%d" % i))
            passing.append("&a%d_in" % i)
            continue
        element = kinds.nullable_element(p.kind)
        if element:
            # None leaves the flag at 0; any other value must pass the element's converter.
            k = kinds.resolve_arg(module, element)
            init = k.init.replace("{{}}", "{}")
            lines.append("%s%s a%d_v%s;" % (indent, k.target, i, (" = " + init) if init not in ("", "{}") else "{}"))
            lines.append("%sPyNullableArg a%d(%s, &a%d_v);" % (indent, i, _conv_ref(k.converter), i))
            parse_args.append((_conv_ref("fn_conv_py_nullable_to_clr_nullable"), "&a%d" % i))
            passing.append("a%d.has_value, %s" % (i, k.passing.format(t="a%d_v" % i)))
            continue
        k = kinds.resolve_arg(module, p.kind)
        if k.target == "uint8_t" and k.c_param.startswith("const uint8_t*"):
            lines.append("%suint8_t a%d[16] = {};" % (indent, i))
            parse_args.append((_conv_ref(k.converter), "a%d" % i))
        else:
            init = k.init.replace("{{}}", "{}")
            lines.append("%s%s a%d%s;" % (indent, k.target, i, (" = " + init) if init not in ("", "{}") else ""))
            parse_args.append((_conv_ref(k.converter), "&a%d" % i))
        passing.append(k.passing.format(t="a%d" % i))
    return lines + _parse_lines(py_name, params, parse_args, refusals, indent), passing


def _call_and_convert(module: Module, t: TypeDef, o_delegate: str, instance: bool, passing: list[str],
                      result, byrefs: list[int], member: str, indent="    ", value_outputs=None) -> list[str]:
    """The forwarder call and the result conversion (returns a new reference).
    `value_outputs`: by-reference parameter index -> the result kind of its value output."""
    value_outputs = value_outputs or {}
    args = (["handle_of(self)"] if instance else []) + passing
    lines = []
    if byrefs:
        # Outputs first, then the result: each is handed over in that order.
        lines.append("%sPyTrPyObjStack<%d> slots;" % (indent, len(byrefs) + 1))
        args = args[:]
        for n, i in enumerate(byrefs):
            if "&a%d_in" % i in args:  # an object output lands in its slot
                pos = args.index("&a%d_in" % i)
                args.insert(pos + 1, "slots[%d]" % n)
    element = kinds.nullable_element(result) if result else None
    r = kinds.resolve_result(module, element or result) if result else None
    call = "host()->%s(%s)" % (o_delegate, ", ".join(args))
    if element and r.out:
        # A structure with a has-value flag; without a value: None.
        call = "host()->%s(%s)" % (o_delegate, ", ".join(args + ["&has_value", "&r"]))
        lines += ["%sint32_t has_value = 0;" % indent, "%s%s r%s;" % (indent, r.out, r.out_init),
                  "%s%s;" % (indent, call), "%sif (PyErr_Occurred()) return nullptr;" % indent]
        value = "has_value ? %s : Py_NewRef_None()" % r.convert.format(r="r")
    elif element:
        # The value comes back with a has-value flag; without a value: None.
        call = "host()->%s(%s)" % (o_delegate, ", ".join(args + ["&has_value"]))
        lines += ["%sint32_t has_value = 0;" % indent, "%s%s r = %s;" % (indent, r.c_return, call),
                  "%sif (PyErr_Occurred()) return nullptr;" % indent]
        value = "has_value ? %s : Py_NewRef_None()" % r.convert.format(r="r")
    elif r is None:
        lines += ["%s%s;" % (indent, call), "%sif (PyErr_Occurred()) return nullptr;" % indent]
        value = None
    elif r.out:
        decl = "uint8_t r[16] = {};" if r.out.endswith("[16]") else "%s r%s;" % (r.out, r.out_init)
        ref = "r" if r.out.endswith("[16]") else "&r"
        call = "host()->%s(%s)" % (o_delegate, ", ".join(args + [ref]))
        lines += ["%s%s" % (indent, decl), "%s%s;" % (indent, call)]
        release = r.release.format(r="r")
        lines.append("%sif (PyErr_Occurred()) {%s return nullptr; }"
                     % (indent, (" " + release + ";") if release else ""))
        # Only the btpobj results name a declared type (a module may have none).
        value = (r.convert.format(r="r", declared=btpobj_declared_type(module)) if "{declared}" in r.convert
                 else r.convert.format(r="r"))
    else:
        lines.append("%s%s r = %s;" % (indent, r.c_return, call))
        release = r.release.format(r="r")
        lines.append("%sif (PyErr_Occurred()) {%s return nullptr; }"
                     % (indent, (" " + release + ";") if release else ""))
        if r.ready_object:
            lines.append('%sif (r == nullptr) return pyg_no_result("%s");' % (indent, member))
        value = r.convert.format(r="r")
    if not byrefs:
        lines.append("%sreturn %s;" % (indent, value if value else "Py_NewRef_None()"))
        return lines
    n = len(byrefs)
    lines.append("%s*slots[%d] = %s;" % (indent, n, value if value else "Py_NewRef_None()"))
    lines.append("%sif (*slots[%d] == nullptr) return nullptr;" % (indent, n))
    for k, i in enumerate(byrefs):
        if i in value_outputs:
            # A value output is converted like a result of its kind.
            lines.append("%s*slots[%d] = %s;" % (indent, k, value_outputs[i].convert.format(r="a%d_out" % i)))
            lines.append("%sif (*slots[%d] == nullptr) return nullptr;" % (indent, k))
        lines.append("%sif (*slots[%d] == nullptr) *slots[%d] = Py_NewRef_None();" % (indent, k, k))
        lines.append("%sif (fn_push_parbyref_outvalue(a%d.list, *slots[%d]) < 0) return nullptr;" % (indent, i, k))
        lines.append("%s++slots;" % indent)
    lines.append("%sPyObject* outcome = *slots[%d];" % (indent, n))
    lines.append("%s++slots;" % indent)
    lines.append("%sreturn outcome;" % indent)
    return lines


def _pinned_body(module: Module, t: TypeDef, o: Overload) -> list[str]:
    """The path-data form: by-reference arrays and byte arrays go in as item 0
    of their lists and come back as a new array wrapper and a ready byte
    array; the managed side may leave a pinned handle in the call's slot,
    which belongs to this call alone and is released on every path."""
    lines = ["    static const char* keywords[] = {%s};" % ("".join('"%s", ' % p.name for p in o.params) + "nullptr")]
    parse_args, passing, outs, objects, releases, pushes = [], [], [], [], [], []
    for i, p in enumerate(o.params):
        k = kinds.resolve_arg(module, p.kind)
        if p.by_ref:
            lines.append("    %s a%d_in%s;" % (k.target, i, "{}" if k.target == "VariantArg" else ""))
            lines.append("    PyParamByRef a%d(%s, &a%d_in);" % (i, _conv_ref(k.converter), i))
            parse_args.append((_conv_ref("fn_conv_py_parbyref_to_clr_parbyref"), "&a%d" % i))
        else:
            init = k.init.replace("{{}}", "{}")
            lines.append("    %s a%d%s;" % (k.target, i, (" = " + init) if init not in ("", "{}") else ""))
            parse_args.append((_conv_ref(k.converter), "&a%d" % i))
        if p.by_ref and p.kind.endswith("[]"):
            outs.append("    void* a%d_out = nullptr;" % i)
            passing += ["&a%d_in" % i, "&a%d_out" % i]
            releases.append("pyg_release_handle(a%d_out);" % i)
            # A wrapper that cannot be made fails the call (its handle goes with it).
            pushes.append((i, kinds.resolve_result(module, p.kind).convert.format(r="a%d_out" % i), True))
        elif p.by_ref:
            outs.append("    PyObject* a%d_out = nullptr;" % i)
            passing.append("a%d_in.get_info()" % i)
            objects.append("&a%d_out" % i)
            releases.append("Py_XDECREF(a%d_out);" % i)
            pushes.append((i, "a%d_out != nullptr ? a%d_out : Py_NewRef_None()" % (i, i), False))
        else:
            passing.append(k.passing.format(t="a%d" % i))
    lines += [l.replace("{fail}", "return nullptr;")
              for l in _parse_lines(o.py_name, o.params, parse_args, [""] * len(o.params))]
    lines.append("    trial->parsed = true;")
    lines += outs
    lines.append("    void* pinned = nullptr;")
    args = ([] if o.static else ["handle_of(self)"]) + passing + objects + ["&pinned"]
    lines.append("    int32_t r = host()->%s(%s);" % (o.delegate, ", ".join(args)))
    lines.append("    pyg_release_handle(pinned);")
    lines.append("    if (PyErr_Occurred()) {\n        %s\n        return nullptr;\n    }" % "\n        ".join(releases))
    # Every output is made before any list changes; the guard releases what
    # no list has taken when one step fails.
    lines.append("    PyTrPyObjStack<%d> slots;" % (len(pushes) + 1))
    for n, (i, value, can_fail) in enumerate(pushes):
        lines.append("    *slots[%d] = %s;" % (n, value))
        if can_fail:
            # The outputs not yet in the guard are released here.
            later = releases[n + 1:]
            lines.append("    if (*slots[%d] == nullptr) {%s\n        return nullptr;\n    }"
                         % (n, "".join("\n        " + r for r in later)))
    lines.append("    *slots[%d] = PyLong_FromLong(r);" % len(pushes))
    lines.append("    if (*slots[%d] == nullptr) return nullptr;" % len(pushes))
    for n, (i, _, _) in enumerate(pushes):
        lines.append("    if (fn_push_parbyref_outvalue(a%d.list, *slots[%d]) < 0) return nullptr;" % (i, n))
        lines.append("    ++slots;")
    lines.append("    PyObject* outcome = *slots[%d];" % len(pushes))
    lines.append("    ++slots;")
    lines.append("    return outcome;")
    return lines


def _overload_fn(module: Module, t: TypeDef, o: Overload) -> str:
    if o.pinned:
        return ("// %s\nPyObject* wrpPy_ovfn_%s(PyObject* self, PyCallArgs& call, PyTrial* trial) {\n"
                "    (void)self;\n%s\n}\n" % (o.delegate, o.delegate, "\n".join(_pinned_body(module, t, o))))
    lines, passing = _parse(module, o.py_name, o.params)
    lines = [l.replace("{fail}", "return nullptr;") for l in lines]
    lines.append("    trial->parsed = true;")
    if o.size_of:
        names = [p.name for p in o.params]
        size, buffer = names.index(o.size_of[0]), names.index(o.size_of[1])
        # The managed side reads `size` bytes of the buffer: never more than it holds.
        lines.append('    if (a%d > (a%d.get_info()->length < 0 ? 0 : a%d.get_info()->length)) {\n'
                     '        PyErr_SetString(PyExc_ValueError, "%s is larger than %s");\n        return nullptr;\n    }'
                     % (size, buffer, buffer, o.size_of[0], o.size_of[1]))
    byrefs = [i for i, p in enumerate(o.params) if p.by_ref]
    values = {i: kinds.resolve_result(module, p.kind) for i, p in enumerate(o.params)
              if p.by_ref and value_by_ref(module, p.kind)}
    lines += _call_and_convert(module, t, o.delegate, not o.static, passing, o.result, byrefs,
                               "%s.%s" % (t.name, o.py_name), value_outputs=values)
    return ("// %s\nPyObject* wrpPy_ovfn_%s(PyObject* self, PyCallArgs& call, PyTrial* trial) {\n"
            "    (void)self;\n%s\n}\n" % (o.delegate, o.delegate, "\n".join(lines)))


def inherited_overloads(module: Module, t: TypeDef, o: Overload) -> list[str]:
    """The exported functions of the base's overloads an inherited line stands for."""
    base = module.find(o.inherited_from, t.submodule)
    return [exported_overload_name(base, bm, n) for bm in base.methods if bm.py_name == o.py_name and not bm.static
            for n, _ in enumerate(bm.own_overloads)]


def exported_overload_name(t: TypeDef, m: Method, number: int) -> str:
    return "wrpPy_htgn_%s_%s_%03d_%s" % (t.host, t.name, number, m.py_name)


def exported_groups(module: Module, t: TypeDef) -> list[Method]:
    """The methods of `t` whose overloads a derived type's group tries."""
    wanted = set()
    for other in module.types:
        for m in other.methods:
            for o in m.overloads:
                if o.inherited_from and module.find(o.inherited_from, other.submodule) is t:
                    wanted.add(o.py_name)
    return [m for m in t.methods if m.py_name in wanted and not m.static]


def exported_overload_fns(module: Module, t: TypeDef) -> str:
    """Each overload of an inherited group under its exported name (a method
    without parameters gets its parsing form here, so that extra arguments
    fail its trial)."""
    out = []
    for m in exported_groups(module, t):
        for n, o in enumerate(m.own_overloads):
            out.append("PyObject* %s(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {\n"
                       "    return wrpPy_ovfn_%s(self, call, trial);\n}\n"
                       % (exported_overload_name(t, m, n), o.delegate))
    return "".join(out)


def lent_fn_name(t: TypeDef, m: Method) -> str:
    """The exported form of an interface's method that classes show as their own."""
    return "wrpPy_%s_%s_%s_000_%s" % ("hgfn" if m.is_group else "htfn", t.host, t.name, m.py_name)


def lending_interfaces(module: Module, t: TypeDef) -> bool:
    return t.kind == "interface" and any(module.find(n, o.submodule) is t for o in module.types for n in o.lends)


def lent_fns(module: Module, t: TypeDef) -> str:
    if not lending_interfaces(module, t):
        return ""
    out = []
    for m in t.table_methods():
        if m.has_params:
            out.append("PyObject* %s(%s) noexcept {\n    return %s(self, %s);\n}\n"
                       % (lent_fn_name(t, m), entry_params(m), method_fn_name(m), entry_args(m)))
        else:
            out.append("PyObject* %s(PyObject* self, PyObject* unused) noexcept {\n    return %s(self, unused);\n}\n"
                       % (lent_fn_name(t, m), method_fn_name(m)))
    return "".join(out)


def fastcall(m: Method) -> bool:
    """Methods with parameters take CPython's vector call where the
    interpreter has it (3.7 on; runtime/py_compat.h spells the convention
    per version), except the halves of a mixed member, which its descriptor
    calls with a tuple."""
    return m.has_params and not m.mixed


def entry_params(m: Method) -> str:
    if fastcall(m):
        return "PyObject* self, TOVRIN_METH_CALL_PARAMS"
    return "PyObject* self, PyObject* args, PyObject* kwargs"


def entry_args(m: Method) -> str:
    return "TOVRIN_METH_CALL_ARGS" if fastcall(m) else "args, kwargs"


def call_args(m: Method) -> str:
    """The entry point's arguments as the overloads read them."""
    return "PyCallArgs call(%s)" % entry_args(m)


def method_fn_name(m: Method) -> str:
    if m.mixed:
        return "wrpPy_mxfn_%03d_%s" % (0 if m.static else 1, m.py_name)
    return ("wrpPy_mgfn_000_%s" if m.is_group else "wrpPy_mtfn_000_%s") % m.py_name


def method_fn(module: Module, t: TypeDef, m: Method) -> str:
    name = method_fn_name(m)
    check = "    if (wrpPy_tybm_invalidate()) return nullptr;\n" if m.static else ""
    if not m.has_params:
        o = m.overloads[0]
        body = _call_and_convert(module, t, o.delegate, not o.static, [], o.result, [], "%s.%s" % (t.name, m.py_name))
        exported = _overload_fn(module, t, o) if m in exported_groups(module, t) else ""
        return exported + "PyObject* %s(PyObject* self, PyObject*) noexcept {\n    (void)self;\n%s%s\n}\n" % (
            name, check, "\n".join(body))
    overloads = "".join(_overload_fn(module, t, o) for o in m.own_overloads)
    if m.is_group:
        fns = []
        for o in m.overloads:
            if o.inherited_from:
                fns += ["&" + name for name in inherited_overloads(module, t, o)]
            else:
                fns.append("&wrpPy_ovfn_" + o.delegate)
        call = ("    static const PyOverloadFn overloads[] = {%s};\n"
                "    static_assert(%d <= kMaxOverloads, \"too many overloads\");\n"
                "    return pyg_run_overloads(self, call, overloads, %d);\n"
                % (", ".join(fns), len(fns), len(fns)))
    else:
        call = ("    PyTrial trial;\n    return wrpPy_ovfn_%s(self, call, &trial);\n"
                % m.overloads[0].delegate)
    return overloads + "PyObject* %s(%s) noexcept {\n%s    %s;\n%s}\n" % (
        name, entry_params(m), check, call_args(m), call)


def ctor_fns(module: Module, t: TypeDef) -> str:
    out = []
    for c in t.constructors:
        delegate = "ctor_%03d_%s" % (c.number, t.name)
        lines, passing = _parse(module, t.name, c.params)
        lines = [l.replace("{fail}", "return -1;") for l in lines]
        out.append("int wrpPy_ctfn_%03d_ctor(PyObject* self, PyCallArgs& call, PyTrial* trial) {\n"
                   "%s\n    trial->parsed = true;\n    void* handle = host()->%s(%s);\n"
                   '    return pyg_store_ctor_handle(self, handle, "%s");\n}\n'
                   % (c.number, "\n".join(lines), delegate, ", ".join(passing), delegate))
    fns = ", ".join("&wrpPy_ctfn_%03d_ctor" % c.number for c in t.constructors)
    if len(t.constructors) == 1:
        body = ("    PyCallArgs call(args, kwargs);\n    PyTrial trial;\n"
                "    return wrpPy_ctfn_000_ctor(self, call, &trial);\n")
    else:
        body = ("    static const PyCtorFn ctors[] = {%s};\n    return pyg_run_ctors(self, args, kwargs, ctors, %d);\n"
                % (fns, len(t.constructors)))
    out.append("int wrpPy_tybm_tp_init(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {\n%s}\n" % body)
    return "\n".join(out)


def property_fns(module: Module, t: TypeDef, p: Property) -> str:
    member = "%s.%s" % (t.name, p.py_name)
    if p.static:
        head = "PyObject* wrpPy_spvg_000_get_%s(PyObject*, void*) noexcept {\n" \
               "    if (wrpPy_tybm_invalidate()) return nullptr;\n" % p.py_name
        self_ref = "    PyObject* self = nullptr;\n    (void)self;\n"
    else:
        head = "PyObject* wrpPy_pafn_000_get_%s(PyObject* self, void*) noexcept {\n" % p.py_name
        self_ref = ""
    body = _call_and_convert(module, t, p.getter, not p.static, [], p.kind, [], member)
    text = head + self_ref + "\n".join(body) + "\n}\n"
    if p.writable:
        element = kinds.nullable_element(p.kind)
        k = kinds.resolve_arg(module, element or p.kind)
        init = k.init.replace("{{}}", "{}")
        decl = "    %s a0%s;\n" % (k.target, (" = " + init) if init not in ("", "{}") else "")
        passing = k.passing.format(t="a0")
        target = "&a0"
        if k.target == "uint8_t" and k.c_param.startswith("const uint8_t*"):  # a GUID's 16 bytes
            decl, target = "    uint8_t a0[16] = {};\n", "a0"
        if element:
            # None clears the value: the flag stays 0.
            decl = decl.replace(" a0", " a0_v") + "    PyNullableArg a0(%s, &a0_v);\n" % _conv_ref(k.converter)
            k = kinds.ArgKind("PyNullableArg", "fn_conv_py_nullable_to_clr_nullable", "", "", "")
            passing = "a0.has_value, " + passing.replace("a0", "a0_v")
        call_args = (["handle_of(self)"] if not p.static else []) + [passing]
        if p.static:
            text += ("PyObject* wrpPy_spvg_000_set_%s(PyObject*, PyObject* value) noexcept {\n"
                     "    if (wrpPy_tybm_invalidate()) return nullptr;\n%s"
                     "    if (!%s(value, %s)) return nullptr;\n    host()->%s(%s);\n"
                     "    if (PyErr_Occurred()) return nullptr;\n    Py_RETURN_NONE;\n}\n"
                     % (p.py_name, decl, _conv_ref(k.converter), target, p.setter, ", ".join(call_args)))
        else:
            text += ("int wrpPy_pafn_000_set_%s(PyObject* self, PyObject* value, void*) noexcept {\n"
                     '    if (value == nullptr) return pyg_refuse_delete(self, "%s");\n%s'
                     "    if (!%s(value, %s)) return -1;\n    host()->%s(%s);\n"
                     "    return PyErr_Occurred() ? -1 : 0;\n}\n"
                     % (p.py_name, p.py_name, decl, _conv_ref(k.converter), target, p.setter, ", ".join(call_args)))
    return text


def item_fns(module: Module, t: TypeDef) -> str:
    """The item getter (and setter) of a collection's sequence table."""
    kind = t.item
    member = "%s[]" % t.name
    target = module.find(kind)
    if target is not None and target.kind == "interface":
        decl, value, release = "PyObjectOutArg item{};", "fn_conv_clr_ifcimpl_to_py_ifcimpl(&item, &%s)" % sym(
            target, "wrpPy_tyds"), "pyg_release_handle(item.handle);"
    elif kind == "int" or module.find_enum(kind):
        decl, value, release = "int32_t item = 0;", "PyLong_FromLong(item)", ""
    elif kind == "str":
        decl, value, release = ("PyObject* item = nullptr;", "item != nullptr ? item : Py_NewRef_None()",
                                "Py_XDECREF(item);")
    else:
        r = kinds.resolve_result(module, kind)
        decl, value, release = "void* item = nullptr;", r.convert.format(r="item"), "pyg_release_handle(item);"
    text = ("PyObject* wrpPy_bltp_sq_item(PyObject* self, Py_ssize_t index) noexcept {\n"
             "    int32_t i = 0;\n    if (!fn_item_index(index, &i)) return nullptr;\n    %s\n"
             "    int32_t status = host()->sq_item(handle_of(self), i, &item);\n"
             '    if (!fn_item_status(status, "%s")) {%s return nullptr; }\n    return %s;\n}\n'
             % (decl, member, (" " + release) if release else "", value))
    if t.item_set:
        k = kinds.resolve_arg(module, kind)
        init = k.init.replace("{{}}", "{}")
        text += ("int wrpPy_bltp_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {\n"
                 "    if (value == nullptr) return fn_refuse_item_delete();\n"
                 "    %s a0%s;\n    if (!%s(value, &a0)) return -1;\n"
                 "    int32_t i = 0;\n    if (!fn_item_index(index, &i)) return -1;\n"
                 "    int32_t status = host()->sq_ssitem(handle_of(self), i, %s);\n"
                 '    return fn_item_status(status, "%s") ? 0 : -1;\n}\n'
                 % (k.target, (" = " + init) if init not in ("", "{}") else "", _conv_ref(k.converter),
                    k.passing.format(t="a0"), member))
    if t.collection:
        # Length, concatenation, repetition and membership are the interop
        # collection's, whether or not the type derives from one.
        text += ("PySequenceMethods wrpPy_tysd_%s = {\n    wrpPye_bltp_icol_sq_length, wrpPye_bltp_icol_sq_concat, "
                 "wrpPye_bltp_icol_sq_repeat, wrpPy_bltp_sq_item, nullptr, nullptr,\n"
                 "    nullptr, wrpPye_bltp_icol_sq_contains, nullptr, nullptr,\n};\n" % t.name)
    else:
        text += ("PySequenceMethods wrpPy_tysd_%s = {\n    nullptr, nullptr, nullptr, wrpPy_bltp_sq_item, nullptr, %s,\n"
                 "    nullptr, nullptr, nullptr, nullptr,\n};\n"
                 % (t.name, "wrpPy_bltp_sq_ssitem" if t.item_set else "nullptr"))
    if t.collection:
        text += _collection_subscript(module, t, kind, member)
    return text


def _collection_subscript(module: Module, t: TypeDef, kind: str, member: str) -> str:
    """A read-only collection's subscription: one item, or a slice as a list
    read item by item; its length is the interop collection's."""
    if kind == "str":
        read = ("    PyObject* item = host()->sq_item_nocheck(handle_of(self), index);\n"
                "    if (PyErr_Occurred()) {\n        Py_XDECREF(item);\n        return nullptr;\n    }\n"
                "    return item;")
    else:
        convert = kinds.resolve_result(module, kind).convert.format(r="item")
        read = ("    void* item = host()->sq_item_nocheck(handle_of(self), index);\n"
                "    if (PyErr_Occurred()) {\n        pyg_release_handle(item);\n        return nullptr;\n    }\n"
                "    return %s;" % convert)
    return ("PyObject* wrpPy_bltp_sq_item_nocheck(PyObject* self, int32_t index) noexcept {\n%s\n}\n"
            "PyObject* wrpPy_bltp_mp_subscript_sizable(PyObject* self, PyObject* key) noexcept {\n"
            "    return fn_item_subscript(self, key, &wrpPy_bltp_sq_item, &wrpPy_bltp_sq_item_nocheck);\n}\n"
            "PyMappingMethods wrpPy_tygd_%s = {wrpPye_bltp_icol_sq_length, wrpPy_bltp_mp_subscript_sizable, nullptr};\n"
            % (read, t.name))
