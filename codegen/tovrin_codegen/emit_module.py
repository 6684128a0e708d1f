"""Start-up, the module builder and the capsules (`PyM_<word>_<id>.cpp`)."""

from __future__ import annotations

from .emit_native import HEADER, decl_header, sym
from .model import Module


def module_source(module: Module) -> str:
    w = module.word
    capsule_tables = []
    registrations = []
    for t in module.types:
        tyds = sym(t, "wrpPy_tyds")
        capsule = "nullptr"
        if t.capsule:
            capsule_tables.append(
                "void* capsule_%s[3] = {reinterpret_cast<void*>(&%s), reinterpret_cast<void*>(&%s),\n"
                "                        reinterpret_cast<void*>(&%s)};"
                % (t.name, sym(t, "wrpPy_conv_py_to_clr"), sym(t, "wrpPy_conv_clr_to_py"),
                   sym(t, "wrpPy_tran_py_to_clr")))
            capsule = "capsule_%s" % t.name
        host_mark = "fn_set_stc_type_host_markattr" if t.kind == "structure" else "fn_set_obj_type_host_markattr"
        registrations.append('    {&%s, u"%s", "%s", &%s, &%s, %s, &%s},'
                             % (tyds, t.managed_name, t.name, sym(t, "wrpPy_tyfl"), sym(t, "wrpPy_eypi"),
                                capsule, host_mark))
    arrays = [(e, eid) for e, eid in module.arrays if e != "Object"]
    generic_types = "\n".join('    {&wrpPygn_tyds_array_%s, "_ArrayWrapper_%s", &wrpPygn_tyfl_array_%s},'
                              % (eid, eid, eid) for _, eid in arrays)
    object_type = module.find("Object")
    strict = "&" + sym(object_type, "wrpPy_tran_py_to_clr") if object_type else "nullptr"
    type_type = module.find("Type")
    type_conv = "&" + sym(type_type, "wrpPy_conv_clr_to_py") if type_type else "nullptr"
    v, th = module.version, module.threshold
    return HEADER % ("api/%s/module.yaml" % w) + """#include "%(decl)s"

#include <cstring>

#include "runtime/py_common_host.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_module_config.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"
#include "runtime/py_types_map.h"
#include "runtime/py_version_attr.h"
#include "runtime/py_wrapper_callbacks.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "%(package)s",
    "%(word)s",
    "%(assembly)s",
    /*check_object_host=*/true,
    &tovrin::m_py_wrapper_callback_tables,
};

namespace tovrin {
namespace gen {
namespace {

constexpr const char kModuleName[] = "%(package)s";
constexpr RefVersion kSweepaReferenced{22, 12, 0, 0};

// The capsule tables live for the process: importers keep their slots.
%(capsules)s

struct Registration {
    PyTypeObject* type;
    const char16_t* managed_name;  // the key of the wrapper-type table
    const char* attribute;
    void (*fill)();
    int (*install_statics)();
    void** capsule;                // null: the type publishes no capsule
    bool (*host_mark)(PyTypeObject*);
};

const Registration registrations[] = {
%(registrations)s
};

struct GenericType {
    PyTypeObject* type;
    const char* attribute;
    void (*fill)();
};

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

int add_capsule(PyObject* module, const Registration& r) {
    std::string attribute = std::string("_C_APIT_") + r.attribute;
    std::string full_name = std::string(kModuleName) + "." + attribute;
    // The capsule keeps its name pointer: the text must live as long as the capsule.
    const char* name = (new std::string(full_name))->c_str();
    PyRef capsule(PyCapsule_New(r.capsule, name, nullptr));
    if (!capsule || add_object(module, attribute.c_str(), capsule.get()) < 0) {
        PyShlErr_ModuleInitializationInternalError(kCodeAddCapsule, kModuleName, full_name.c_str());
        return -1;
    }
    return 0;
}

// Registration, marks, the module attribute, static members and the capsule,
// type by type.
int register_type(PyObject* module, const Registration& r) {
    if (!PyWrpTypesMap::get_instance().add(r.managed_name, r.type)) {
        PyShlErr_TypeInitializationInternalError(kCodeAddType, kModuleName, r.type->tp_name);
        return -1;
    }
    if (!r.host_mark(r.type)) {
        PyShlErr_TypeInitializationInternalError(kCodeHostMark, r.type->tp_name);
        return -1;
    }
    if (!fn_set_castable_type_markattr(r.type, Py_None)) {
        PyShlErr_TypeInitializationInternalError(kCodeCastableMark, r.type->tp_name);
        return -1;
    }
    if (add_object(module, r.attribute, reinterpret_cast<PyObject*>(r.type)) < 0) {
        PyShlErr_TypeInitializationInternalError(kCodeAddType, kModuleName, r.type->tp_name);
        return -1;
    }
    if (r.install_statics() < 0) return -1;
    return r.capsule != nullptr ? add_capsule(module, r) : 0;
}

PyObject* wrpPy_mlit_%(builder)s_%(word)s() {
    PyRef module(PyModule_Create2(&module_definition, 1013));
    if (!module) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, kModuleName);
    if (PyShModule_AddType(module.get(), PyShFieldDescr_Type(), "_FieldDescrType") < 0 ||
        PyShModule_AddType(module.get(), PyShMixMethodDescr_Type(), "_MixMethodDescrType") < 0) {
        return nullptr;
    }
    for (const Registration& r : registrations) {
        r.fill();
        if (PyType_Ready(r.type) < 0) return PyShlErr_TypeInitializationInternalError(kCodeReadyType, r.type->tp_name);
    }
    for (const Registration& r : registrations) {
        if (register_type(module.get(), r) < 0) return nullptr;
    }
    return module.release();
}

// The generic instantiations of the module. None of them is entered in the
// wrapper-type table.
PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() {
    static PyModuleDef definition = {
        PyModuleDef_HEAD_INIT, "%(package)s._wrpgen._generic", nullptr, -1, nullptr, nullptr, nullptr, nullptr,
        nullptr,
    };
    PyRef module(PyModule_Create2(&definition, 1013));
    if (!module) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, definition.m_name);
    for (const GenericType& g : generic_types) {
        g.fill();
        if (PyType_Ready(g.type) < 0) return PyShlErr_TypeInitializationInternalError(kCodeReadyType, g.type->tp_name);
    }
    for (const GenericType& g : generic_types) {
        if (!fn_set_obj_type_host_markattr(g.type)) {
            return PyShlErr_TypeInitializationInternalError(kCodeHostMark, g.type->tp_name);
        }
        if (!fn_set_castable_type_markattr(g.type, Py_None)) {
            return PyShlErr_TypeInitializationInternalError(kCodeCastableMark, g.type->tp_name);
        }
        if (add_object(module.get(), g.attribute, reinterpret_cast<PyObject*>(g.type)) < 0) {
            return PyShlErr_TypeInitializationInternalError(kCodeAddType, definition.m_name, g.type->tp_name);
        }
    }
    return module.release();
}

// `_wrpgen` with `_generic`. The `_interop` sub-module joins it once the
// interop builder (wrpPye_mlit_FFFFFFFF_interop_wrappers) is part of the
// runtime; until then the package carries the generic instantiations only.
PyObject* add_wrpgen(PyObject* module) {
    static PyModuleDef definition = {
        PyModuleDef_HEAD_INIT, "%(package)s._wrpgen", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    PyRef wrpgen(PyModule_Create2(&definition, 1013));
    if (!wrpgen) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, definition.m_name);
    PyRef generic(wrpPygn_mlit_FFFFFFFF_generic_wrappers());
    if (!generic) return nullptr;
    if (add_object(wrpgen.get(), "_generic", generic.get()) < 0 || add_object(module, "_wrpgen", wrpgen.get()) < 0) {
        return PyShlErr_ModuleInitializationInternalError(kCodeAddSubModule, definition.m_name);
    }
    return wrpgen.release();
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
    if (accept_sweepa_capsule() < 0) return fail(kCodeSweepaImport);
    if (initialize_clr_host("3.1", "%(assembly)s", false, "tovrin", "%(word)s") < 0) return fail(kCodeClrHost);
    // This module's own conversions stand where other modules put the
    // pointers they import from its capsules.
    pyg_object_strict_converter = %(strict)s;
    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = %(type_conv)s;
    PyRef module(wrpPy_mlit_%(builder)s_%(word)s());
    if (!module) return fail(kCodeRootBuilder);
    PyRef wrpgen(add_wrpgen(module.get()));
    if (!wrpgen) return fail(kCodeWrpgenModules);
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

TOVRIN_MODINIT PyInit_%(word)s() { return tovrin::gen::init_module(); }
""" % dict(decl=decl_header(module), package=module.package, word=w, assembly=module.assembly,
           capsules="\n".join(capsule_tables), registrations="\n".join(registrations),
           generic_types=generic_types or "    {nullptr, nullptr, nullptr},", builder=module.builder,
           strict=strict, type_conv=type_conv,
           v0=v[0], v1=v[1], v2=v[2], v3=v[3], vtext=".".join(map(str, v)),
           t0=th[0], t1=th[1], t2=th[2], t3=th[3], ttext=".".join(map(str, th)))
