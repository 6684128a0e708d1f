// bench_sequence_floor: the contract floor of a managed sequence, for the
// sequence benchmarks. A `Sequence` stands for the same managed collection as
// a wrapper of any module and reaches it through the delegates that module
// calls, once per item and nothing more:
//   - iteration: "GetEnumerator" once, then the enumerator's "MoveNext" per item;
//   - x[i]: the checked item read "SqGetItem" (the length only for i < 0);
//   - x[a:b:c]: "SqLength" once, then "SqGetItemNoCheck" per position, into a list.
// Items are the Python objects the module makes of them: the object the
// managed side built, an int for a 32-bit integer element, or a wrapper of the
// element's wrapper type around a returned handle.
//
//   Sequence(wrapper, assembly, length_type, item_type, enumerable_type, enumerator_type, element)
//
// names the managed types whose static members answer each operation;
// `element` is "object", "int32" or the element's wrapper type.
#include <Python.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "bench/floor_support.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_module_config.h"
#include "runtime/py_type_protocol.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "bench_sequence_floor",
    "sequence_floor",
    "",
    /*check_object_host=*/false,
};

namespace {

// How an item the managed side hands out becomes a Python object.
enum class Element {
    Object,  // a new reference it built, or null for None
    Int32,   // a 32-bit integer
    Handle,  // a handle the element's wrapper type takes over, or null for None
};

// The delegates of one sequence. Item reads have one of two native shapes,
// by element: 32-bit integers, or pointers (objects and handles alike).
struct Delegates {
    Element element = Element::Object;
    PyTypeObject* element_type = nullptr;  // Handle only; a new reference
    int32_t (*sq_length)(void*) = nullptr;
    void* sq_getitem = nullptr;          // int32_t (void*, int32_t, T*)
    void* sq_getitem_nocheck = nullptr;  // T (void*, int32_t)
    int32_t (*get_enumerator)(void*, tovrin::PyObjectOutArg*) = nullptr;
    void* move_next = nullptr;  // int32_t (void*, T*)
    bench::ReleaseFn release = nullptr;
};

template <class T>
using GetItemFn = int32_t (*)(void*, int32_t, T*);
template <class T>
using GetItemNoCheckFn = T (*)(void*, int32_t);
template <class T>
using MoveNextFn = int32_t (*)(void*, T*);

PyObject* make_item(const Delegates&, int32_t out) { return PyLong_FromLong(out); }

PyObject* make_item(const Delegates& d, void* out) {
    if (d.element == Element::Handle) return bench::wrap_handle(out, d.element_type, d.release);
    if (out == nullptr) Py_RETURN_NONE;
    return static_cast<PyObject*>(out);
}

void drop_item(const Delegates&, int32_t) {}

void drop_item(const Delegates& d, void* out) {
    if (out == nullptr) return;
    if (d.element == Element::Handle) {
        d.release(out);
    } else {
        Py_DECREF(static_cast<PyObject*>(out));
    }
}

PyObject* no_item(const char* member) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s failed without an error", member);
    return nullptr;
}

// ---- one delegate call per item, by native shape --------------------------------

template <class T>
PyObject* get_item(const Delegates& d, void* handle, int32_t index) {
    T out{};
    int32_t status = reinterpret_cast<GetItemFn<T>>(d.sq_getitem)(handle, index, &out);
    if (status == 0 && !PyErr_Occurred()) return make_item(d, out);
    drop_item(d, out);
    if (status == 2 && !PyErr_Occurred()) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    return no_item("SqGetItem");
}

template <class T>
PyObject* get_item_nocheck(const Delegates& d, void* handle, int32_t index) {
    T out = reinterpret_cast<GetItemNoCheckFn<T>>(d.sq_getitem_nocheck)(handle, index);
    if (!PyErr_Occurred()) return make_item(d, out);
    drop_item(d, out);
    return nullptr;
}

// The next item, or null: at the end without an error.
template <class T>
PyObject* move_next(const Delegates& d, void* enumerator) {
    T out{};
    int32_t status = reinterpret_cast<MoveNextFn<T>>(d.move_next)(enumerator, &out);
    if (status == 0 && !PyErr_Occurred()) return make_item(d, out);
    drop_item(d, out);
    if (status == 1 && !PyErr_Occurred()) return nullptr;
    return no_item("MoveNext");
}

PyObject* read_item(const Delegates& d, void* handle, int32_t index) {
    return d.element == Element::Int32 ? get_item<int32_t>(d, handle, index) : get_item<void*>(d, handle, index);
}

PyObject* read_item_nocheck(const Delegates& d, void* handle, int32_t index) {
    return d.element == Element::Int32 ? get_item_nocheck<int32_t>(d, handle, index)
                                       : get_item_nocheck<void*>(d, handle, index);
}

PyObject* next_item(const Delegates& d, void* enumerator) {
    return d.element == Element::Int32 ? move_next<int32_t>(d, enumerator) : move_next<void*>(d, enumerator);
}

// ---- the sequence and its iterator ------------------------------------------------

struct Sequence {
    PyObject_HEAD
    void* handle;  // borrowed from `wrapper`
    PyObject* wrapper;
    Delegates d;
};

struct Iterator {
    PyObject_HEAD
    void* enumerator;  // owned
    PyObject* sequence;
};

extern PyTypeObject sequence_type;
extern PyTypeObject iterator_type;

Sequence* as_sequence(PyObject* self) { return reinterpret_cast<Sequence*>(self); }

bool parse_element(PyObject* element, Delegates* d) {
    if (PyUnicode_Check(element)) {
        const char* name = PyUnicode_AsUTF8(element);
        if (name == nullptr) return false;
        if (std::strcmp(name, "object") == 0 || std::strcmp(name, "int32") == 0) {
            d->element = name[0] == 'o' ? Element::Object : Element::Int32;
            return true;
        }
    } else if (PyType_Check(element)) {
        d->element_type = bench::as_wrapper_type(element);
        if (d->element_type == nullptr) return false;
        Py_INCREF(d->element_type);
        d->element = Element::Handle;
        return true;
    }
    PyErr_Format(PyExc_ValueError, "element %R: \"object\", \"int32\" or a wrapper type", element);
    return false;
}

bool bind_all(const char* assembly, const char* length_type, const char* item_type, const char* enumerable_type,
              const char* enumerator_type, Delegates* d) {
    return bench::attach_runtime("sequence_floor") && bench::bind(assembly, length_type, "SqLength", d->sq_length) &&
           bench::bind(assembly, item_type, "SqGetItem", d->sq_getitem) &&
           bench::bind(assembly, item_type, "SqGetItemNoCheck", d->sq_getitem_nocheck) &&
           bench::bind(assembly, enumerable_type, "GetEnumerator", d->get_enumerator) &&
           bench::bind(assembly, enumerator_type, "MoveNext", d->move_next) && bench::bind_release(assembly, d->release);
}

PyObject* sequence_new(PyTypeObject* type, PyObject* args, PyObject*) {
    PyObject *wrapper = nullptr, *element = nullptr;
    const char *assembly = nullptr, *length_type = nullptr, *item_type = nullptr;
    const char *enumerable_type = nullptr, *enumerator_type = nullptr;
    if (!PyArg_ParseTuple(args, "OsssssO:Sequence", &wrapper, &assembly, &length_type, &item_type, &enumerable_type,
                          &enumerator_type, &element)) {
        return nullptr;
    }
    if (!tovrin::fn_is_clr_wrapper_layout(Py_TYPE(wrapper)) ||
        reinterpret_cast<tovrin::PyClrObject*>(wrapper)->handle == nullptr) {
        PyErr_SetString(PyExc_TypeError, "Sequence() takes a wrapper holding a managed object");
        return nullptr;
    }
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    Sequence* s = as_sequence(self);
    Py_INCREF(wrapper);
    s->wrapper = wrapper;
    s->handle = reinterpret_cast<tovrin::PyClrObject*>(wrapper)->handle;
    if (!parse_element(element, &s->d) ||
        !bind_all(assembly, length_type, item_type, enumerable_type, enumerator_type, &s->d)) {
        Py_DECREF(self);
        return nullptr;
    }
    return self;
}

void sequence_dealloc(PyObject* self) {
    Py_XDECREF(as_sequence(self)->d.element_type);
    Py_XDECREF(as_sequence(self)->wrapper);
    Py_TYPE(self)->tp_free(self);
}

Py_ssize_t sequence_length(PyObject* self) {
    int32_t n = as_sequence(self)->d.sq_length(as_sequence(self)->handle);
    if (PyErr_Occurred()) return -1;
    return n;
}

PyObject* read_index(Sequence* s, PyObject* key) {
    Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (index == -1 && PyErr_Occurred()) return nullptr;
    if (index < 0) {
        Py_ssize_t n = sequence_length(reinterpret_cast<PyObject*>(s));
        if (n < 0) return nullptr;
        index += n;
    }
    if (index < 0 || index > INT32_MAX) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return nullptr;
    }
    return read_item(s->d, s->handle, static_cast<int32_t>(index));
}

PyObject* read_slice(Sequence* s, PyObject* slice) {
    Py_ssize_t start = 0, stop = 0, step = 0;
    if (PySlice_Unpack(slice, &start, &stop, &step) < 0) return nullptr;
    Py_ssize_t n = sequence_length(reinterpret_cast<PyObject*>(s));
    if (n < 0) return nullptr;
    Py_ssize_t count = PySlice_AdjustIndices(n, &start, &stop, step);
    PyObject* list = PyList_New(count);
    if (list == nullptr) return nullptr;
    for (Py_ssize_t k = 0; k < count; ++k) {
        PyObject* item = read_item_nocheck(s->d, s->handle, static_cast<int32_t>(start + k * step));
        if (item == nullptr) {
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, k, item);
    }
    return list;
}

PyObject* sequence_subscript(PyObject* self, PyObject* key) {
    if (PySlice_Check(key)) return read_slice(as_sequence(self), key);
    if (PyIndex_Check(key)) return read_index(as_sequence(self), key);
    PyErr_Format(PyExc_TypeError, "indices must be integers or slices, not %.100s", Py_TYPE(key)->tp_name);
    return nullptr;
}

PyObject* sequence_iter(PyObject* self) {
    Sequence* s = as_sequence(self);
    tovrin::PyObjectOutArg out;
    int32_t status = s->d.get_enumerator(s->handle, &out);
    if (status != 0 || PyErr_Occurred()) {
        if (out.handle != nullptr) s->d.release(out.handle);
        return no_item("GetEnumerator");
    }
    auto* it = PyObject_New(Iterator, &iterator_type);
    if (it == nullptr) {
        s->d.release(out.handle);
        return nullptr;
    }
    it->enumerator = out.handle;
    Py_INCREF(self);
    it->sequence = self;
    return reinterpret_cast<PyObject*>(it);
}

Iterator* as_iterator(PyObject* self) { return reinterpret_cast<Iterator*>(self); }

PyObject* iterator_next(PyObject* self) {
    Iterator* it = as_iterator(self);
    return next_item(as_sequence(it->sequence)->d, it->enumerator);
}

void iterator_dealloc(PyObject* self) {
    Iterator* it = as_iterator(self);
    if (it->enumerator != nullptr) as_sequence(it->sequence)->d.release(it->enumerator);
    Py_DECREF(it->sequence);
    PyObject_Free(self);
}

PyMappingMethods sequence_mapping = {sequence_length, sequence_subscript, nullptr};

PyTypeObject sequence_type = [] {
    PyTypeObject t = tovrin::new_static_type("bench_sequence_floor.Sequence", sizeof(Sequence));
    t.tp_new = sequence_new;
    t.tp_dealloc = sequence_dealloc;
    t.tp_as_mapping = &sequence_mapping;
    t.tp_iter = sequence_iter;
    return t;
}();

PyTypeObject iterator_type = [] {
    PyTypeObject t = tovrin::new_static_type("bench_sequence_floor.Iterator", sizeof(Iterator));
    t.tp_dealloc = iterator_dealloc;
    t.tp_iter = PyObject_SelfIter;
    t.tp_iternext = iterator_next;
    return t;
}();

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_sequence_floor", nullptr, -1, nullptr,
                          nullptr,               nullptr,                nullptr, nullptr};

}  // namespace

TOVRIN_MODINIT PyInit_bench_sequence_floor() {
    if (PyType_Ready(&iterator_type) < 0) return nullptr;
    return bench::module_with_type(&module_def, "Sequence", &sequence_type);
}
