/*
 * Implements a descriptor that turns an entry of a C method table into a method object when the
 * attribute is read. `PyShDescr_NewInstanceMethod` readies the type and stores the owner and the
 * entry; `imethod_get` then checks its arguments against that owner and asks `PyShCMethod_New` for
 * the method. The descriptor holds a strong reference to the owner but only borrows the entry,
 * which therefore has to outlive it.
 */
#include "runtime/py_instance_method_descr.h"

#include "runtime/py_cmethod_type.h"
#include "runtime/py_compat.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

PyShInstanceMethodDescrObject* as_descr(PyObject* self) {
    return reinterpret_cast<PyShInstanceMethodDescrObject*>(self);
}

void imethod_dealloc(PyObject* self) {
    // Untracking comes first, so the collector cannot traverse the object while its owner
    // reference is being dropped.
    PyObject_GC_UnTrack(self);
    Py_XDECREF(reinterpret_cast<PyObject*>(as_descr(self)->m_owner));
    PyObject_GC_Del(self);
}

int imethod_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(reinterpret_cast<PyObject*>(as_descr(self)->m_owner));
    return 0;
}

PyObject* imethod_repr(PyObject* self) {
    PyShInstanceMethodDescrObject* d = as_descr(self);
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", d->m_ml->ml_name, d->m_owner->tp_name);
}

PyObject* imethod_get(PyObject* self, PyObject* instance, PyObject* owner_arg) {
    PyShInstanceMethodDescrObject* d = as_descr(self);
    // A null instance means the read came through the class, so the method is made without a self.
    if (instance == nullptr) {
        if (!descr_check_owner_arg(d->m_ml->ml_name, instance, owner_arg)) return nullptr;
        return PyShCMethod_New(d->m_owner, d->m_ml, nullptr);
    }
    if (!descr_check_instance(d->m_ml->ml_name, d->m_owner, instance)) return nullptr;
    return PyShCMethod_New(d->m_owner, d->m_ml, instance);
}

PyObject* imethod_get_doc(PyObject* self, void*) { return descr_doc(as_descr(self)->m_ml->ml_doc); }

PyGetSetDef imethod_getset[] = {
    {py_def_text("__doc__"), imethod_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_InstanceMethodDescrType"), sizeof(PyShInstanceMethodDescrObject));
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_dealloc = imethod_dealloc;
    type.tp_repr = imethod_repr;
    type.tp_traverse = imethod_traverse;
    type.tp_getset = imethod_getset;
    type.tp_descr_get = imethod_get;
    return type;
}

}  // namespace

// Hands out the type without readying it; `PyShDescr_NewInstanceMethod` does that before it
// allocates.
PyTypeObject* PyShInstanceMethodDescr_Type() noexcept {
    static PyTypeObject type = make_type();
    return &type;
}

PyObject* PyShDescr_NewInstanceMethod(PyTypeObject* owner, PyMethodDef* ml) noexcept {
    if (ensure_type_ready(PyShInstanceMethodDescr_Type()) < 0) return nullptr;
    PyShInstanceMethodDescrObject* d = PyObject_GC_New(PyShInstanceMethodDescrObject, PyShInstanceMethodDescr_Type());
    if (d == nullptr) return nullptr;
    Py_INCREF(reinterpret_cast<PyObject*>(owner));
    d->m_owner = owner;
    d->m_ml = ml;
    // Tracked only once both fields are set: `PyObject_GC_New` leaves them uninitialised, and a
    // collection would visit `m_owner`.
    PyObject_GC_Track(reinterpret_cast<PyObject*>(d));
    return reinterpret_cast<PyObject*>(d);
}

}  // namespace tovrin
