/*
 * Implements a descriptor that reads a static field through the getter of a PyGetSetDef.
 * PyShDescr_NewStaticField readies the type, allocates the object and ties it to its owner type;
 * attribute reads then arrive in field_get, which checks the owner argument and the presence of a
 * getter before calling it. The descriptor holds a strong reference to the owner and takes part in
 * garbage collection.
 */
#include "runtime/py_static_field_descr.h"

#include "runtime/py_compat.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

PyShFieldDescrObject* as_descr(PyObject* self) { return reinterpret_cast<PyShFieldDescrObject*>(self); }

void field_dealloc(PyObject* self) {
    // Untracked before the reference is dropped, so a collection set off by the drop does not
    // visit a half-destroyed object.
    PyObject_GC_UnTrack(self);
    Py_XDECREF(reinterpret_cast<PyObject*>(as_descr(self)->m_owner));
    PyObject_GC_Del(self);
}

int field_traverse(PyObject* self, visitproc visit, void* arg) {
    // An owner that keeps this descriptor in its dict forms a cycle with it, which the collector
    // sees only through this visit.
    Py_VISIT(reinterpret_cast<PyObject*>(as_descr(self)->m_owner));
    return 0;
}

PyObject* field_repr(PyObject* self) {
    PyShFieldDescrObject* d = as_descr(self);
    return PyUnicode_FromFormat("<attribute '%s' of '%s' objects>", d->m_getset->name, d->m_owner->tp_name);
}

// The instance, when there is one, plays no part: the field is static.
PyObject* field_get(PyObject* self, PyObject* instance, PyObject* owner_arg) {
    PyShFieldDescrObject* d = as_descr(self);
    if (!descr_check_owner_arg(d->m_getset->name, instance, owner_arg)) return nullptr;
    if (d->m_getset->get == nullptr) {
        PyErr_Format(PyExc_AttributeError, "attribute '%s' of '%.100s' objects is not readable", d->m_getset->name,
                     d->m_owner->tp_name);
        return nullptr;
    }
    // The getter receives null as its self, so a getter that reads an instance must not be used
    // here.
    return d->m_getset->get(nullptr, d->m_getset->closure);
}

PyObject* field_get_doc(PyObject* self, void*) { return descr_doc(as_descr(self)->m_getset->doc); }

PyGetSetDef field_getset[] = {
    {py_def_text("__doc__"), field_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_FieldDescrType"), sizeof(PyShFieldDescrObject));
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_dealloc = field_dealloc;
    type.tp_repr = field_repr;
    type.tp_traverse = field_traverse;
    type.tp_getset = field_getset;
    type.tp_descr_get = field_get;
    return type;
}

}  // namespace

PyTypeObject* PyShFieldDescr_Type() noexcept {
    static PyTypeObject type = make_type();
    return &type;
}

PyObject* PyShDescr_NewStaticField(PyTypeObject* owner, PyGetSetDef* getset) noexcept {
    if (ensure_type_ready(PyShFieldDescr_Type()) < 0) return nullptr;
    PyShFieldDescrObject* d = PyObject_GC_New(PyShFieldDescrObject, PyShFieldDescr_Type());
    if (d == nullptr) return nullptr;
    Py_INCREF(reinterpret_cast<PyObject*>(owner));
    d->m_owner = owner;
    d->m_getset = getset;
    // Tracked last: PyObject_GC_New leaves the fields unset, and the collector may call
    // field_traverse as soon as the object is tracked.
    PyObject_GC_Track(reinterpret_cast<PyObject*>(d));
    return reinterpret_cast<PyObject*>(d);
}

}  // namespace tovrin
