/*
 * Implements a descriptor that joins two method definitions under one name.
 * PyShDescr_NewMixedMethod readies the descriptor type, builds the class-side callable once and
 * stores it beside a strong reference to the owner type and a plain pointer to the instance
 * definition. On each read mixed_get chooses by whether an instance was passed: the stored
 * callable, or a new one bound to that instance. The repr and `__doc__` use the instance
 * definition alone.
 */
#include "runtime/py_mixed_method_descr.h"

#include "runtime/py_cmethod_type.h"
#include "runtime/py_compat.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

PyShMixMethodDescrObject* as_descr(PyObject* self) { return reinterpret_cast<PyShMixMethodDescrObject*>(self); }

void mixed_dealloc(PyObject* self) {
    PyShMixMethodDescrObject* d = as_descr(self);
    // Untracked before the releases, so that a collection they set off cannot traverse references
    // already given back.
    PyObject_GC_UnTrack(self);
    Py_XDECREF(reinterpret_cast<PyObject*>(d->m_owner));
    Py_XDECREF(d->m_static_method);
    PyObject_GC_Del(self);
}

int mixed_traverse(PyObject* self, visitproc visit, void* arg) {
    PyShMixMethodDescrObject* d = as_descr(self);
    // Only the two owned references are visited; the instance definition is a plain C record,
    // which must outlive the descriptor.
    Py_VISIT(reinterpret_cast<PyObject*>(d->m_owner));
    Py_VISIT(d->m_static_method);
    return 0;
}

PyObject* mixed_repr(PyObject* self) {
    PyShMixMethodDescrObject* d = as_descr(self);
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", d->m_instance_ml->ml_name, d->m_owner->tp_name);
}

PyObject* mixed_get(PyObject* self, PyObject* instance, PyObject* owner_arg) {
    PyShMixMethodDescrObject* d = as_descr(self);
    const char* name = d->m_instance_ml->ml_name;
    if (instance == nullptr) {
        if (!descr_check_owner_arg(name, instance, owner_arg)) return nullptr;
        Py_INCREF(d->m_static_method);
        return d->m_static_method;
    }
    if (!descr_check_instance(name, d->m_owner, instance)) return nullptr;
    return PyShCMethod_New(d->m_owner, d->m_instance_ml, instance);
}

PyObject* mixed_get_doc(PyObject* self, void*) { return descr_doc(as_descr(self)->m_instance_ml->ml_doc); }

PyGetSetDef mixed_getset[] = {
    {py_def_text("__doc__"), mixed_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_MixMethodDescrType"), sizeof(PyShMixMethodDescrObject));
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_dealloc = mixed_dealloc;
    type.tp_repr = mixed_repr;
    type.tp_traverse = mixed_traverse;
    type.tp_getset = mixed_getset;
    type.tp_descr_get = mixed_get;
    return type;
}

}  // namespace

PyTypeObject* PyShMixMethodDescr_Type() noexcept {
    // Readied by the creating function rather than in make_type, because PyType_Ready stores
    // pointers to the type and so needs its final address.
    static PyTypeObject type = make_type();
    return &type;
}

PyObject* PyShDescr_NewMixedMethod(PyTypeObject* owner, PyMethodDef* static_ml, PyMethodDef* instance_ml) noexcept {
    if (ensure_type_ready(PyShMixMethodDescr_Type()) < 0) return nullptr;
    PyRef method(PyShCMethod_New(owner, static_ml, nullptr));
    if (!method) return nullptr;
    PyShMixMethodDescrObject* d = PyObject_GC_New(PyShMixMethodDescrObject, PyShMixMethodDescr_Type());
    if (d == nullptr) return nullptr;
    Py_INCREF(reinterpret_cast<PyObject*>(owner));
    d->m_owner = owner;
    d->m_static_method = method.release();
    d->m_instance_ml = instance_ml;
    // Tracked last: the collector may call mixed_traverse from here on, so both references must
    // already be set.
    PyObject_GC_Track(reinterpret_cast<PyObject*>(d));
    return reinterpret_cast<PyObject*>(d);
}

}  // namespace tovrin
