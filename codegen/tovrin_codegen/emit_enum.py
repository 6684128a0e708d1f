"""The enumeration family: every managed enumeration of a module becomes an
`enum.IntEnum` class, made at import from member values the managed side gives.

    PyE_<word>_family.h    what every enumeration of the module shares: value
                           widths, the cast operations, the installer's steps
    PyE_<H>_<Enum>.cpp     the host of one enumeration, its named cast
                           functions and its installer `wrpPy_eypi_<H>_<Enum>`
"""

from __future__ import annotations

from .model import EnumDef, Module
from .names import HEADER
from .standin_common import namespace

# A byte-valued enumeration crosses as one unsigned byte, read without sign.
VALUE_TYPES = {"int32": "int32_t", "uint32": "uint32_t", "int64": "int64_t", "uint8": "uint8_t"}

# The cast members, in the order the installer writes them into the class's
# dictionary: (name, static, takes one argument).
CAST_MEMBERS = (("_type_of", True, False), ("_cast_to", True, True), ("_cast_from", False, True),
                ("_reinterpret_obj", True, True), ("_as_uni_enum", False, False), ("_cast_as", True, True),
                ("_is_assignable", True, True), ("get_type", False, False))


def family_header(module: Module) -> str:
    return "PyE_%s_family.h" % module.word


def enum_file(e: EnumDef) -> str:
    return "PyE_%s_%s.cpp" % (e.host, e.name)


def installer(e: EnumDef) -> str:
    return "wrpPy_eypi_%s_%s" % (e.host, e.name)


def family_source(module: Module) -> str:
    installers = "\n".join("PyObject* %s();  // %s" % (installer(e), full_name(module, e)) for e in module.enums)
    return HEADER % ("api/%s" % module.word) + """#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "codegen/support/pyg_support.h"
#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_import_once.h"
#include "runtime/py_instance_method_descr.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"
#include "runtime/py_static_method_descr.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {
namespace gen {

// Slot 1 of "tovrin.mirrox._C_APIT_Enum": a managed enumeration value as a
// reflection `Enum`. Start-up sets it; null until then.
inline PyObject* (*pyg_enum_result_converter)(void* handle) = nullptr;

// The installers the module builders call: a new reference to the class, or
// null with an error.
%(installers)s

// How the values of one underlying type cross: a member is read as a 64-bit
// integer and handed over in the delegates' width.
template <class V>
struct PyEnumValue;

template <>
struct PyEnumValue<int32_t> {
    static PyObject* make(int32_t v) { return PyLong_FromLong(v); }
};
template <>
struct PyEnumValue<uint32_t> {
    static PyObject* make(uint32_t v) { return PyLong_FromUnsignedLong(v); }
};
template <>
struct PyEnumValue<int64_t> {
    static PyObject* make(int64_t v) { return PyLong_FromLongLong(v); }
};
template <>
struct PyEnumValue<uint8_t> {
    static PyObject* make(uint8_t v) { return PyLong_FromUnsignedLong(v); }
};

template <class V>
bool pye_read_value(PyObject* member, V* value) {
    long long wide = PyLong_AsLongLong(member);
    if (wide == -1 && PyErr_Occurred()) return false;
    *value = static_cast<V>(wide);
    return true;
}

// The cast operations of one enumeration. `E` names its host, value type and
// class; the class reference is owned, so it can never be freed under a cast.
template <class E>
struct PyEnumFamily {
    using V = typename E::Value;
    static const typename E::Host* host() { return E::Host::get_instance(); }

    // A member made by calling the class with the value (its ValueError for a
    // value that is no member).
    static PyObject* member(V value) {
        if (E::cls == nullptr) {
            PyErr_Format(PyExc_SystemError, "enum type '%%s' is not initialized", E::kFullName);
            return nullptr;
        }
        PyRef number(PyEnumValue<V>::make(value));
        if (!number) return nullptr;
        return PyObject_CallFunctionObjArgs(E::cls, number.get(), nullptr);
    }

    static PyObject* cast_outcome(int32_t status, V out) {
        // A pending error fails the call whatever the status says.
        if (PyErr_Occurred()) return nullptr;
        if (status == 0) return pyg_unsuccessful_cast();
        PyRef item(member(out));
        if (!item) return nullptr;
        return PyShCastOpResult_New(1, item.get());
    }

    static PyObject* type_of(PyObject*, PyObject*) noexcept {
        void* out = nullptr;
        int32_t status = host()->btp_TypeOf(&out);
        return pyg_type_of_result(status, out);
    }

    static PyObject* get_type(PyObject* self, PyObject*) noexcept {
        V value{};
        if (!pye_read_value(self, &value)) return nullptr;
        void* out = nullptr;
        int32_t status = host()->btp_GetType(value, &out);
        return pyg_type_of_result(status, out);
    }

    static PyObject* as_uni_enum(PyObject* self, PyObject*) noexcept {
        V value{};
        if (!pye_read_value(self, &value)) return nullptr;
        void* out = nullptr;
        host()->btp_AsUniEnum(value, &out);
        if (PyErr_Occurred() || pyg_enum_result_converter == nullptr) {
            pyg_release_handle(out);
            if (!PyErr_Occurred()) {
                PyErr_SetString(PyExc_SystemError, "the Enum conversion of tovrin.mirrox is not imported");
            }
            return nullptr;
        }
        return pyg_enum_result_converter(out);
    }

    static PyObject* cast_to(PyObject*, PyObject* object) noexcept {
        // None passes as a null value of kind 0; what is no wrapper cannot cast.
        VariantArg arg{};
        if (!fn_conv_py_obj_to_clr_gen_handle(object, &arg)) return pyg_unsuccessful_cast();
        V out{};
        int32_t status = host()->btp_CastTo(&arg, &out);
        return cast_outcome(status, out);
    }

    static PyObject* cast_as(PyObject*, PyObject* object) noexcept {
        void* handle = nullptr;
        if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) return pyg_unsuccessful_cast();
        V out{};
        int32_t status = host()->btp_CastAs(handle, &out);
        return cast_outcome(status, out);
    }

    static PyObject* cast_from(PyObject*, PyObject*) noexcept { return pyg_unsuccessful_cast(); }

    static PyObject* is_assignable(PyObject*, PyObject* object) noexcept {
        void* handle = nullptr;
        if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) Py_RETURN_FALSE;
        int32_t answer = host()->btp_IsAssignable(handle);
        if (PyErr_Occurred()) return nullptr;
        return PyBool_FromLong(answer != 0);
    }

    static PyObject* reinterpret_obj(PyObject*, PyObject* object) noexcept {
        void* handle = nullptr;
        if (pyg_object_strict_converter == nullptr || !pyg_object_strict_converter(object, &handle)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %%.100s object",
                         Py_TYPE(object)->tp_name);
            return nullptr;
        }
        V out{};
        int32_t status = host()->btp_ReInterpretObj(handle, &out);
        if (status == 0 && PyErr_Occurred()) return nullptr;
        if (PyErr_Occurred()) return nullptr;
        return member(out);
    }

    // The installer's steps: members from the managed side, the class, its
    // castable mark and its cast members.
    TOVRIN_IMPORT_ONCE static PyObject* install(PyMethodDef* methods) noexcept {
        const typename E::Host* h = host();
        if (h->is_not_valid()) return PyShlErr_EnumTypeInitialization(h->error_msg().c_str(), E::kFullName);
        PyRef int_enum(PyShImport_ImportType("enum", PyWrpIdTypeName_IntEnum));
        if (!int_enum) return nullptr;
        PyRef pairs(PyTuple_New(E::kCount));
        if (!pairs) return nullptr;
        for (Py_ssize_t i = 0; i < E::kCount; ++i) {
            V value = h->member_value(i);
            if (PyErr_Occurred()) return nullptr;
            PyRef number(PyEnumValue<V>::make(value));
            PyRef name(PyUnicode_FromString(E::kMembers[i]));
            if (!number || !name) return nullptr;
            PyObject* pair = PyTuple_Pack(2, name.get(), number.get());
            if (pair == nullptr) return nullptr;
            PyTuple_SET_ITEM(pairs.get(), i, pair);
        }
        // Created under the module that can reach it, with the path from
        // there, so that `__module__` is right and members pickle.
        PyRef name(PyUnicode_FromString(E::kName));
        if (!name) return nullptr;
        PyRef args(PyTuple_Pack(2, name.get(), pairs.get()));
        PyRef kwargs(Py_BuildValue("{s:s,s:s}", "module", E::kModule, "qualname", E::kQualName));
        if (!args || !kwargs) return nullptr;
        PyRef cls(PyObject_Call(int_enum.get(), args.get(), kwargs.get()));
        if (!cls) return nullptr;
        PyTypeObject* type = reinterpret_cast<PyTypeObject*>(cls.get());
        if (!fn_set_castable_type_markattr(type, Py_Ellipsis)) {
            return PyShlErr_TypeInitializationInternalError(kCodeCastableMark, E::kName);
        }
        for (PyMethodDef* ml = methods; ml->ml_name != nullptr; ++ml) {
            PyObject* descriptor = (ml->ml_flags & METH_STATIC) ? PyShDescr_NewStaticMethod(type, ml)
                                                                : PyShDescr_NewInstanceMethod(type, ml);
            if (descriptor == nullptr) return nullptr;
            int stored = PyDict_SetItemString(type->tp_dict, ml->ml_name, descriptor);
            Py_DECREF(descriptor);
            if (stored < 0) return PyShlErr_TypeInitializationInternalError(kCodeAddMember, E::kName, ml->ml_name);
        }
        PyType_Modified(type);
        // The module keeps its own reference for the casts; a later import
        // attempt replaces it.
        PyObject* previous = E::cls;
        Py_INCREF(cls.get());
        E::cls = cls.get();
        Py_XDECREF(previous);
        return cls.release();
    }
};

}  // namespace gen
}  // namespace tovrin
""" % dict(installers=installers)


def full_name(module: Module, e: EnumDef) -> str:
    return "%s.%s" % (module.python_module(e.submodule), e.name)


def enum_source(module: Module, e: EnumDef) -> str:
    v = VALUE_TYPES[e.underlying]
    cls = "PyHost_cs_%s_%s" % (e.host, e.name)
    blts = "wrpPy_blts_%s_%s_000_" % (e.host, e.name)
    n = len(e.members)
    getters = ",\n".join('    "%s"' % g for g in e.getters)
    members = ",\n".join('    "%s"' % py for py, _ in e.members)
    functions = []
    methods = []
    for name, static, one_arg in CAST_MEMBERS:
        op = name.lstrip("_")
        functions.append("PyObject* %s%s(PyObject* self, PyObject* arg) noexcept {\n"
                         "    return Family::%s(self, arg);\n}" % (blts, op, op))
        flags = ("METH_O" if one_arg else "METH_NOARGS") + (" | METH_STATIC" if static else "")
        methods.append('    {"%s", %s%s, %s, nullptr},' % (name, blts, op, flags))
    return HEADER % e.source + """#include "%(family)s"

namespace tovrin {
namespace gen {
namespace {

const char* const getters[] = {
%(getters)s
};

// Binds the member getters of "%(wrapper)s", then its casts, once, in this
// order; the first member that cannot be bound leaves the host not valid and
// the enumeration fails the import.
class %(cls)s {
public:
    static const %(cls)s* get_instance() {
        static const %(cls)s instance;
        return &instance;
    }
    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }
    %(v)s member_value(Py_ssize_t i) const { return m_getters[i](); }

    int32_t btp_TypeOf(void** out) const { return m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* source, %(v)s* out) const { return m_btp_CastTo(source, out); }
    int32_t btp_ReInterpretObj(void* handle, %(v)s* out) const { return m_btp_ReInterpretObj(handle, out); }
    int32_t btp_AsUniEnum(%(v)s value, void** out) const { return m_btp_AsUniEnum(value, out); }
    int32_t btp_CastAs(void* handle, %(v)s* out) const { return m_btp_CastAs(handle, out); }
    int32_t btp_IsAssignable(void* handle) const { return m_btp_IsAssignable(handle); }
    int32_t btp_GetType(%(v)s value, void** out) const { return m_btp_GetType(value, out); }

private:
    // Bound by the installer: the import is the first use.
    TOVRIN_IMPORT_ONCE %(cls)s() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
        DelegateBinder binder(m_assembly_name, "%(wrapper)s");
        for (int i = 0; i < %(n)d; ++i) binder.bind(getters[i], m_getters[i]);
        binder.bind("btp_TypeOf", m_btp_TypeOf);
        binder.bind("btp_CastTo", m_btp_CastTo);
        binder.bind("btp_ReInterpretObj", m_btp_ReInterpretObj);
        binder.bind("btp_AsUniEnum", m_btp_AsUniEnum);
        binder.bind("btp_CastAs", m_btp_CastAs);
        binder.bind("btp_IsAssignable", m_btp_IsAssignable);
        binder.bind("btp_GetType", m_btp_GetType);
        m_not_valid = !binder.ok();
        m_error_msg = binder.take_error_msg();
    }

    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
    %(v)s (*m_getters[%(n)d])() = {};
    int32_t (*m_btp_TypeOf)(void**) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg*, %(v)s*) = nullptr;
    int32_t (*m_btp_ReInterpretObj)(void*, %(v)s*) = nullptr;
    int32_t (*m_btp_AsUniEnum)(%(v)s, void**) = nullptr;
    int32_t (*m_btp_CastAs)(void*, %(v)s*) = nullptr;
    int32_t (*m_btp_IsAssignable)(void*) = nullptr;
    int32_t (*m_btp_GetType)(%(v)s, void**) = nullptr;
};

const char* const members[] = {
%(members)s
};

struct Enumeration {
    using Host = %(cls)s;
    using Value = %(v)s;
    static constexpr const char* kName = "%(name)s";
    static constexpr const char* kFullName = "%(full)s";
    static constexpr const char* kModule = "%(module)s";
    static constexpr const char* kQualName = "%(qualname)s";
    static constexpr Py_ssize_t kCount = %(n)d;
    static constexpr const char* const* kMembers = members;
    static PyObject* cls;
};
PyObject* Enumeration::cls = nullptr;

using Family = PyEnumFamily<Enumeration>;

%(functions)s

PyMethodDef wrpPy_amml_000_methods[] = {
%(methods)s
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

TOVRIN_IMPORT_ONCE PyObject* %(installer)s() { return Family::install(wrpPy_amml_000_methods); }

}  // namespace gen
}  // namespace tovrin
""" % dict(family=family_header(module), getters=getters, wrapper=module.wrapper_type_name(e), cls=cls, v=v,
           n=n, members=members, name=e.name, full=full_name(module, e), module=module.package,
           qualname=("%s.%s" % (e.submodule, e.name)) if e.submodule else e.name,
           functions="\n".join(functions), methods="\n".join(methods), installer=installer(e))


def render(module: Module) -> dict:
    if not module.enums:
        return {}
    files = {family_header(module): family_source(module)}
    for e in module.enums:
        files[enum_file(e)] = enum_source(module, e)
    return files


# ---- the stand-in's managed side ---------------------------------------------------

# Enumerations per stand-in source file: one file of them all compiles for
# minutes and holds up the build.
ENUMS_PER_FILE = 40


def standin_sources(module: Module) -> dict:
    """{file name: text}: every enumeration's wrapper type (member getters
    with distinct values, the member's position, and the seven casts over
    boxed values), some enumerations per file."""
    chunks = [module.enums[i:i + ENUMS_PER_FILE] for i in range(0, len(module.enums), ENUMS_PER_FILE)]
    return {"%s_enums%s.cpp" % (module.assembly, "_%d" % n if n else ""): _standin_source(module, chunk)
            for n, chunk in enumerate(chunks)}


def _standin_source(module: Module, enums) -> str:
    ns = namespace(module)
    out = ["// Generated by codegen from api/%s: do not edit." % module.word,
           '#include "codegen/support/standin_support.h"', "", "#include <cstdint>", "",
           "namespace %s {" % ns, "namespace {", "", """template <class V, const char* const* Host, const char* const* FullName>
struct EnumMembers {
    static const RuntimeType& type() {
        TypeInfo info;
        info.full_name = *FullName;
        info.base_name = "System.Enum";
        info.is_value_type = true;
        return define_type(info);
    }
    // The value of a boxed enumeration value of this type; false for anything else.
    static bool value_of(const void* handle, V* out) {
        ObjectRef object = object_of(handle);
        if (!object || &object->type() != &type()) return false;
        *out = static_cast<V>(object->get<std::int64_t>("value__"));
        return true;
    }
    static std::int32_t TypeOf(void** out) noexcept {
        Call call = enter(*Host, "btp_TypeOf", Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(make_type_object(type()));
        return 1;
    }
    static std::int32_t CastTo(const VariantArg* arg, V* out) noexcept {
        Call call = enter(*Host, "btp_CastTo", Opaque{arg}, Opaque{out});
        if (call.raised) return -1;
        return call.result_or<std::int32_t>(value_of(arg->value, out) ? 1 : 0);
    }
    static std::int32_t CastAs(void* handle, V* out) noexcept {
        Call call = enter(*Host, "btp_CastAs", handle, Opaque{out});
        if (call.raised) return -1;
        return call.result_or<std::int32_t>(value_of(handle, out) ? 1 : 0);
    }
    static std::int32_t ReInterpretObj(void* handle, V* out) noexcept {
        Call call = enter(*Host, "btp_ReInterpretObj", handle, Opaque{out});
        if (call.raised) return 0;
        if (call.has_result) {
            *out = static_cast<V>(call.result);
            return 1;
        }
        if (!value_of(handle, out)) {
            raise_managed("System.InvalidCastException", "Specified cast is not valid.");
            return 0;
        }
        return 1;
    }
    static std::int32_t AsUniEnum(V value, void** out) noexcept {
        Call call = enter(*Host, "btp_AsUniEnum", static_cast<std::int64_t>(value), Opaque{out});
        if (call.raised) return 0;
        ObjectRef boxed = make_object(type());
        boxed->set("value__", static_cast<std::int64_t>(value));
        *out = new_handle(boxed);
        return 1;
    }
    static std::int32_t IsAssignable(void* handle) noexcept {
        Call call = enter(*Host, "btp_IsAssignable", handle);
        if (call.raised) return 0;
        V ignored{};
        return call.result_or<std::int32_t>(value_of(handle, &ignored) ? 1 : 0);
    }
    static std::int32_t GetType(V value, void** out) noexcept {
        Call call = enter(*Host, "btp_GetType", static_cast<std::int64_t>(value), Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(make_type_object(type()));
        return 1;
    }
};
"""]
    members = []
    for e in enums:
        v = "std::" + VALUE_TYPES[e.underlying]
        tag = "%s_%s" % (e.host, e.name)
        out.append('constexpr const char* kHost_%s = "%s";' % (tag, module.wrapper_type_name(e)))
        out.append('constexpr const char* kName_%s = "%s.%s";' % (tag, e.namespace, e.name))
        out.append("using Enum_%s = EnumMembers<%s, &kHost_%s, &kName_%s>;" % (tag, v, tag, tag))
        for i, (_, managed) in enumerate(e.members):
            out.append("%s get_%s_%s() noexcept {\n    Call call = enter(kHost_%s, \"getsa_%s\");\n"
                       "    if (call.raised) return 0;\n    return call.result_or<%s>(%d);\n}"
                       % (v, tag, managed, tag, managed, v, i + e.first_value))
            members.append('    {kHost_%s, "getsa_%s", fn(&get_%s_%s)},' % (tag, managed, tag, managed))
        for cast in ("TypeOf", "CastTo", "ReInterpretObj", "AsUniEnum", "CastAs", "IsAssignable", "GetType"):
            members.append('    {kHost_%s, "btp_%s", fn(&Enum_%s::%s)},' % (tag, cast, tag, cast))
        out.append("")
    out.append("""template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

const MemberTable enum_members{
%s
};

}  // namespace
}  // namespace %s
""" % ("\n".join(members), ns))
    return "\n".join(out)
