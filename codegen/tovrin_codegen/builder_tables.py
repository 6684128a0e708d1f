"""The tables the module's builders work from and the builders of its
sub-modules: the class capsules, the classes each builder readies and
registers, the enumerations it adds and the sub-modules it attaches."""

from __future__ import annotations

from .capsule_imports import capsule_importer
from .emit_enum import full_name, installer
from .model import Module
from .names import sym, type_record


def _scope(module: Module, submodule: str) -> str:
    """The part of a builder's table names: "root", or the sub-module's
    builder digits and name (names are unique per parent only)."""
    if not submodule:
        return "root"
    return next(s.ident for s in module.submodules if s.path == submodule)


def capsule_tables(module: Module) -> str:
    """One static table per class capsule; importers keep its slots."""
    out = []
    for t in module.types:
        if not t.capsule:
            continue
        slots = [sym(t, "wrpPy_conv_py_to_clr"), sym(t, "wrpPy_conv_clr_to_py")]
        if module.capsule_slots == 3:
            slots.append(sym(t, "wrpPy_tran_py_to_clr"))
        out.append("void* capsule_%s[%d] = {%s};" % (t.name, len(slots), ", ".join(
            "reinterpret_cast<void*>(&%s)" % slot for slot in slots)))
    return "\n".join(out)


def registration_table(module: Module, submodule: str) -> str:
    """The classes one builder readies and registers, in its order, and the
    interop kinds it readies first (the marks and bases of its classes)."""
    scope = _scope(module, submodule)
    rows, interop = [], ["_IDisposableWrapper"] if submodule or module.submodules else []
    for t in module.types:
        if t.submodule != submodule:
            continue
        for name in t.interfaces + ((t.interop_base,) if t.interop_base else ()):
            if name.startswith("_") and name not in interop:
                interop.append(name)
        host_mark = "fn_set_stc_type_host_markattr" if t.kind == "structure" else "fn_set_obj_type_host_markattr"
        outer = "&" + sym(module.find(t.nested_in, submodule), "wrpPy_tyds") if t.nested_in else "nullptr"
        marks = ", ".join("&" + type_record(module, i, submodule) for i in t.interfaces)
        rows.append('    {&%s, u"%s", "%s", "%s", &%s, %s, &%s, %s, {%s}},'
                    % (sym(t, "wrpPy_tyds"), t.managed_name, t.name, t.capsule_key, sym(t, "wrpPy_eypi"),
                       ("capsule_%s" % t.name) if t.capsule else "nullptr", host_mark, outer, marks))
    # A module whose builders state what they ready first readies exactly
    # that (nothing where a builder states nothing).
    if module.ready_first_by_module:
        interop = list(module.ready_first(submodule))
    return ("PyTypeObject* const interop_%s[] = {%s};\n\nconst Registration registrations_%s[] = {\n%s\n    {},\n};\n"
            % (scope, "".join("&%s, " % type_record(module, i, submodule) for i in interop) + "nullptr", scope,
               "\n".join(rows)))


def _enum_table(module: Module, submodule: str) -> str:
    rows = ['    {&%s, "%s", "%s"},' % (installer(e), e.name, full_name(module, e))
            for e in module.enums_of(submodule)]
    return "\n".join(rows) or "    {nullptr, nullptr, nullptr},"


def _children_table(module: Module, parent: str, scope: str) -> str:
    rows = "".join('    {&wrpPy_mlit_%s, "%s"},\n' % (c.ident, c.name) for c in module.children_of(parent))
    return "const SubModule submodules_%s[] = {\n%s    {},\n};\n" % (scope, rows)


def _submodule_builder(module: Module, sub) -> str:
    children = module.children_of(sub.path)
    attach = ("    if (attach_submodules(module.get(), definition.m_name, submodules_%s) < 0) return nullptr;\n"
              % sub.ident if children else "")
    return """%(registrations)s
const Enumeration enumerations_%(ident)s[] = {
%(table)s
};

%(children)s
// `%(name)s`: an attribute of its parent only, never entered in the
// interpreter's module table. Its own sub-modules come first.
TOVRIN_IMPORT_ONCE PyObject* wrpPy_mlit_%(ident)s() {
    static PyMethodDef methods[] = {{nullptr, nullptr, 0, nullptr}};
    static PyModuleDef definition = {
        PyModuleDef_HEAD_INIT, "%(name)s", nullptr, -1, methods, nullptr, nullptr, nullptr, nullptr,
    };
    PyRef module(PyModule_Create2(&definition, 1013));
    if (!module) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, definition.m_name);
%(attach)s    if (ready_types(interop_%(ident)s, registrations_%(ident)s) < 0) return nullptr;
    if (add_enumerations(module.get(), definition.m_name, enumerations_%(ident)s,
                         sizeof(enumerations_%(ident)s) / sizeof(Enumeration)) < 0) {
        return nullptr;
    }
    if (register_types(module.get(), definition.m_name, registrations_%(ident)s) < 0) return nullptr;
    return module.release();
}
""" % dict(ident=sub.ident, name=module.python_module(sub.path), table=_enum_table(module, sub.path),
           registrations=registration_table(module, sub.path), attach=attach,
           children=_children_table(module, sub.path, sub.ident) if children else "")


# Adding the enumerations of a (sub-)module.
_ENUMERATION_MACHINERY = """struct Enumeration {
    PyObject* (*install)();
    const char* attribute;
    const char* full_name;
};

// Creates the enumerations in order and adds each to `module`.
TOVRIN_IMPORT_ONCE int add_enumerations(PyObject* module, const char* module_name, const Enumeration* table,
                                         size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const Enumeration& e = table[i];
        if (e.install == nullptr) continue;
        PyObject* cls = e.install();
        if (cls == nullptr) {
            PyShlErr_TypeInitializationInternalError(kCodeEnumType, e.full_name);
            return -1;
        }
        if (PyModule_AddObject(module, e.attribute, cls) < 0) {
            Py_DECREF(cls);
            PyShlErr_TypeInitializationInternalError(kCodeAddType, module_name, e.full_name);
            return -1;
        }
    }
    return 0;
}
"""

# Building and attaching the sub-modules of a (sub-)module.
_SUBMODULE_MACHINERY = """struct SubModule {
    PyObject* (*build)();
    const char* attribute;
};

// Builds the sub-modules of one (sub-)module in order and attaches each to it.
TOVRIN_IMPORT_ONCE int attach_submodules(PyObject* module, const char* module_name, const SubModule* table) {
    for (const SubModule* s = table; s->build != nullptr; ++s) {
        PyObject* sub = s->build();
        if (sub == nullptr) return -1;
        if (PyModule_AddObject(module, s->attribute, sub) < 0) {
            PyShlErr_ModuleInitializationInternalError(kCodeAddSubModule, module_name, PyModule_GetName(sub));
            Py_DECREF(sub);
            return -1;
        }
    }
    return 0;
}
"""


def submodule_sections(module: Module) -> str:
    """The enumeration tables, the sub-module builders and the importer of the
    reflection module's capsules; empty for a module that has none of them."""
    if not module.enums and not module.submodules and not module.imports_mirrox:
        return ""
    out = [_ENUMERATION_MACHINERY, "const Enumeration root_enumerations[] = {\n%s\n};\n" % _enum_table(module, "")]
    out.append(_SUBMODULE_MACHINERY + "".join("PyObject* wrpPy_mlit_%s();\n" % sub.ident for sub in module.submodules))
    out += [_submodule_builder(module, sub) for sub in module.submodules]
    out.append(_children_table(module, "", "root"))
    if module.imports_mirrox:
        out.append(capsule_importer(module))
    return "\n".join(out)
