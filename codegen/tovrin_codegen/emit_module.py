"""Start-up, the module builder and the capsules (`PyM_<word>_<id>.cpp`)."""

from __future__ import annotations

from . import emit_enum, emit_generic, kinds
from .emit_native import HEADER, decl_header, sym, type_record
from .model import Module


# The reflection converters the hand-written value structures call.
VALUE_STRUCT_CONVERTERS = """\
    // The module's own pointers to the same conversions.
    wrpPyl_convcaps_py_to_clr_C08ECFAB_Type = reinterpret_cast<int (*)(PyObject*, PyInterimArgBuilder*)>(type[0]);
    wrpPyl_trancaps_py_to_clr_C08ECFAB_Type = reinterpret_cast<int (*)(PyObject*, void**)>(type[2]);
    wrpPyl_convcaps_clr_to_py_359C4ED8_Object = reinterpret_cast<PyObject* (*)(void*)>(object[1]);
    wrpPyl_convcaps_clr_to_py_738AFABA_Enum = reinterpret_cast<PyObject* (*)(void*)>(enumeration[1]);
"""


# The drawing module's value structures whose converters the module takes, in
# import order: (capsule attribute, element identifier, slots taken). Slot 0
# copies a value object into its record, slot 1 builds one from a record.
CANVIX_VALUE_CAPSULES = (("Color", "52DA2AC5", (0, 1)), ("RectangleF", "9003D9E4", (0, 1)),
                         ("Size", "9AEB81BC", (0, 1)), ("SizeF", "3C9568BB", (1,)),
                         ("Rectangle", "56D518C3", (1,)), ("PointF", "EDE1485C", (0, 1)),
                         ("Point", "A31206A9", (0, 1)))


def canvix_value_globals(module: Module) -> str:
    """The converter pointers of the drawing value structures and of the
    reflection conversions a module without value structures of its own keeps
    (filled at start-up, never cleared; generated members read them)."""
    if not module.imports_canvix_values:
        return ""
    out = ["// The drawing module's value-structure converters and the reflection",
           "// conversions: filled by start-up from their capsules, never cleared."]
    for name, eid, slots in CANVIX_VALUE_CAPSULES:
        if 0 in slots:
            out.append("int (*wrpPyl_convcaps_py_to_clr_%s_%s)(PyObject*, Shl%sObject*) = nullptr;" % (eid, name, name))
        out.append("PyObject* (*wrpPyl_convcaps_clr_to_py_%s_%s)(const Shl%sObject&) = nullptr;" % (eid, name, name))
    out += ["int (*wrpPyl_convcaps_py_to_clr_C08ECFAB_Type)(PyObject*, PyInterimArgBuilder*) = nullptr;",
            "int (*wrpPyl_trancaps_py_to_clr_C08ECFAB_Type)(PyObject*, void**) = nullptr;",
            "PyObject* (*wrpPyl_convcaps_clr_to_py_359C4ED8_Object)(void*) = nullptr;",
            "PyObject* (*wrpPyl_convcaps_clr_to_py_738AFABA_Enum)(void*) = nullptr;"]
    return "\n".join(out) + "\n"


def canvix_value_imports(module: Module) -> str:
    """Start-up's first imports: the drawing module (referenced version
    22.12.0.0) and its value-structure capsules, in order; a slot once filled
    stays filled."""
    if not module.imports_canvix_values:
        return ""
    out = ["    {",
           '        PyRef canvix(PyShImport_ImportRefModule(kModuleName, "tovrin.canvix", &kCanvixReferenced));',
           "        if (!canvix) return -1;"]
    for name, eid, slots in CANVIX_VALUE_CAPSULES:
        v = name.lower()
        out.append('        void** %s = import_capsule("tovrin.canvix._C_APITV1_%s");' % (v, name))
        out.append("        if (%s == nullptr) return -1;" % v)
        if 0 in slots:
            out.append("        wrpPyl_convcaps_py_to_clr_%s_%s = reinterpret_cast<int (*)(PyObject*, Shl%sObject*)>(%s[0]);"
                       % (eid, name, name, v))
        out.append("        wrpPyl_convcaps_clr_to_py_%s_%s = reinterpret_cast<PyObject* (*)(const Shl%sObject&)>(%s[1]);"
                   % (eid, name, name, v))
    out.append("    }")
    return "\n".join(out) + "\n"


def value_struct_steps(module: Module) -> tuple[str, str]:
    """Readying the hand-written value structures with the root classes, and
    registering them after the root classes: the castable mark, the
    attribute, their static members and their two capsules each."""
    if not module.value_structs:
        return "", ""
    ready = "    if (wrpPy_ready_value_structs() < 0) return nullptr;\n"
    register = ("    for (int i = 0; i < kValueStructCount; ++i) {\n"
                "        if (wrpPy_register_value_struct(module.get(), wrpPy_value_structs()[i]) < 0) return nullptr;\n"
                "    }\n")
    return ready, register


def item_readers(module: Module) -> str:
    """The generic item readers and the module's generic callback table."""
    lines, lists, seqs = [], [], []
    for element, kind in module.item_readers:
        eid = kinds.element_id(module, element)
        arg = kinds.resolve_arg(module, kind)
        lines.append("int32_t fn_clbk_pylist_%(e)s_get_item(PyObject* list, int32_t index, %(r)s* record) noexcept {\n"
                     "    return fn_clbk_pylist_get_item<%(r)s, &%(c)s>(list, index, record);\n}\n"
                     "int32_t fn_clbk_pyseq_%(e)s_get_item(PyObject* sequence, int32_t index, PyObject** out, "
                     "%(r)s* record) noexcept {\n"
                     "    return fn_clbk_pyseq_get_item<%(r)s, &%(c)s>(sequence, index, out, record);\n}"
                     % dict(e=eid, r=arg.target, c=arg.converter))
        lists.append(eid)
        seqs.append(eid)
    iters = []
    for element, kind in module.iterator_readers:
        eid = kinds.element_id(module, element)
        arg = kinds.resolve_arg(module, kind)
        lines.append("int32_t fn_clbk_pyiter_%(e)s_iter_next(PyObject* iterator, PyObject** out, %(r)s* record) noexcept {\n"
                     "    return fn_clbk_pyiter_get_next<%(r)s, &%(c)s>(iterator, out, record);\n}"
                     % dict(e=eid, r=arg.target, c=arg.converter))
        iters.append(eid)
    tables = ["void* pygn_list_%s[] = {reinterpret_cast<void*>(&fn_clbk_pylist_%s_get_item)};" % (e, e)
              for e in lists]
    tables += ["void* pygn_iter_%s[] = {reinterpret_cast<void*>(&fn_clbk_pyiter_%s_iter_next)};" % (e, e)
               for e in iters]
    tables += ["void* pygn_seq_%s[] = {reinterpret_cast<void*>(&fn_clbk_pyseq_%s_get_item)};" % (e, e)
               for e in seqs]
    # The managed side finds a reader by its slot: list readers, iterator
    # readers, sequence readers.
    order = (["pygn_list_%s" % e for e in lists] + ["pygn_iter_%s" % e for e in iters] +
             ["pygn_seq_%s" % e for e in seqs])
    # A module without generic readers still hands over a (one-slot) table.
    return "\n".join(lines + tables) + "\n\nvoid** m_all_py_generic_callbacks[] = {%s};" % (", ".join(order) or "nullptr")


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
    rows = ['    {&%s, "%s", "%s"},' % (emit_enum.installer(e), e.name, emit_enum.full_name(module, e))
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
PyObject* wrpPy_mlit_%(ident)s() {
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


def submodule_sections(module: Module) -> str:
    """The enumeration tables, the sub-module builders and the importer of the
    reflection module's capsules; empty for a module that has none of them."""
    if not module.enums and not module.submodules and not module.imports_mirrox:
        return ""
    out = ["""struct Enumeration {
    PyObject* (*install)();
    const char* attribute;
    const char* full_name;
};

// Creates the enumerations in order and adds each to `module`.
int add_enumerations(PyObject* module, const char* module_name, const Enumeration* table, size_t count) {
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
""", "const Enumeration root_enumerations[] = {\n%s\n};\n" % _enum_table(module, "")]
    out.append("""struct SubModule {
    PyObject* (*build)();
    const char* attribute;
};

// Builds the sub-modules of one (sub-)module in order and attaches each to it.
int attach_submodules(PyObject* module, const char* module_name, const SubModule* table) {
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
""" + "".join("PyObject* wrpPy_mlit_%s();\n" % sub.ident for sub in module.submodules))
    out += [_submodule_builder(module, sub) for sub in module.submodules]
    out.append(_children_table(module, "", "root"))
    if module.imports_mirrox:
        out.append("""constexpr RefVersion kMirroxReferenced{22, 12, 0, 0};
%(canvix_ref)s
void** import_capsule(const char* name) {
    void** table = static_cast<void**>(PyCapsule_Import(name, 0));
    if (table == nullptr) PyShlErr_CapsuleImportError(name);
    return table;
}

// The reflection module's conversions: Type, Object and Enum objects cross
// through them. 0, or -1 with an ImportError.
int wrpPyl_ciap_%(builder)s_%(word)s() {
%(canvix)s    PyRef mirrox(PyShImport_ImportRefModule(kModuleName, "tovrin.mirrox", &kMirroxReferenced));
    if (!mirrox) return -1;
    void** type = import_capsule("tovrin.mirrox._C_APIT_Type");
    if (type == nullptr) return -1;
    void** object = import_capsule("tovrin.mirrox._C_APIT_Object");
    if (object == nullptr) return -1;
    void** enumeration = import_capsule("tovrin.mirrox._C_APIT_Enum");
    if (enumeration == nullptr) return -1;
    // `pyg_object_strict_converter` is another name of the Object transfer converter.
    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = reinterpret_cast<PyObject* (*)(void*)>(type[1]);
    wrpPyl_trancaps_py_to_clr_359C4ED8_Object = reinterpret_cast<int (*)(PyObject*, void**)>(object[2]);
%(enum_conv)s%(value_convs)s    return 0;
}
""" % dict(builder=module.builder, word=module.word, canvix=canvix_value_imports(module),
           canvix_ref=("constexpr RefVersion kCanvixReferenced{22, 12, 0, 0};\n"
                       if module.imports_canvix_values else ""),
           enum_conv=("    pyg_enum_result_converter = reinterpret_cast<PyObject* (*)(void*)>(enumeration[1]);\n"
                      if module.enums else "" if module.value_structs else "    (void)enumeration;\n"),
           value_convs=(VALUE_STRUCT_CONVERTERS if module.value_structs or module.imports_canvix_values else "")))
    return "\n".join(out)


def module_source(module: Module) -> str:
    w = module.word
    generic_types = "\n".join(
        '    {&%s, "%s", &%s, {%s}, {%s}},' % (g.tyds, g.attribute, g.fill, ", ".join("&" + i for i in g.additional),
                                            ", ".join("&" + i for i in g.implicit))
        for g in emit_generic.generic_types(module))
    object_type = module.find("Object")
    strict = "&" + sym(object_type, "wrpPy_tran_py_to_clr") if object_type else "nullptr"
    type_type = module.find("Type")
    type_conv = "&" + sym(type_type, "wrpPy_conv_clr_to_py") if type_type else "nullptr"
    v, th = module.version, module.threshold
    enum_include = ('#include "%s"\n' % emit_enum.family_header(module)) if module.enums else ""
    return HEADER % ("api/%s/module.yaml" % w) + """#include "%(decl)s"

#include <cstring>

#include "runtime/py_common_host.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_gn_item_clbk.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_interop_wrappers.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_module_config.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"
#include "runtime/py_types_map.h"
#include "runtime/py_version_attr.h"
#include "runtime/py_wrapper_callbacks.h"
%(enum_include)s%(value_includes)s
namespace tovrin {
namespace gen {

%(canvix_globals)s
namespace {

// ---- the generic item readers ------------------------------------------------
// The managed side addresses the tables by position: their order is part of
// the contract with the module's wrapper assembly.
%(readers)s

void*** get_all_pygn_generic_callbacks() noexcept { return m_all_py_generic_callbacks; }

const ModuleCallbackTables callback_tables = {&get_all_py_wrapper_callbacks, &get_all_pygn_generic_callbacks};

}  // namespace
}  // namespace gen
}  // namespace tovrin

// The full hand-over: the wrapper tables and this module's generic tables.
extern const tovrin::ModuleConfig tovrin_module_config = {
    "%(package)s",
    "%(word)s",
    "%(assembly)s",
    /*check_object_host=*/true,
    &tovrin::gen::callback_tables,
};

namespace tovrin {
namespace gen {
namespace {

constexpr const char kModuleName[] = "%(package)s";
constexpr RefVersion kSweepaReferenced{22, 12, 0, 0};

// The capsule tables live for the process: importers keep their slots.
%(capsules)s

// The most interface marks a type carries.
constexpr int kMaxMarks = 4;

struct Registration {
    PyTypeObject* type;
    const char16_t* managed_name;  // the key of the wrapper-type table
    const char* attribute;
    const char* capsule_key;       // "_C_APIT_" + this; outer and inner joined by "+"
    int (*install_statics)();
    void** capsule;                // null: the type publishes no capsule
    bool (*host_mark)(PyTypeObject*);
    PyTypeObject* outer;           // a nested class lives in its outer class's dictionary
    PyTypeObject* interfaces[kMaxMarks];   // the interface marks; none: no marks
};

struct GenericType {
    PyTypeObject* type;
    const char* attribute;
    void (*fill)();
    // The interop interfaces the type stands for, as the two marks list them.
    PyTypeObject* additional[kMaxMarks];
    PyTypeObject* implicit[kMaxMarks];
};

int count_of(PyTypeObject* const (&types)[kMaxMarks]) {
    int n = 0;
    while (n < kMaxMarks && types[n] != nullptr) ++n;
    return n;
}

const GenericType generic_types[] = {
%(generic_types)s
};

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int add_object(PyObject* module, const char* name, PyObject* object) {
    Py_INCREF(object);
    if (PyModule_AddObject(module, name, object) < 0) {
        Py_DECREF(object);
        return -1;
    }
    return 0;
}

int add_capsule(PyObject* module, const char* module_name, const Registration& r) {
    std::string attribute = std::string("_C_APIT_") + r.capsule_key;
    std::string full_name = std::string(module_name) + "." + attribute;
    // The capsule keeps its name pointer: the text must live as long as the capsule.
    const char* name = (new std::string(full_name))->c_str();
    PyRef capsule(PyCapsule_New(r.capsule, name, nullptr));
    if (!capsule || add_object(module, attribute.c_str(), capsule.get()) < 0) {
        PyShlErr_ModuleInitializationInternalError(kCodeAddCapsule, module_name, full_name.c_str());
        return -1;
    }
    return 0;
}

// A nested class is reached through its outer class, never as a module attribute.
int place_type(PyObject* module, const char* module_name, const Registration& r) {
    PyObject* type = reinterpret_cast<PyObject*>(r.type);
    if (r.outer == nullptr) {
        if (add_object(module, r.attribute, type) < 0) {
            PyShlErr_TypeInitializationInternalError(kCodeAddType, module_name, r.type->tp_name);
            return -1;
        }
        return 0;
    }
    if (PyDict_SetItemString(r.outer->tp_dict, r.attribute, type) < 0) {
        PyShlErr_TypeInitializationInternalError(kCodeAddType, r.outer->tp_name, r.type->tp_name);
        return -1;
    }
    PyType_Modified(r.outer);
    return 0;
}

// Registration, marks, the attribute, static members and the capsule, type by type.
int register_type(PyObject* module, const char* module_name, const Registration& r) {
    if (!PyWrpTypesMap::get_instance().add(r.managed_name, r.type)) {
        PyShlErr_TypeInitializationInternalError(kCodeAddType, module_name, r.type->tp_name);
        return -1;
    }
    int marks = count_of(r.interfaces);
    if (marks > 0) {
        if (!fn_set_additional_ifcs_markattr(r.type, marks, r.interfaces[0], r.interfaces[1], r.interfaces[2],
                                             r.interfaces[3])) {
            PyShlErr_TypeInitializationInternalError(kCodeAdditionalInterfacesMark, r.type->tp_name);
            return -1;
        }
        if (!fn_set_implicit_ifcs_markattr(r.type, marks, r.interfaces[0], r.interfaces[1], r.interfaces[2],
                                             r.interfaces[3])) {
            PyShlErr_TypeInitializationInternalError(kCodeImplicitInterfacesMark, r.type->tp_name);
            return -1;
        }
    }
    if (!r.host_mark(r.type)) {
        PyShlErr_TypeInitializationInternalError(kCodeHostMark, r.type->tp_name);
        return -1;
    }
    if (!fn_set_castable_type_markattr(r.type, Py_None)) {
        PyShlErr_TypeInitializationInternalError(kCodeCastableMark, r.type->tp_name);
        return -1;
    }
    if (place_type(module, module_name, r) < 0) return -1;
    if (r.install_statics() < 0) return -1;
    return r.capsule != nullptr ? add_capsule(module, module_name, r) : 0;
}

int register_types(PyObject* module, const char* module_name, const Registration* table) {
    for (const Registration* r = table; r->type != nullptr; ++r) {
        if (register_type(module, module_name, *r) < 0) return -1;
    }
    return 0;
}

// Readying a class readies its base first, which may belong to another
// builder: every type record is filled before the first builder runs.
void fill_types() {
%(fills)s
}

int ready_type(PyTypeObject* type) {
    if (PyType_Ready(type) == 0) return 0;
    PyShlErr_TypeInitializationInternalError(kCodeReadyType, type->tp_name);
    return -1;
}

// The interop kinds the classes are marked with or built on, then the classes.
int ready_types(PyTypeObject* const* interop, const Registration* table) {
    for (PyTypeObject* const* type = interop; *type != nullptr; ++type) {
        if (ready_type(*type) < 0) return -1;
    }
    for (const Registration* r = table; r->type != nullptr; ++r) {
        if (ready_type(r->type) < 0) return -1;
    }
    return 0;
}

%(root_table)s
%(submodule_sections)s
PyObject* wrpPy_mlit_%(builder)s_%(word)s() {
    PyRef module(PyModule_Create2(&module_definition, 1013));
    if (!module) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, kModuleName);
    if (PyShModule_AddType(module.get(), PyShFieldDescr_Type(), "_FieldDescrType") < 0 ||
        PyShModule_AddType(module.get(), PyShMixMethodDescr_Type(), "_MixMethodDescrType") < 0) {
        return nullptr;
    }
    fill_types();
%(attach_submodules)s    if (ready_types(interop_root, registrations_root) < 0) return nullptr;
%(ready_values)s%(add_root_enumerations)s    if (register_types(module.get(), kModuleName, registrations_root) < 0) return nullptr;
%(register_values)s    return module.release();
}

PyObject* build_generic_wrappers() {
    static PyModuleDef definition = {
        PyModuleDef_HEAD_INIT, "%(package)s._wrpgen._generic", nullptr, -1, nullptr, nullptr, nullptr, nullptr,
        nullptr,
    };
    PyRef module(PyModule_Create2(&definition, 1013));
    if (!module) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, definition.m_name);
    for (const GenericType& g : generic_types) {
        if (g.type == nullptr) continue;
        // A sub-module builder may have readied (and so filled) it already.
        if ((g.type->tp_flags & Py_TPFLAGS_READY) == 0) g.fill();
        if (PyType_Ready(g.type) < 0) return PyShlErr_TypeInitializationInternalError(kCodeReadyType, g.type->tp_name);
    }
    for (const GenericType& g : generic_types) {
        if (g.type == nullptr) continue;
        const char* name = g.type->tp_name;
        int additional = count_of(g.additional);
        if (additional > 0 && !fn_set_additional_ifcs_markattr(g.type, additional, g.additional[0], g.additional[1],
                                                               g.additional[2], g.additional[3])) {
            return PyShlErr_TypeInitializationInternalError(kCodeAdditionalInterfacesMark, name);
        }
        int implicit = count_of(g.implicit);
        if (implicit > 0 &&
            !fn_set_implicit_ifcs_markattr(g.type, implicit, g.implicit[0], g.implicit[1], g.implicit[2],
                                           g.implicit[3])) {
            return PyShlErr_TypeInitializationInternalError(kCodeImplicitInterfacesMark, name);
        }
        if (!fn_set_obj_type_host_markattr(g.type)) return PyShlErr_TypeInitializationInternalError(kCodeHostMark, name);
        if (!fn_set_castable_type_markattr(g.type, Py_None)) {
            return PyShlErr_TypeInitializationInternalError(kCodeCastableMark, name);
        }
        if (add_object(module.get(), g.attribute, reinterpret_cast<PyObject*>(g.type)) < 0) {
            return PyShlErr_TypeInitializationInternalError(kCodeAddType, definition.m_name, name);
        }
    }
    return module.release();
}

PyObject* fail(int code) { return PyShlErr_ModulePyInitError(kModuleName, code); }

int accept_sweepa_capsule() {
    PyRef sweepa(PyShImport_ImportRefModule(kModuleName, "tovrin.sweepa", &kSweepaReferenced));
    if (!sweepa) return -1;
    void* table = PyCapsule_Import("tovrin.sweepa._C_APIF", 0);
    if (table == nullptr) {
        sweepa.reset();
        PyShlErr_CapsuleImportError("tovrin.sweepa._C_APIF");
        return -1;
    }
    PyShCastOpResult_New = reinterpret_cast<PyObject* (*)(int32_t, PyObject*)>(static_cast<void**>(table)[0]);
    return 0;
}

PyObject* init_module() {
    if (fn_intern_identifiers() < 0) return nullptr;
%(import_mirrox)s    if (accept_sweepa_capsule() < 0) return fail(kCodeSweepaImport);
    if (initialize_clr_host("3.1", "%(assembly)s", false, "tovrin", "%(word)s") < 0) return fail(kCodeClrHost);
    // This module's own conversions stand where other modules put the
    // pointers they import from its capsules.
%(own_converters)s
    PyRef module(wrpPy_mlit_%(builder)s_%(word)s());
    if (!module) return fail(kCodeRootBuilder);
    // `_wrpgen` with `_interop` and `_generic`; it belongs to the module.
    if (wrpPye_mlit_FFFFFFFF_common_wrappers(module.get()) == nullptr) return fail(kCodeWrpgenModules);
    if (PyShModule_AddType(module.get(), PyShVersionAttr_Type(), "_ModuleVersionType") < 0) {
        return fail(kCodeVersionType);
    }
    if (PyShModule_AddVersionAttr(module.get(), PyWrpIdOwn_Version, {%(v0)d, %(v1)d, %(v2)d, %(v3)d}, "%(vtext)s") < 0) {
        return fail(kCodeVersion);
    }
    if (PyShModule_AddVersionAttr(module.get(), PyWrpIdOwn_BackwardCompatibilityThreshold,
                                  {%(t0)d, %(t1)d, %(t2)d, %(t3)d}, "%(ttext)s") < 0) {
        return fail(kCodeThreshold);
    }
    return module.release();
}

}  // namespace
}  // namespace gen
}  // namespace tovrin

// The generic builder `_wrpgen` calls: the instantiations this module holds
// itself. None of them is entered in the wrapper-type table.
PyObject* tovrin::wrpPygn_mlit_FFFFFFFF_generic_wrappers() noexcept { return tovrin::gen::build_generic_wrappers(); }

TOVRIN_MODINIT PyInit_%(word)s() { return tovrin::gen::init_module(); }
""" % dict(decl=decl_header(module), package=module.package, word=w, assembly=module.assembly,
           capsules=capsule_tables(module), root_table=registration_table(module, ""),
           fills="\n".join(["    %s();" % sym(t, "wrpPy_tyfl") for t in module.types] +
                            ["    %s();" % g.fill for g in emit_generic.generic_types(module)
                             if any(g.attribute in module.ready_first(s) for s in [""] + [x.path for x in module.submodules])]),
           generic_types=generic_types or "    {nullptr, nullptr, nullptr, {}, {}},", readers=item_readers(module),
           builder=module.builder, enum_include=enum_include, canvix_globals=canvix_value_globals(module),
           ready_values=value_struct_steps(module)[0], register_values=value_struct_steps(module)[1],
           value_includes=(('#include "modules/%s/py_%s_refl_caps.h"\n#include "modules/%s/py_%s_values.h"\n')
                           % ((module.word,) * 4) if module.value_structs else
                           '#include "modules/canvix/py_value_records.h"\n#include "runtime/py_interim_arg_builder.h"\n'
                           if module.imports_canvix_values else ""), submodule_sections=submodule_sections(module),
           attach_submodules=("    if (attach_submodules(module.get(), kModuleName, submodules_root) < 0) return nullptr;\n"
                              if module.submodules else ""),
           add_root_enumerations=("    if (add_enumerations(module.get(), kModuleName, root_enumerations,\n"
                                  "                         sizeof(root_enumerations) / sizeof(Enumeration)) < 0) {\n"
                                  "        return nullptr;\n    }\n" if module.enums_of("") else ""),
           import_mirrox=("    if (wrpPyl_ciap_%s_%s() < 0) return fail(kCodeCapsuleImports);\n"
                          % (module.builder, module.word) if module.imports_mirrox else ""),
           own_converters=("" if module.imports_mirrox else
                           "    pyg_object_strict_converter = %s;\n"
                           "    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = %s;\n" % (strict, type_conv)),
           strict=strict, type_conv=type_conv,
           v0=v[0], v1=v[1], v2=v[2], v3=v[3], vtext=".".join(map(str, v)),
           t0=th[0], t1=th[1], t2=th[2], t3=th[3], ttext=".".join(map(str, th)))
