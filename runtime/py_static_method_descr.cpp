/*
 * Implements a descriptor that hands out one prebuilt method object for a static method.
 * PyShDescr_NewStaticMethod builds that object first, then the descriptor that owns it together
 * with a reference to the owner type. Reads arrive in smethod_get, which checks the owner argument
 * and returns the stored object, so no binding to an instance takes place.
 */
#include "runtime/py_static_method_descr.h"

#include "runtime/py_cmethod_type.h"
#include "runtime/py_compat.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

PyShStaticMethodDescrObject* as_descr(PyObject* self) { return reinterpret_cast<PyShStaticMethodDescrObject*>(self); }

void smethod_dealloc(PyObject* self) {
    PyShStaticMethodDescrObject* d = as_descr(self);
    // Leaves the collector's lists before the fields are dropped, since dropping them can start a
    // collection.
    PyObject_GC_UnTrack(self);
    Py_XDECREF(reinterpret_cast<PyObject*>(d->m_owner));
    Py_XDECREF(d->m_method);
    PyObject_GC_Del(self);
}

int smethod_traverse(PyObject* self, visitproc visit, void* arg) {
    PyShStaticMethodDescrObject* d = as_descr(self);
    Py_VISIT(reinterpret_cast<PyObject*>(d->m_owner));
    // Both owned references are visited; leaving one out would hide cycles that run through it
    // from the collector.
    Py_VISIT(d->m_method);
    return 0;
}

PyObject* smethod_repr(PyObject* self) {
    PyShStaticMethodDescrObject* d = as_descr(self);
    return PyUnicode_FromFormat("<method '%s' of '%s' objects>", d->m_ml->ml_name, d->m_owner->tp_name);
}

PyObject* smethod_get(PyObject* self, PyObject* instance, PyObject* owner_arg) {
    PyShStaticMethodDescrObject* d = as_descr(self);
    if (!descr_check_owner_arg(d->m_ml->ml_name, instance, owner_arg)) return nullptr;
    // The caller gets a reference of its own while the descriptor keeps its one, so two reads give
    // the identical object.
    Py_INCREF(d->m_method);
    return d->m_method;
}

PyObject* smethod_get_doc(PyObject* self, void*) { return descr_doc(as_descr(self)->m_ml->ml_doc); }

PyGetSetDef smethod_getset[] = {
    {py_def_text("__doc__"), smethod_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_StaticMethodDescrType"), sizeof(PyShStaticMethodDescrObject));
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_dealloc = smethod_dealloc;
    type.tp_repr = smethod_repr;
    type.tp_traverse = smethod_traverse;
    type.tp_getset = smethod_getset;
    type.tp_descr_get = smethod_get;
    return type;
}

}  // namespace

PyTypeObject* PyShStaticMethodDescr_Type() noexcept {
    static PyTypeObject type = make_type();
    return &type;
}

PyObject* PyShDescr_NewStaticMethod(PyTypeObject* owner, PyMethodDef* ml) noexcept {
    if (ensure_type_ready(PyShStaticMethodDescr_Type()) < 0) return nullptr;
    // Made before the descriptor, so a failure here leaves no descriptor with unset fields to
    // destroy, and the holder drops the method if the allocation below fails.
    PyRef method(PyShCMethod_New(owner, ml, nullptr));
    if (!method) return nullptr;
    PyShStaticMethodDescrObject* d = PyObject_GC_New(PyShStaticMethodDescrObject, PyShStaticMethodDescr_Type());
    if (d == nullptr) return nullptr;
    Py_INCREF(reinterpret_cast<PyObject*>(owner));
    d->m_owner = owner;
    d->m_ml = ml;
    d->m_method = method.release();
    // Tracked only once the fields hold valid pointers, because smethod_traverse reads them.
    PyObject_GC_Track(reinterpret_cast<PyObject*>(d));
    return reinterpret_cast<PyObject*>(d);
}

}  // namespace tovrin
