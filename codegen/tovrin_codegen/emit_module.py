"""The module's builder file (`PyM_<word>_<id>.cpp`): start-up, the module
builder and the capsules, written step by step in file order."""

from __future__ import annotations

from .builder_tables import capsule_tables, registration_table, submodule_sections
from .capsule_imports import canvix_value_globals
from .emit_enum import family_header
from .generic_callbacks import item_readers
from .generics import generic_types
from .model import Module
from .names import HEADER, decl_header, sym


def module_source(module: Module) -> str:
    return "".join(step(module) for step in _STEPS)


_HEAD = """#include "%(decl)s"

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
"""


def _head(module: Module) -> str:
    """The includes: the enumeration family's header and the value
    structures' headers where the module has them."""
    return HEADER % ("api/%s/module.yaml" % module.word) + _HEAD % dict(
        decl=decl_header(module),
        enum_include=('#include "%s"\n' % family_header(module)) if module.enums else "",
        value_includes=(('#include "modules/%s/py_%s_refl_caps.h"\n#include "modules/%s/py_%s_values.h"\n')
                        % ((module.word,) * 4) if module.value_structs else
                        '#include "modules/canvix/py_value_records.h"\n#include "runtime/py_interim_arg_builder.h"\n'
                        if module.imports_canvix_values else ""))


_HAND_OVER = """namespace tovrin {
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

"""


def _hand_over(module: Module) -> str:
    """What start-up hands over to the runtime: the generic item readers and
    the module's configuration (after the pointers the module takes from the
    drawing module, where it takes them)."""
    return _HAND_OVER % dict(canvix_globals=canvix_value_globals(module), readers=item_readers(module),
                             package=module.package, word=module.word, assembly=module.assembly)


_RECORDS = """namespace tovrin {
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

TOVRIN_IMPORT_ONCE int count_of(PyTypeObject* const (&types)[kMaxMarks]) {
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

"""


def _records(module: Module) -> str:
    """The module's name, its capsule tables and the records the builders
    work from, with the table of the generic types."""
    rows = "\n".join(
        '    {&%s, "%s", &%s, {%s}, {%s}},' % (g.tyds, g.attribute, g.fill, ", ".join("&" + i for i in g.additional),
                                            ", ".join("&" + i for i in g.implicit))
        for g in generic_types(module))
    return _RECORDS % dict(package=module.package, capsules=capsule_tables(module),
                           generic_types=rows or "    {nullptr, nullptr, nullptr, {}, {}},")


_REGISTRATION = """TOVRIN_IMPORT_ONCE int add_object(PyObject* module, const char* name, PyObject* object) {
    Py_INCREF(object);
    if (PyModule_AddObject(module, name, object) < 0) {
        Py_DECREF(object);
        return -1;
    }
    return 0;
}

TOVRIN_IMPORT_ONCE int add_capsule(PyObject* module, const char* module_name, const Registration& r) {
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
TOVRIN_IMPORT_ONCE int place_type(PyObject* module, const char* module_name, const Registration& r) {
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
TOVRIN_IMPORT_ONCE int register_type(PyObject* module, const char* module_name, const Registration& r) {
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

TOVRIN_IMPORT_ONCE int register_types(PyObject* module, const char* module_name, const Registration* table) {
    for (const Registration* r = table; r->type != nullptr; ++r) {
        if (register_type(module, module_name, *r) < 0) return -1;
    }
    return 0;
}

// Readying a class readies its base first, which may belong to another
// builder: every type record is filled before the first builder runs.
TOVRIN_IMPORT_ONCE void fill_types() {
%(fills)s
}

TOVRIN_IMPORT_ONCE int ready_type(PyTypeObject* type) {
    if (PyType_Ready(type) == 0) return 0;
    PyShlErr_TypeInitializationInternalError(kCodeReadyType, type->tp_name);
    return -1;
}

// The interop kinds the classes are marked with or built on, then the classes.
TOVRIN_IMPORT_ONCE int ready_types(PyTypeObject* const* interop, const Registration* table) {
    for (PyTypeObject* const* type = interop; *type != nullptr; ++type) {
        if (ready_type(*type) < 0) return -1;
    }
    for (const Registration* r = table; r->type != nullptr; ++r) {
        if (ready_type(r->type) < 0) return -1;
    }
    return 0;
}

"""


def _registration(module: Module) -> str:
    """Registering, filling and readying types; the fill covers every class
    and the generic types some builder readies first."""
    paths = [""] + [s.path for s in module.submodules]
    fills = (["    %s();" % sym(t, "wrpPy_tyfl") for t in module.types] +
             ["    %s();" % g.fill for g in generic_types(module)
              if any(g.attribute in module.ready_first(path) for path in paths)])
    return _REGISTRATION % dict(fills="\n".join(fills))


_ROOT_BUILDER = """%(root_table)s
%(submodule_sections)s
TOVRIN_IMPORT_ONCE PyObject* wrpPy_mlit_%(builder)s_%(word)s() {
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

"""


def _root_builder(module: Module) -> str:
    """The root builder, after the root's table and the sections of the
    enumerations, sub-modules and capsule imports."""
    ready_values, register_values = _value_struct_steps(module)
    attach = ("    if (attach_submodules(module.get(), kModuleName, submodules_root) < 0) return nullptr;\n"
              if module.submodules else "")
    enumerations = ("    if (add_enumerations(module.get(), kModuleName, root_enumerations,\n"
                    "                         sizeof(root_enumerations) / sizeof(Enumeration)) < 0) {\n"
                    "        return nullptr;\n    }\n" if module.enums_of("") else "")
    return _ROOT_BUILDER % dict(
        root_table=registration_table(module, ""), submodule_sections=submodule_sections(module),
        builder=module.builder, word=module.word, ready_values=ready_values, register_values=register_values,
        attach_submodules=attach, add_root_enumerations=enumerations)


def _value_struct_steps(module: Module) -> tuple[str, str]:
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


_GENERIC_BUILDER = """TOVRIN_IMPORT_ONCE PyObject* build_generic_wrappers() {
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

"""


def _generic_builder(module: Module) -> str:
    """The builder of `_generic`: readies, marks and adds the generic types."""
    return _GENERIC_BUILDER % dict(package=module.package)


_START_UP = """TOVRIN_IMPORT_ONCE PyObject* fail(int code) { return PyShlErr_ModulePyInitError(kModuleName, code); }

TOVRIN_IMPORT_ONCE int accept_sweepa_capsule() {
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

TOVRIN_IMPORT_ONCE PyObject* init_module() {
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
TOVRIN_IMPORT_ONCE PyObject* tovrin::wrpPygn_mlit_FFFFFFFF_generic_wrappers() noexcept {
    return tovrin::gen::build_generic_wrappers();
}

TOVRIN_MODINIT TOVRIN_IMPORT_ONCE PyInit_%(word)s() { return tovrin::gen::init_module(); }
"""


def _start_up(module: Module) -> str:
    """Start-up: the capsule imports, the runtime host, the module's own
    conversions, the root builder and the version attributes."""
    object_type = module.find("Object")
    strict = "&" + sym(object_type, "wrpPy_tran_py_to_clr") if object_type else "nullptr"
    type_type = module.find("Type")
    type_conv = "&" + sym(type_type, "wrpPy_conv_clr_to_py") if type_type else "nullptr"
    v, th = module.version, module.threshold
    return _START_UP % dict(
        builder=module.builder, word=module.word, assembly=module.assembly,
        import_mirrox=("    if (wrpPyl_ciap_%s_%s() < 0) return fail(kCodeCapsuleImports);\n"
                       % (module.builder, module.word) if module.imports_mirrox else ""),
        own_converters=("" if module.imports_mirrox else
                        "    pyg_object_strict_converter = %s;\n"
                        "    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = %s;\n" % (strict, type_conv)),
        v0=v[0], v1=v[1], v2=v[2], v3=v[3], vtext=".".join(map(str, v)),
        t0=th[0], t1=th[1], t2=th[2], t3=th[3], ttext=".".join(map(str, th)))


# The parts of the file, in order.
_STEPS = (_head, _hand_over, _records, _registration, _root_builder, _generic_builder, _start_up)
