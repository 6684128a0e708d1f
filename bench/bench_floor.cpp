// bench_floor: Tovrin.Bench.Counter written by hand against the CPython API,
// the cheapest way to reach the same stand-in functions: the floor the
// generated members are measured against.
#include "bench/bench_common.h"

#include "runtime/py_common_wrappers.h"
#include "runtime/py_module_config.h"
#include "runtime/py_type_protocol.h"

// Each Python object owns one managed handle, taken in counter_new and given back in
// counter_dealloc. The members convert their arguments, make one call through the shared table
// `d`, then look for a pending Python error, since the returned number alone cannot show a
// failure. Module init must fill `d` before the type is published, because the members call its
// pointers without a null test.
extern const tovrin::ModuleConfig tovrin_module_config = {
    "bench_floor",
    "bench_floor",
    bench::kAssembly,
    /*check_object_host=*/true,
};

namespace {

bench::CounterDelegates d;

struct Counter {
    PyObject_HEAD
    void* handle;
};

void* handle_of(PyObject* self) { return reinterpret_cast<Counter*>(self)->handle; }

PyObject* counter_new(PyTypeObject* type, PyObject*, PyObject*) {
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    // Stored before the error check, so that the Py_DECREF below reaches counter_dealloc with the
    // handle in place and releases it.
    reinterpret_cast<Counter*>(self)->handle = d.ctor();
    if (PyErr_Occurred()) {
        Py_DECREF(self);
        return nullptr;
    }
    return self;
}

void counter_dealloc(PyObject* self) {
    if (handle_of(self) != nullptr) tovrin::fn_release_clr_handle(handle_of(self));
    Py_TYPE(self)->tp_free(self);
}

PyObject* get_value(PyObject* self, void*) {
    int32_t value = d.get_value(handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(value);
}

int set_value(PyObject* self, PyObject* value, void*) {
    // CPython calls the setter with a null value for `del c.value`.
    if (value == nullptr) {
        PyErr_SetString(PyExc_TypeError, "can't delete attribute");
        return -1;
    }
    long v = PyLong_AsLong(value);
    // -1 is also a valid result, so only a pending error tells a failed conversion from `c.value =
    // -1`.
    if (v == -1 && PyErr_Occurred()) return -1;
    d.set_value(handle_of(self), static_cast<int32_t>(v));
    return PyErr_Occurred() ? -1 : 0;
}

PyObject* add(PyObject* self, PyObject* const* args, Py_ssize_t n) {
    if (n != 2) {
        PyErr_SetString(PyExc_TypeError, "add() takes 2 arguments");
        return nullptr;
    }
    long a = PyLong_AsLong(args[0]);
    if (a == -1 && PyErr_Occurred()) return nullptr;
    long b = PyLong_AsLong(args[1]);
    if (b == -1 && PyErr_Occurred()) return nullptr;
    int32_t r = d.add(handle_of(self), static_cast<int32_t>(a), static_cast<int32_t>(b));
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(r);
}

// The argument's Python type picks the overload: pick("a") goes to pick_text, while pick(7) and
// any other non-str go through PyLong_AsLong, which sets the error for objects it cannot convert.
PyObject* pick(PyObject* self, PyObject* value) {
    int32_t r = 0;
    if (PyUnicode_Check(value)) {
        tovrin::PyStringArg text;
        if (!tovrin::fn_conv_py_string_to_clr_string(value, &text)) return nullptr;
        r = d.pick_text(handle_of(self), &text);
    } else {
        long v = PyLong_AsLong(value);
        if (v == -1 && PyErr_Occurred()) return nullptr;
        r = d.pick_number(handle_of(self), static_cast<int32_t>(v));
    }
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(r);
}

PyGetSetDef getset[] = {
    {const_cast<char*>("value"), get_value, set_value, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// add has the three-argument fast-call signature, so it is cast to fit the table; METH_FASTCALL
// makes CPython call it with its real signature.
PyMethodDef methods[] = {
    {"add", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(add)), METH_FASTCALL, nullptr},
    {"pick", pick, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject counter_type = [] {
    PyTypeObject t = tovrin::new_static_type("bench_floor.Counter", sizeof(Counter));
    t.tp_new = counter_new;
    t.tp_dealloc = counter_dealloc;
    t.tp_getset = getset;
    t.tp_methods = methods;
    return t;
}();

// The size of -1 says that the module keeps its state in globals, here `d` and counter_type.
PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_floor", nullptr, -1, nullptr,
                          nullptr,               nullptr,       nullptr, nullptr};

}  // namespace

TOVRIN_MODINIT PyInit_bench_floor() {
    if (!bench::start("bench_floor", &d)) return nullptr;
    if (PyType_Ready(&counter_type) < 0) return nullptr;
    PyObject* module = PyModule_Create(&module_def);
    if (module == nullptr) return nullptr;
    // PyModule_AddObject takes over a reference only when it succeeds, so the failure path drops
    // this one itself.
    Py_INCREF(&counter_type);
    if (PyModule_AddObject(module, "Counter", reinterpret_cast<PyObject*>(&counter_type)) < 0) {
        Py_DECREF(&counter_type);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
