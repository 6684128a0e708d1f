"""The wrapper type of a model type (`PyT_<H>_<C>.cpp`): its validity, its
members' entry points, the cast protocol, the method table, the argument
converter and result builder, and the fill of its type record."""

from __future__ import annotations

import re

from .generics import has_iteration
from .members import (ctor_fns, exported_overload_fns, fastcall, item_fns, lent_fn_name, lent_fns, method_fn,
                      method_fn_name, property_fns)
from .model import COLLECTION_LENGTH, COLLECTION_METHODS, Method, Module, TypeDef
from .names import HEADER, INTEROP_KINDS, decl_header, full_python_name, sym, type_record


def _cast_fns(module: Module, t: TypeDef) -> str:
    b = "wrpPy_blts_%s_%s_000_" % (t.host, t.name)
    # A cast result is an object of the declared type over the handle; an
    # interface's result converter takes a record typed by the run-time type.
    wrap = "&wrpPy_cast_item" if t.kind == "interface" else "&" + sym(t, "wrpPy_conv_clr_to_py")
    check = "    if (wrpPy_tybm_invalidate()) return nullptr;\n"
    text = ("PyObject* wrpPy_cast_item(void* handle) noexcept {\n"
            "    return fn_conv_clr_clsobj_to_py_clsobj(handle, &%s);\n}\n" % sym(t, "wrpPy_tyds")
            if t.kind == "interface" else "")
    text += ("PyObject* %stype_of(PyObject*, PyObject*) noexcept {\n%s    void* out = nullptr;\n"
            "    int32_t status = host()->btp_TypeOf(&out);\n    return pyg_type_of_result(status, out);\n}\n"
            % (b, check))
    text += "PyObject* %scast_from(PyObject*, PyObject*) noexcept { return pyg_unsuccessful_cast(); }\n" % b
    if t.kind == "static":
        text += ("PyObject* %scast_to(PyObject*, PyObject*) noexcept {\n%s    return pyg_unsuccessful_cast();\n}\n"
                 "PyObject* %scast_as(PyObject*, PyObject*) noexcept {\n%s    return pyg_unsuccessful_cast();\n}\n"
                 "PyObject* %sis_assignable(PyObject*, PyObject*) noexcept {\n%s    Py_RETURN_FALSE;\n}\n"
                 % (b, "", b, "", b, ""))  # a static class answers without its host
    else:
        text += ("PyObject* %scast_to(PyObject*, PyObject* object) noexcept {\n%s    VariantArg arg;\n"
                 "    if (!fn_conv_py_obj_to_clr_gen_handle(object, &arg)) return pyg_unsuccessful_cast();\n"
                 "    void* out = nullptr;\n    int32_t status = host()->btp_CastTo(&arg, &out);\n"
                 "    return pyg_cast_result(status, out, %s);\n}\n" % (b, check, wrap))
        if t.cast_source == "variant":
            take = ("    VariantArg arg;\n    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(object, &arg)) %s\n", "&arg")
        else:
            take = ("    void* arg = nullptr;\n    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &arg)) %s\n",
                    "arg")
        outcome = ('pyg_interface_cast_as_result(status, out, %s, "%s._cast_as")' % (wrap, t.name)
                   if t.kind == "interface" else "pyg_cast_result(status, out, %s)" % wrap)
        text += ("PyObject* %scast_as(PyObject*, PyObject* object) noexcept {\n%s%s    void* out = nullptr;\n"
                 "    int32_t status = host()->btp_CastAs(%s, &out);\n"
                 "    return %s;\n}\n"
                 % (b, check, take[0] % "return pyg_unsuccessful_cast();", take[1], outcome))
        text += ("PyObject* %sis_assignable(PyObject*, PyObject* object) noexcept {\n%s%s"
                 "    int32_t answer = host()->btp_IsAssignable(%s);\n    if (PyErr_Occurred()) return nullptr;\n"
                 "    return PyBool_FromLong(pyg_low_byte(answer));\n}\n"
                 % (b, check, take[0] % "Py_RETURN_FALSE;", take[1]))
    if t.kind in ("interface", "static"):
        text += ("PyObject* %sreinterpret_obj(PyObject*, PyObject* object) noexcept {\n"
                 "    PyErr_Format(PyExc_TypeError, \"cannot convert from  '%%.100s' to '%%.100s'\",\n"
                 "                 Py_TYPE(object)->tp_name, %s.tp_name);\n    return nullptr;\n}\n"
                 % (b, sym(t, "wrpPy_tyds")))
    else:
        text += ("PyObject* %sreinterpret_obj(PyObject*, PyObject* object) noexcept {\n%s    void* handle = nullptr;\n"
                 "    if (!pyg_reinterpret_source(object, &handle)) return nullptr;\n    void* out = nullptr;\n"
                 "    int32_t status = host()->btp_ReInterpretObj(handle, &out);\n"
                 "    return pyg_reinterpret_result(status, out, %s);\n}\n" % (b, check, wrap))
    return text


def converter_target(t: TypeDef) -> str:
    if t.converter == "variant" or t.kind in ("interface", "structure"):
        return "VariantArg"
    if t.converter in ("type_of", "as_uni_enum"):
        return "PyInterimArgBuilder"
    return "void*"


def _converters(module: Module, t: TypeDef) -> str:
    target = converter_target(t)
    fn = {"handle": "pyg_conv_handle", "type_of": "pyg_conv_type_of", "as_uni_enum": "pyg_conv_as_uni_enum",
          "variant": "pyg_conv_struct" if t.kind == "structure" else "pyg_conv_variant"}[t.converter]
    assignable = ("int32_t assignable(void*) { return 0; }\n"
                  "int32_t assignable_variant(const VariantArg*) { return 0; }\n") if t.kind == "static" else (
                  "int32_t assignable(void* handle) { return host()->btp_IsAssignable(handle); }\n"
                  "int32_t assignable_variant(const VariantArg*) { return 0; }\n") if t.cast_source == "handle" else (
                  "int32_t assignable(void*) { return 0; }\n"
                  "int32_t assignable_variant(const VariantArg* arg) { return host()->btp_IsAssignable(arg); }\n")
    text = "namespace {\n%sbool invalidate() { return wrpPy_tybm_invalidate(); }\n" % assignable
    text += ('const PyClassConvInfo conv_info = {&%s, "%s", &invalidate, &assignable, &assignable_variant};\n'
             "}  // namespace\n\n" % (sym(t, "wrpPy_tyds"), t.name))
    text += ("int %s(PyObject* object, %s* target) noexcept { return %s(object, target, conv_info); }\n"
             % (sym(t, "wrpPy_conv_py_to_clr"), target, fn))
    if t.kind == "interface":
        # The wrapper registered for the object's run-time type when it lists
        # the interface, else the interface itself.
        text += ("PyObject* %s(PyObjectOutArg* arg) noexcept { return fn_conv_clr_ifcimpl_to_py_ifcimpl(arg, &%s); }\n"
                 % (sym(t, "wrpPy_conv_clr_to_py"), sym(t, "wrpPy_tyds")))
    else:
        text += ("PyObject* %s(void* handle) noexcept { return fn_conv_clr_clsobj_to_py_clsobj(handle, &%s); }\n"
                 % (sym(t, "wrpPy_conv_clr_to_py"), sym(t, "wrpPy_tyds")))
    if t.capsule and module.capsule_slots == 3:
        text += ('int %s(PyObject* object, void** handle) noexcept {\n'
                 '    return pyg_tran_strict(object, handle, &%s, "%s");\n}\n'
                 % (sym(t, "wrpPy_tran_py_to_clr"), sym(t, "wrpPy_tyds"), t.name))
    return text


def validity_test(module: Module, name: str, scope: str) -> str:
    """The validity function of one link of a chain: a model type, a generic
    iterable ("iterable <id>") or an interop kind."""
    if name.startswith("iterable "):
        return "wrpPygn_is_not_valid_iterable_%s" % name.split()[1]
    if name in INTEROP_KINDS:
        return INTEROP_KINDS[name][1]
    return sym(module.find(name, scope), "wrpPy_is_not_valid")


def _validity(module: Module, t: TypeDef) -> str:
    if t.validity is not None:
        tests = ["%s(s.message)" % validity_test(module, d, t.submodule) for d in t.validity]
    else:
        deps = ([t.base] if t.base else []) + list(t.depends)
        tests = ["%s(s.message)" % sym(module.find(d, t.submodule), "wrpPy_is_not_valid") for d in deps]
        # Then the interop kinds the class is built on or stands for.
        kinds_used = set(t.interfaces) | ({t.interop_base} if t.interop_base else set())
        tests += ["%s(s.message)" % validity for name, (_, validity) in INTEROP_KINDS.items() if name in kinds_used]
    chain = " ||\n                   ".join(tests)
    dep_text = ("        } else if (%s) {\n            s.not_valid = s.inherited = true;\n" % chain) if tests else ""
    return """const PyHostState& wrpPy_tybm_get_aggregate_host_state() {
    static const PyHostState state = [] {
        PyHostState s;
        if (pyg_host_failed<Host>(s.message)) {
            s.not_valid = true;
%s        }
        return s;
    }();
    return state;
}

bool wrpPy_tybm_invalidate() { return pyg_invalidate(wrpPy_tybm_get_aggregate_host_state()); }

PyObject* wrpPy_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return pyg_tp_new(type, wrpPy_tybm_get_aggregate_host_state());
}
""" % dep_text


def iteration_slot(module: Module, t: TypeDef) -> str:
    """The class's iteration slot: lent by a generic iterable of the module
    (once its element conversion exists), or the interop enumerable's."""
    if t.iterable == "builtin":
        return "\n    type.tp_iter = wrpPye_bltp_iterable_iter;"
    if t.iterable and has_iteration(module, t.iterable):
        return "\n    type.tp_iter = wrpPygn_bltp_iterable_%s_iter;" % t.iterable
    return ""


def _flags(m: Method) -> str:
    flags = ("TOVRIN_METH_CALL_FLAGS" if fastcall(m) else "METH_VARARGS | METH_KEYWORDS") if m.has_params \
        else "METH_NOARGS"
    return flags + (" | METH_STATIC" if m.static else "")


def _fn_cast(name: str, m: Method) -> str:
    if m.has_params:
        return "reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(%s))" % name
    return name


_ENTRY = re.compile(r"^(PyObject\* |int )(wrpPy_\w+)\(([^)]*)\) noexcept \{\n(.*?)^\}\n", re.M | re.S)


def _member_label(t: TypeDef, fn: str) -> str:
    """The Python member an entry point serves, for the error that names it."""
    for stem in ("wrpPy_pafn_000_get_", "wrpPy_pafn_000_set_", "wrpPy_spvg_000_get_", "wrpPy_spvg_000_set_",
                 "wrpPy_mtfn_000_", "wrpPy_mgfn_000_", "wrpPy_mxfn_000_", "wrpPy_mxfn_001_", "wrpPy_bltp_",
                 "wrpPy_tybm_", "wrpPy_blts_%s_%s_000_" % (t.host, t.name)):
        if fn.startswith(stem):
            return "%s.%s" % (t.name, fn[len(stem):])
    return "%s.%s" % (t.name, fn)


def guard_entry_points(t: TypeDef, text: str) -> str:
    """Runs the body of every multi-line entry point through pyg_guarded."""
    def wrap(m):
        ret, name, params, body = m.group(1).strip(), m.group(2), m.group(3), m.group(4)
        failure = "nullptr" if ret == "PyObject*" else "-1"
        return ('%s %s(%s) noexcept {\n    return pyg_guarded<%s>("%s", %s, [&]() -> %s {\n%s    });\n}\n'
                % (ret, name, params, ret, _member_label(t, name), failure, ret, body))
    return _ENTRY.sub(wrap, text)


def type_source(module: Module, t: TypeDef) -> str:
    structure = t.kind == "structure"
    obj = "wrapClrStruct" if structure else "wrapClrObject"
    b = "wrpPy_blts_%s_%s_000_" % (t.host, t.name)
    parts = [HEADER % t.source, '#include "%s"\n#include "PyH_%s_%s.h"\n\n' % (decl_header(module), t.host, t.name),
             "namespace tovrin {\nnamespace gen {\n\n",
             'PyTypeObject %s = new_static_type("%s", sizeof(PyClrObject));\n\n'
             % (sym(t, "wrpPy_tyds"), full_python_name(module, t)),
             "namespace {\n\nusing Host = PyHost_cs_%s_%s;\nconst Host* host() { return Host::get_instance(); }\n"
             "[[maybe_unused]] void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }\n\n"
             % (t.host, t.name),
             _validity(module, t), "\n"]
    if t.constructors:
        parts.append(ctor_fns(module, t) + "\n")
    for m in t.methods:
        parts.append(method_fn(module, t, m) + "\n")
    for p in t.properties + t.static_properties:
        parts.append(property_fns(module, t, p) + "\n")
    if t.item:
        parts.append(item_fns(module, t) + "\n")
    parts.append(_cast_fns(module, t) + "\n")
    # The method table.
    entries = []
    if t.context_manager:
        entries.append('    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},')
        entries.append('    {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},')
    if t.collection:
        entries += ['    {"%s", %s, %s, nullptr},' % row for row in COLLECTION_METHODS]
    for m in t.table_methods():
        name = method_fn_name(m)
        entries.append('    {"%s", %s, %s, nullptr},' % (m.py_name, _fn_cast(name, m), _flags(m)))
    for name in t.lends:
        lender = module.find(name, t.submodule)
        for m in lender.table_methods():
            entries.append('    {"%s", %s, %s, nullptr},' % (m.py_name, _fn_cast(lent_fn_name(lender, m), m), _flags(m)))
    if not any(m.py_name == "get_type" for m in t.methods):
        entries.append('    {"get_type", %s_get_type, METH_NOARGS, nullptr},' % obj)
    for p in t.static_properties:
        if p.writable:
            entries.append('    {"set_%s", wrpPy_spvg_000_set_%s, METH_O | METH_STATIC, nullptr},'
                           % (p.py_name, p.py_name))
    for cast, flags in (("type_of", "METH_NOARGS | METH_STATIC"), ("cast_to", "METH_O | METH_STATIC"),
                        ("cast_from", "METH_O"), ("reinterpret_obj", "METH_O | METH_STATIC"),
                        ("cast_as", "METH_O | METH_STATIC"), ("is_assignable", "METH_O | METH_STATIC")):
        entries.append('    {"_%s", %s%s, %s, nullptr},' % (cast, b, cast, flags))
    parts.append("PyMethodDef wrpPy_tymd_%s[] = {\n%s\n    {nullptr, nullptr, 0, nullptr},\n};\n\n"
                 % (t.name, "\n".join(entries)))
    if t.properties or t.collection:
        rows = ['    {py_def_text("%s"), %s, nullptr, nullptr, nullptr},' % COLLECTION_LENGTH] if t.collection else []
        for p in t.properties:
            setter = "wrpPy_pafn_000_set_%s" % p.py_name if p.writable else "nullptr"
            rows.append('    {py_def_text("%s"), wrpPy_pafn_000_get_%s, %s, nullptr, nullptr},'
                        % (p.py_name, p.py_name, setter))
        parts.append("PyGetSetDef wrpPy_typd_%s[] = {\n%s\n    {nullptr, nullptr, nullptr, nullptr, nullptr},\n};\n\n"
                     % (t.name, "\n".join(rows)))
    # Static members installed after the type is ready.
    for p in t.static_properties:
        parts.append('PyGetSetDef wrpPy_sgsf_000_%s = {py_def_text("%s"), wrpPy_spvg_000_get_%s, nullptr, '
                     'nullptr, nullptr};\n' % (p.py_name, p.py_name, p.py_name))
    for st, inst in t.mixed_pairs():
        parts.append('PyMethodDef wrpPy_mxml_001_%s = {"%s", %s, %s, nullptr};\n'
                     % (st.py_name, st.py_name, _fn_cast(method_fn_name(st), st), _flags(st)))
        parts.append('PyMethodDef wrpPy_mxml_000_%s = {"%s", %s, %s, nullptr};\n'
                     % (inst.py_name, inst.py_name, _fn_cast(method_fn_name(inst), inst), _flags(inst)))
    parts.append("\n}  // namespace\n\n")
    parts.append(exported_overload_fns(module, t))
    parts.append(lent_fns(module, t))
    parts.append(_converters(module, t) + "\n")
    parts.append("bool %s(std::string& message) {\n    const PyHostState& state = "
                 "wrpPy_tybm_get_aggregate_host_state();\n    if (!state.not_valid) return false;\n"
                 "    message = state.message;\n    return true;\n}\n\n" % sym(t, "wrpPy_is_not_valid"))
    installs = ["    PyTypeObject* owner = &%s;" % sym(t, "wrpPy_tyds")]
    for p in t.static_properties:
        installs.append('    if (pyg_install_member(owner, "%s", PyShDescr_NewStaticField(owner, &wrpPy_sgsf_000_%s)) < 0) '
                        "return -1;" % (p.py_name, p.py_name))
    for st, inst in t.mixed_pairs():
        installs.append('    if (pyg_install_member(owner, "%s", PyShDescr_NewMixedMethod(owner, &wrpPy_mxml_001_%s, '
                        "&wrpPy_mxml_000_%s)) < 0) return -1;" % (st.py_name, st.py_name, inst.py_name))
    parts.append("TOVRIN_IMPORT_ONCE int %s() {\n%s\n    (void)owner;\n    return 0;\n}\n\n"
                 % (sym(t, "wrpPy_eypi"), "\n".join(installs)))
    base = ("&" + type_record(module, t.base or t.interop_base, t.submodule)
            if (t.base or t.interop_base) else "nullptr")
    parts.append("""TOVRIN_IMPORT_ONCE void %(fill)s() {
    PyTypeObject& type = %(tyds)s;%(iter)s
    type.tp_dealloc = %(obj)s_tp_dealloc;
    type.tp_repr = %(obj)s_str;
    type.tp_hash = %(obj)s_hash;
    type.tp_richcompare = %(obj)s_tp_richcompare;
    type.tp_methods = wrpPy_tymd_%(name)s;%(seq)s
    type.tp_getset = %(getset)s;
    type.tp_base = %(base)s;
    type.tp_init = %(init)s;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = wrpPy_tybm_tp_new;
}

}  // namespace gen
}  // namespace tovrin
""" % dict(fill=sym(t, "wrpPy_tyfl"), tyds=sym(t, "wrpPy_tyds"), obj=obj, name=t.name,
           getset=("wrpPy_typd_%s" % t.name) if t.properties or t.collection else "nullptr", base=base,
           iter=iteration_slot(module, t),
           seq=(("\n    type.tp_as_sequence = &wrpPy_tysd_%s;" % t.name) if t.item else "") +
               (("\n    type.tp_as_mapping = &wrpPy_tygd_%s;" % t.name) if t.collection else ""),
           init="wrpPy_tybm_tp_init" if t.constructors else "wrapClrObject_tp_init_fault"))
    return guard_entry_points(t, "".join(parts))
