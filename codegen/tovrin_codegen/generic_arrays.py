"""The generic array of an element: its host, its argument converter (None,
an array, an assignable managed object, a list or a sequence) and, for an
element with a Python type, the type `_ArrayWrapper_<id>` with the sequence
protocol, the cast protocol and the iterator over its elements."""

from __future__ import annotations

from .generic_common import FILE_CLOSE, NO_CODE, element_code, element_ops, select_full
from .generic_iterables import (ELEMENT_HELPERS, ITER_FILL, ITER_PART, ITER_RECORD, enumeration_hosts,
                                iterator_values)
from .generics import array_delegates, has_element_code, has_python_type, managed_type
from .hosts import host_class
from .model import Module
from .names import HEADER, decl_header


def array_source(module: Module, element: str, eid: str) -> str:
    typed = has_python_type(module, element)
    dels = array_delegates(module, element)
    text = HEADER % ("api/%s/module.yaml" % module.word) + """#include "%(decl)s"

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_aol_protocols.h"
#include "runtime/py_array_conv.h"
#include "runtime/py_idisposable_conv.h"
#include "runtime/py_interop_wrappers.h"
#include "runtime/py_iter_conv.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_var_convert.h"

namespace tovrin {
namespace gen {
namespace {

%(host)s
using Host = PyHost_gn_Array_%(eid)s;
const Host* host() { return Host::get_instance(); }
""" % dict(decl=decl_header(module), eid=eid, host=host_class("PyHost_gn_Array_%s" % eid, managed_type(eid), dels))
    if typed:
        text += "\n" + enumeration_hosts(module, eid) + """namespace {

// The own host, then the interop array it derives from, then the enumerable
// that gives it its iteration slot; the first failure decides.
const PyHostState& state() {
    static const PyHostState s = wrpPye_build_host_state(
        &pyg_host_failed<Host>, {&wrpPye_is_not_valid_array, &wrpPygn_is_not_valid_iterable_%(eid)s});
    return s;
}
""" % dict(eid=eid)
    else:
        text += """
const PyHostState& state() {
    static const PyHostState s = wrpPye_build_host_state(&pyg_host_failed<Host>, {});
    return s;
}
"""
    text += """
bool invalidate() { return pyg_invalidate(state()); }

}  // namespace
"""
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
// 3, a str among them), whose items the managed side reads through the
// generic item readers.
int wrpPygn_conv_py_to_clr_array_%(eid)s(PyObject* object, VariantArg* target) noexcept {
    target->kind = 0;
    target->value = nullptr;
    if (object == Py_None) return 1;
%(conv_steps)s    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) {
        if (invalidate()) return 0;
        int32_t answer = host()->btp_IsAssignable(handle);
        if (PyErr_Occurred()) return 0;
        if (pyg_low_byte(answer)) {
            target->value = handle;
            return 1;
        }
    } else if (PyList_Check(object)) {
        target->kind = 2;
        target->value = object;
        return 1;
    } else if (PySequence_Check(object) && PyShlObject_HasLength(object)) {
        // A str or bytes is a sized sequence too: read item by item.
        target->kind = 3;
        target->value = object;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build Array value from '%%s'", Py_TYPE(object)->tp_name);
    return 0;
}
""" % dict(eid=eid, conv_steps=conv_steps)
    if not typed:
        text += "\n" + FILE_CLOSE
        return text
    full = has_element_code(module, element)
    code = element_code(module, element) if full else NO_CODE
    values = dict(eid=eid, package=module.package, convert=code["convert"], item=code["item"],
                  release=code["release"], otype=code["otype"],
                  **iterator_values(module), **element_ops("ops", "host()", "host()", code, code["otype"]))
    pieces = ITER_RECORD + _ARRAY_PART.replace("// [full]\n", ELEMENT_HELPERS + "\n// [full]\n", 1)
    text += (pieces + ITER_PART + _ARRAY_FILL + ITER_FILL) % values
    text += FILE_CLOSE
    return select_full(text, full)


# The array type: its sequence protocol over the shared list algorithms, its
# cast protocol and method table.
_ARRAY_PART = """
PyTypeObject wrpPygn_tyds_array_%(eid)s =
    new_static_type("%(package)s._wrpgen._generic._ArrayWrapper_%(eid)s", sizeof(PyClrObject));

bool wrpPygn_is_not_valid_array_%(eid)s(std::string& message) { return wrpPye_read_host_state(state(), message); }

namespace {

PyObject* wrap(void* handle) noexcept { return fn_conv_clr_clsobj_to_py_clsobj(handle, &wrpPygn_tyds_array_%(eid)s); }

PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept { return pyg_tp_new(type, state()); }

// [full]
int32_t ops_sq_length(void* h) { return host()->SqLength(h); }
%(element_ops)s
// Every operation runs on an existing array, so the host is bound. The array
// keeps its length: no growing or shrinking members.
const PyAolOps& ops() noexcept {
    static const PyAolOps table = [] {
        PyAolOps o{};
        o.convert = &convert_element;
        o.sq_length = &ops_sq_length;
%(element_ops_table)s        return o;
    }();
    return table;
}

Py_ssize_t sq_length(PyObject* self) noexcept { return fn_aol_sq_length(ops(), self); }
PyObject* sq_concat(PyObject* self, PyObject* other) noexcept { return fn_aol_sq_concat(ops(), self, other); }
PyObject* sq_repeat(PyObject* self, Py_ssize_t count) noexcept { return fn_aol_sq_repeat(ops(), self, count); }
PyObject* sq_item(PyObject* self, Py_ssize_t index) noexcept { return fn_aol_sq_item(ops(), self, index); }
int sq_ass_item(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    return fn_aol_sq_ass_item(ops(), self, index, value);
}
int sq_contains(PyObject* self, PyObject* value) noexcept { return fn_aol_sq_contains(ops(), self, value); }
PyObject* mp_subscript(PyObject* self, PyObject* key) noexcept { return fn_aol_mp_subscript(ops(), self, key); }
int mp_ass_subscript(PyObject* self, PyObject* key, PyObject* value) noexcept {
    return fn_aol_mp_ass_subscript(ops(), self, key, value);
}
PyObject* get_length(PyObject* self, void*) noexcept { return fn_aol_get_length(ops(), self); }

PyObject* index(PyObject* self, PyObject* args) noexcept { return fn_aol_index(ops(), self, args); }
PyObject* count(PyObject* self, PyObject* value) noexcept { return fn_aol_count(ops(), self, value); }
PyObject* sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return fn_aol_sort(ops(), self, args, kwargs);
}
PyObject* reverse(PyObject* self, PyObject*) noexcept { return fn_aol_reverse(ops(), self); }
PyObject* copy(PyObject* self, PyObject*) noexcept { return fn_aol_copy(ops(), self); }
PyObject* contains(PyObject* self, PyObject* value) noexcept { return fn_aol_contains(ops(), self, value); }

// Every slot is set here, none inherited from the interop array: its slots
// run the interop array's delegates, which know nothing of these elements.
PySequenceMethods sequence_methods = {sq_length, sq_concat, sq_repeat, sq_item,  nullptr,
                                      sq_ass_item, nullptr, sq_contains, nullptr, nullptr};

PyMappingMethods mapping_methods = {sq_length, mp_subscript, mp_ass_subscript};

PyGetSetDef getset[] = {
    {py_def_text("length"), get_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
// [/full]

// ---- the cast protocol ------------------------------------------------------------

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
    // [full]
    {"index", index, METH_VARARGS, nullptr},
    {"count", count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(sort)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"reverse", reverse, METH_NOARGS, nullptr},
    {"copy", copy, METH_NOARGS, nullptr},
    {"contains", contains, METH_O, nullptr},
    // [/full]
    {nullptr, nullptr, 0, nullptr},
};

"""

_ARRAY_FILL = """TOVRIN_IMPORT_ONCE void wrpPygn_tyfl_array_%(eid)s() {
    PyTypeObject& type = wrpPygn_tyds_array_%(eid)s;
    type.tp_base = &wrpPye_tyds_ArrayWrapper;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    // [full]
    type.tp_iter = wrpPygn_bltp_iterable_%(eid)s_iter;
    type.tp_as_sequence = &sequence_methods;
    type.tp_as_mapping = &mapping_methods;
    type.tp_getset = getset;
    // [/full]
    type.tp_methods = methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = tp_new;
}

"""
