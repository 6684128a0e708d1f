/*
 * Implements a Python callable over a PyMethodDef that remembers its owner type and, when bound,
 * its instance. PyShCMethod_New picks a call function from the METH_ flags and the presence of an
 * instance and stores it in m_call, and calling the object jumps through that pointer. The linked
 * functions pass m_self on, while the unbound ones take the instance from the first positional
 * argument after checking it against the owner. Objects are tracked by the garbage collector,
 * support weak references, and compare and hash by instance and C function.
 */
#include "runtime/py_cmethod_type.h"

#include <cstddef>
#include <cstdint>

#include "runtime/py_compat.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

const char* name_of(PyShCMethodObject* m) { return m->m_ml->ml_name; }

// An empty dictionary counts as no keywords, so f(**{}) is accepted. False means that the
// TypeError is already set.
bool no_keywords(PyShCMethodObject* m, PyObject* kwargs) {
    if (kwargs == nullptr || !PyDict_Check(kwargs) || PyDict_GET_SIZE(kwargs) == 0) return true;
    PyErr_Format(PyExc_TypeError, "%.200s() takes no keyword arguments", name_of(m));
    return false;
}

// Positional-and-keyword functions are called with the keyword dictionary
// only when they declare that they take one; a positional-only definition
// gets the two arguments its signature has.
PyObject* call_with_keywords(PyShCMethodObject* m, PyObject* self, PyObject* args, PyObject* kwargs) {
    if (m->m_ml->ml_flags & METH_KEYWORDS) {
        // Undoes the cast needed to store a three-parameter function in ml_meth. The flag is the
        // sole evidence of the real signature, so it must be tested before this call.
        auto function = reinterpret_cast<PyCFunctionWithKeywords>(reinterpret_cast<void (*)()>(m->m_ml->ml_meth));
        return function(self, args, kwargs);
    }
    if (!no_keywords(m, kwargs)) return nullptr;
    return m->m_ml->ml_meth(self, args);
}

// ---- linked: bound to an instance, or static ---------------------------------

PyObject* linked_noargs(PyShCMethodObject* m, PyObject* args, PyObject* kwargs) {
    Py_ssize_t n = PyTuple_GET_SIZE(args);
    if (n != 0) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes no arguments (%zd given)", name_of(m), n);
        return nullptr;
    }
    if (!no_keywords(m, kwargs)) return nullptr;
    // m_self is null for a static method. The null second argument follows the METH_NOARGS
    // convention.
    return m->m_ml->ml_meth(m->m_self, nullptr);
}

PyObject* linked_o(PyShCMethodObject* m, PyObject* args, PyObject* kwargs) {
    Py_ssize_t n = PyTuple_GET_SIZE(args);
    if (n != 1) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes exactly one argument (%zd given)", name_of(m), n);
        return nullptr;
    }
    if (!no_keywords(m, kwargs)) return nullptr;
    // The item is borrowed from args, which keeps it alive during the call.
    return m->m_ml->ml_meth(m->m_self, PyTuple_GET_ITEM(args, 0));
}

PyObject* linked_varkw(PyShCMethodObject* m, PyObject* args, PyObject* kwargs) {
    return call_with_keywords(m, m->m_self, args, kwargs);
}

// ---- unbound: the instance is the first positional argument ------------------

PyObject* first_argument(PyShCMethodObject* m, PyObject* args) {
    if (PyTuple_GET_SIZE(args) < 1) {
        PyErr_Format(PyExc_TypeError, "unbound method %.200s() needs a 'self' argument", name_of(m));
        return nullptr;
    }
    PyObject* first = PyTuple_GET_ITEM(args, 0);
    // Without this check T.m(5) would hand an int to a C function written for instances of T.
    if (!descr_check_instance(name_of(m), m->m_owner, first)) return nullptr;
    return first;
}

PyObject* unbound_noargs(PyShCMethodObject* m, PyObject* args, PyObject* kwargs) {
    PyObject* first = first_argument(m, args);
    if (first == nullptr) return nullptr;
    Py_ssize_t n = PyTuple_GET_SIZE(args);
    if (n != 1) {
        // The instance is counted in n but not in the message: T.m(x, 1) has n 2 and reports 1
        // given.
        PyErr_Format(PyExc_TypeError, "%.200s() takes no arguments (%zd given)", name_of(m), n - 1);
        return nullptr;
    }
    if (!no_keywords(m, kwargs)) return nullptr;
    return m->m_ml->ml_meth(first, nullptr);
}

PyObject* unbound_o(PyShCMethodObject* m, PyObject* args, PyObject* kwargs) {
    PyObject* first = first_argument(m, args);
    if (first == nullptr) return nullptr;
    Py_ssize_t n = PyTuple_GET_SIZE(args);
    // Two means the instance plus the one real argument. T.m(x) has n 1 and reports 0 given.
    if (n != 2) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes exactly one argument (%zd given)", name_of(m), n - 1);
        return nullptr;
    }
    if (!no_keywords(m, kwargs)) return nullptr;
    return m->m_ml->ml_meth(first, PyTuple_GET_ITEM(args, 1));
}

PyObject* unbound_varkw(PyShCMethodObject* m, PyObject* args, PyObject* kwargs) {
    PyObject* first = first_argument(m, args);
    if (first == nullptr) return nullptr;
    // The function expects its arguments without the instance, so (x, 1, 2) becomes (1, 2). The
    // slice is a new tuple that PyRef holds until the call returns.
    PyRef rest(PyTuple_GetSlice(args, 1, PyTuple_GET_SIZE(args)));
    if (!rest) return nullptr;
    return call_with_keywords(m, first, rest.get(), kwargs);
}

// Bits are tested instead of whole values because flags such as METH_STATIC can be combined with
// them. Whatever is neither NOARGS nor O takes the varargs form, where the keyword bit is looked
// at on each call.
PyShCMethodCall choose_call(PyMethodDef* ml, bool linked) {
    if (ml->ml_flags & METH_NOARGS) return linked ? &linked_noargs : &unbound_noargs;
    if (ml->ml_flags & METH_O) return linked ? &linked_o : &unbound_o;
    return linked ? &linked_varkw : &unbound_varkw;
}

// ---- slots -------------------------------------------------------------------

PyShCMethodObject* as_method(PyObject* self) { return reinterpret_cast<PyShCMethodObject*>(self); }

void cmethod_dealloc(PyObject* self) {
    PyShCMethodObject* m = as_method(self);
    // Untracking comes first, so the collector cannot traverse an object whose references are
    // being dropped.
    PyObject_GC_UnTrack(self);
    // Weak references are cleared while the fields are still intact, since their callbacks can run
    // Python code.
    if (m->m_weakreflist != nullptr) PyObject_ClearWeakRefs(self);
    Py_XDECREF(m->m_self);
    Py_XDECREF(reinterpret_cast<PyObject*>(m->m_owner));
    PyObject_GC_Del(self);
}

int cmethod_traverse(PyObject* self, visitproc visit, void* arg) {
    PyShCMethodObject* m = as_method(self);
    // Reports the two strong references the object holds, so that the collector can see cycles
    // through the instance or the owner type. m_ml is a plain pointer and not reported.
    Py_VISIT(reinterpret_cast<PyObject*>(m->m_owner));
    Py_VISIT(m->m_self);
    return 0;
}

PyObject* cmethod_call(PyObject* self, PyObject* args, PyObject* kwargs) {
    PyShCMethodObject* m = as_method(self);
    return m->m_call(m, args, kwargs);
}

// The pointer rotated right by 4 bits: its low bits are alignment zeros.
Py_hash_t pointer_hash(const void* p) {
    auto y = reinterpret_cast<std::uintptr_t>(p);
    // With 64-bit pointers 0x1230 becomes 0x123, and 0x1238 becomes 0x8000000000000123: the low
    // four bits move to the top, so nothing is lost.
    y = (y >> 4) | (y << (8 * sizeof(y) - 4));
    auto h = static_cast<Py_hash_t>(y);
    // CPython reads -1 from a hash slot as an error, so that value is moved to -2.
    return h == -1 ? -2 : h;
}

Py_hash_t cmethod_hash(PyObject* self) {
    PyShCMethodObject* m = as_method(self);
    // Uses the same two fields as the equality test, so equal objects hash alike. The XOR can give
    // -1 even when neither half is -1, hence the second mapping.
    Py_hash_t h = pointer_hash(m->m_self) ^ pointer_hash(reinterpret_cast<const void*>(m->m_ml->ml_meth));
    return h == -1 ? -2 : h;
}

PyObject* cmethod_richcompare(PyObject* self, PyObject* other, int op) {
    // Ordering operators and foreign types get NotImplemented, which lets Python try the other
    // operand or its default.
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(self) != PyShCMethod_Type() || Py_TYPE(other) != PyShCMethod_Type()) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    PyShCMethodObject* a = as_method(self);
    PyShCMethodObject* b = as_method(other);
    // The owner takes no part, so the same C function reached through two owner types compares
    // equal for the same instance.
    bool equal = a->m_self == b->m_self && a->m_ml->ml_meth == b->m_ml->ml_meth;
    // For equal objects == gives true == true, hence True, and != gives true == false, hence
    // False.
    return PyBool_FromLong(equal == (op == Py_EQ));
}

PyObject* cmethod_repr(PyObject* self) {
    PyShCMethodObject* m = as_method(self);
    // Static methods without an instance also land here and are shown with the owner's name.
    if (m->m_self == nullptr) {
        return PyUnicode_FromFormat("<extension method %s of '%s' objects>", name_of(m), m->m_owner->tp_name);
    }
    return PyUnicode_FromFormat("<extension method %s of %s object at %p>", name_of(m), Py_TYPE(m->m_self)->tp_name,
                                m->m_self);
}

PyObject* cmethod_get_doc(PyObject* self, void*) { return descr_doc(as_method(self)->m_ml->ml_doc); }

PyGetSetDef cmethod_getset[] = {
    {py_def_text("__doc__"), cmethod_get_doc, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_MethodObjectType"), sizeof(PyShCMethodObject));
    // The GC flag goes with PyObject_GC_New, the traverse slot and PyObject_GC_Del; these must
    // change together.
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_dealloc = cmethod_dealloc;
    type.tp_repr = cmethod_repr;
    type.tp_hash = cmethod_hash;
    type.tp_call = cmethod_call;
    type.tp_traverse = cmethod_traverse;
    type.tp_richcompare = cmethod_richcompare;
    // Tells CPython where the weak reference list head lies; with no such offset weakref.ref would
    // refuse these objects.
    type.tp_weaklistoffset = offsetof(PyShCMethodObject, m_weakreflist);
    type.tp_getset = cmethod_getset;
    return type;
}

}  // namespace

// Built on first use. Making it ready is a separate step, done in PyShCMethod_New before the first
// allocation.
PyTypeObject* PyShCMethod_Type() noexcept {
    static PyTypeObject type = make_type();
    return &type;
}

PyObject* PyShCMethod_New(PyTypeObject* owner, PyMethodDef* ml, PyObject* instance) noexcept {
    if (ensure_type_ready(PyShCMethod_Type()) < 0) return nullptr;
    PyShCMethodObject* m = PyObject_GC_New(PyShCMethodObject, PyShCMethod_Type());
    if (m == nullptr) return nullptr;
    // The definition is neither copied nor owned, so it must outlive the method object.
    m->m_ml = ml;
    Py_XINCREF(instance);
    m->m_self = instance;
    m->m_weakreflist = nullptr;
    Py_INCREF(reinterpret_cast<PyObject*>(owner));
    m->m_owner = owner;
    // A static definition takes the linked form even without an instance; the unbound form would
    // consume its first real argument as self.
    m->m_call = choose_call(ml, instance != nullptr || (ml->ml_flags & METH_STATIC) != 0);
    // Tracking comes last because PyObject_GC_New leaves the fields unset, and the collector may
    // traverse the object from here on.
    PyObject_GC_Track(reinterpret_cast<PyObject*>(m));
    return reinterpret_cast<PyObject*>(m);
}

}  // namespace tovrin
