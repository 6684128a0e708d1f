"""The generic array instantiations of a module (`generic/pygn_array_<id>.cpp`):
per element identifier a host, a Python type with length and item access, the
cast protocol, the argument converter and the item callbacks through which the
managed side reads Python lists and sequences passed for arrays."""

from __future__ import annotations

from dataclasses import dataclass

from .emit_native import HEADER, decl_header
from .model import Module

# Binding order of an array host with a Python type; an array without one
# (Object[] here) binds only its assignability test.
ARRAY_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("SqContains", "int32_t", ["void*", "void*"]),
    ("SqGetItem", "int32_t", ["void*", "int32_t", "void**"]),
    ("SqGetItemNoCheck", "void*", ["void*", "int32_t"]),
    ("SqSetItem", "int32_t", ["void*", "int32_t", "void*"]),
    ("SqSetItemNoChek", "void", ["void*", "int32_t", "void*"]),
    ("MpSetItems", "int32_t", ["void*", "const VariantArg*", "int32_t", "int32_t", "int32_t"]),
    ("Reverse", "void", ["void*"]),
    ("Sort", "void", ["void*", "int32_t"]),
    ("IndexBy", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "void*"]),
    ("CountOf", "int32_t", ["void*", "void*"]),
    ("btp_TypeOf", "int32_t", ["void**"]),
    ("btp_CastTo", "int32_t", ["const VariantArg*", "void**"]),
    ("btp_ReInterpretObj", "int32_t", ["void*", "void**"]),
    ("btp_CastAs", "int32_t", ["void*", "void**"]),
    ("btp_IsAssignable", "int32_t", ["void*"]),
]
CONVERTER_ONLY = [("btp_IsAssignable", "int32_t", ["void*"])]


@dataclass(frozen=True)
class GenericType:
    tyds: str
    attribute: str
    fill: str
    additional: tuple = ()   # interop interface type records, in mark order
    implicit: tuple = ()


LIST_INTERFACES = ("wrpPye_tyds_IListWrapper", "wrpPye_tyds_IColWrapper", "wrpPye_tyds_IterableWrapper")


def generic_types(module: Module) -> list:
    """The Python types of `_generic`, in the order the builder takes them."""
    out = []
    for element, eid in module.arrays:
        if has_python_type(module, element):
            out.append(GenericType("wrpPygn_tyds_array_%s" % eid, "_ArrayWrapper_%s" % eid,
                                   "wrpPygn_tyfl_array_%s" % eid, LIST_INTERFACES, LIST_INTERFACES))
    return out


def has_python_type(module: Module, element: str) -> bool:
    return element != "Object"


def delegates(module: Module, element: str):
    return ARRAY_DELEGATES if has_python_type(module, element) else CONVERTER_ONLY


def managed_type(eid: str) -> str:
    return "Tovrin.WrpGen.Generic.SiApiArray_%s" % eid


def _item_result(module: Module, element: str) -> str:
    if element == "str":
        return "static_cast<PyObject*>(out)"  # the managed side built the str
    t = module.find(element)
    return "wrpPy_conv_clr_to_py_%s_%s(out)" % (t.host, t.name)


def array_source(module: Module, element: str, eid: str) -> str:
    typed = has_python_type(module, element)
    dels = delegates(module, element)
    slots = "\n".join("    %s (*m_%s)(%s) = nullptr;" % (r, n, ", ".join(p)) for n, r, p in dels)
    fwd = "\n".join("    %s %s(%s) const { return m_%s(%s); }" % (
        r, n, ", ".join("%s a%d" % (p, i) for i, p in enumerate(ps)), n, ", ".join("a%d" % i for i in range(len(ps))))
        for n, r, ps in dels)
    binds = "\n".join('        binder.bind("%s", m_%s);' % (n, n) for n, _, _ in dels)
    text = HEADER % ("api/%s/module.yaml" % module.word) + """#include "%(decl)s"

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_interop_wrappers.h"
#include "runtime/py_markattrs.h"

namespace tovrin {
namespace gen {
namespace {

class PyHost_gn_Array_%(eid)s {
public:
    static const PyHost_gn_Array_%(eid)s* get_instance() {
        static const PyHost_gn_Array_%(eid)s instance;
        return &instance;
    }
    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }
%(fwd)s

private:
    PyHost_gn_Array_%(eid)s() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
        DelegateBinder binder(m_assembly_name, "%(managed)s");
%(binds)s
        m_not_valid = !binder.ok();
        m_error_msg = binder.take_error_msg();
    }

    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
%(slots)s
};

using Host = PyHost_gn_Array_%(eid)s;
const Host* host() { return Host::get_instance(); }

const PyHostState& state() {
    static const PyHostState s = [] {
        PyHostState v;
        v.not_valid = pyg_host_failed<Host>(v.message);
        return v;
    }();
    return s;
}

bool invalidate() { return pyg_invalidate(state()); }

}  // namespace
""" % dict(decl=decl_header(module), eid=eid, fwd=fwd, managed=managed_type(eid), binds=binds, slots=slots)
    conv_steps = ""
    if typed:
        conv_steps = """    if (PyObject_TypeCheck(object, &wrpPygn_tyds_array_%(eid)s)) {
        target->value = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
""" % dict(eid=eid)
    text += """
// None, an array of this element type, any class wrapper the managed side
// finds assignable (kind 0); a list (kind 2) or another sized sequence (kind
// 3), whose items the managed side reads through the generic callbacks.
int wrpPygn_conv_py_to_clr_array_%(eid)s(PyObject* object, VariantArg* target) noexcept {
    target->kind = 0;
    target->value = nullptr;
    if (object == Py_None) return 1;
%(conv_steps)s    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) {
        if (invalidate()) return 0;
        int32_t answer = host()->btp_IsAssignable(handle);
        if (!PyErr_Occurred() && pyg_low_byte(answer)) {
            target->value = handle;
            return 1;
        }
        PyErr_Clear();
    } else if (PyList_Check(object)) {
        target->kind = 2;
        target->value = object;
        return 1;
    } else if (!PyUnicode_Check(object) && !PyBytes_Check(object) && PySequence_Check(object) &&
               PyShlObject_HasLength(object)) {
        target->kind = 3;
        target->value = object;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build Array value from '%%s'", Py_TYPE(object)->tp_name);
    return 0;
}
""" % dict(eid=eid, conv_steps=conv_steps)
    if not typed:
        text += "\n}  // namespace gen\n}  // namespace tovrin\n"
        return text
    text += """
PyTypeObject wrpPygn_tyds_array_%(eid)s =
    new_static_type("%(package)s._wrpgen._generic._ArrayWrapper_%(eid)s", sizeof(PyClrObject));

namespace {

void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

PyObject* wrap(void* handle) noexcept { return fn_conv_clr_clsobj_to_py_clsobj(handle, &wrpPygn_tyds_array_%(eid)s); }

PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept { return pyg_tp_new(type, state()); }

Py_ssize_t sq_length(PyObject* self) noexcept {
    int32_t length = host()->SqLength(handle_of(self));
    if (PyErr_Occurred()) return -1;
    if (length < 0) {
        pyg_no_result("SqLength");
        return -1;
    }
    return length;
}

// Indexes that do not fit the delegates' 32-bit index are out of range
// without asking the managed side.
PyObject* sq_item(PyObject* self, Py_ssize_t index) noexcept {
    if (index < INT32_MIN || index > INT32_MAX) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    void* out = nullptr;
    int32_t status = host()->SqGetItem(handle_of(self), static_cast<int32_t>(index), &out);
    if (status == 2 && !PyErr_Occurred()) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    if (status != 0 || PyErr_Occurred()) {
        pyg_no_result("SqGetItem");
        return nullptr;
    }
    return %(item)s;
}

PyObject* get_length(PyObject* self, void*) noexcept {
    Py_ssize_t length = sq_length(self);
    return length < 0 ? nullptr : PyLong_FromSsize_t(length);
}

PySequenceMethods sequence_methods = {sq_length, nullptr, nullptr, sq_item, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr};

PyGetSetDef getset[] = {
    {const_cast<char*>("length"), get_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyObject* type_of(PyObject*, PyObject*) noexcept {
    if (invalidate()) return nullptr;
    void* out = nullptr;
    int32_t status = host()->btp_TypeOf(&out);
    return pyg_type_of_result(status, out);
}
PyObject* cast_to(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    VariantArg arg;
    if (!fn_conv_py_obj_to_clr_gen_handle(object, &arg)) return pyg_unsuccessful_cast();
    void* out = nullptr;
    int32_t status = host()->btp_CastTo(&arg, &out);
    return pyg_cast_result(status, out, &wrap);
}
PyObject* cast_from(PyObject*, PyObject*) noexcept { return pyg_unsuccessful_cast(); }
PyObject* reinterpret_obj(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    void* handle = nullptr;
    if (!pyg_reinterpret_source(object, &handle)) return nullptr;
    void* out = nullptr;
    int32_t status = host()->btp_ReInterpretObj(handle, &out);
    return pyg_reinterpret_result(status, out, &wrap);
}
PyObject* cast_as(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    void* arg = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &arg)) return pyg_unsuccessful_cast();
    void* out = nullptr;
    int32_t status = host()->btp_CastAs(arg, &out);
    return pyg_cast_result(status, out, &wrap);
}
PyObject* is_assignable(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    void* arg = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &arg)) Py_RETURN_FALSE;
    int32_t answer = host()->btp_IsAssignable(arg);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(pyg_low_byte(answer));
}

PyMethodDef methods[] = {
    {"_type_of", type_of, METH_NOARGS | METH_STATIC, nullptr},
    {"_cast_to", cast_to, METH_O | METH_STATIC, nullptr},
    {"_cast_from", cast_from, METH_O, nullptr},
    {"_reinterpret_obj", reinterpret_obj, METH_O | METH_STATIC, nullptr},
    {"_cast_as", cast_as, METH_O | METH_STATIC, nullptr},
    {"_is_assignable", is_assignable, METH_O | METH_STATIC, nullptr},
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

void wrpPygn_tyfl_array_%(eid)s() {
    PyTypeObject& type = wrpPygn_tyds_array_%(eid)s;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_as_sequence = &sequence_methods;
    type.tp_methods = methods;
    type.tp_getset = getset;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = tp_new;
}

}  // namespace gen
}  // namespace tovrin
""" % dict(eid=eid, package=module.package, item=_item_result(module, element))
    return text
