// bench_type_floor: members of the reflection module's `Type` written by hand
// against the CPython API over the delegates tovrin.mirrox itself binds (its
// wrapper assembly's "WrpCs_Type_C6480AB9"): the floor its generated members
// are measured against (bench/clr_member_bench.py). Results are the objects
// the module makes: bool, the str the managed side builds, a `Type` wrapper
// around a returned handle.
//
// `bench_type_floor.Type(t)` stands for the same managed type as the
// `tovrin.mirrox.Type` object `t`, which it keeps alive.
#include <Python.h>

#include <cstdint>

#include "bench/floor_support.h"
#include "runtime/py_module_config.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_type_protocol.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "bench_type_floor",
    "type_floor",
    "WrpInterop.Tovrin.Mirrox",
    /*check_object_host=*/false,
};

namespace {

constexpr const char* kAssembly = "WrpInterop.Tovrin.Mirrox";
constexpr const char* kType = "WrpNs_Tovrin.WrpNs_Mirrox.WrpCs_Type_C6480AB9";

struct Delegates {
    uint8_t (*is_public)(void*) = nullptr;
    PyObject* (*full_name)(void*) = nullptr;
    void* (*base_type)(void*) = nullptr;
    void* (*get_interface)(void*, const tovrin::PyStringArg*, bool) = nullptr;
    uint8_t (*is_assignable_from)(void*, void*) = nullptr;
    bench::ReleaseFn release = nullptr;
} d;

// tovrin.mirrox.Type: what the floor's members take and return.
PyTypeObject* mirrox_type = nullptr;

struct TypeFloor {
    PyObject_HEAD
    void* handle;  // borrowed from `source`
    PyObject* source;
};

void* handle_of(PyObject* object) { return reinterpret_cast<tovrin::PyClrObject*>(object)->handle; }

PyObject* floor_new(PyTypeObject* type, PyObject* args, PyObject*) {
    PyObject* source = nullptr;
    if (!PyArg_ParseTuple(args, "O!:Type", mirrox_type, &source)) return nullptr;
    PyObject* self = type->tp_alloc(type, 0);
    if (self == nullptr) return nullptr;
    Py_INCREF(source);
    reinterpret_cast<TypeFloor*>(self)->source = source;
    reinterpret_cast<TypeFloor*>(self)->handle = handle_of(source);
    return self;
}

void floor_dealloc(PyObject* self) {
    Py_XDECREF(reinterpret_cast<TypeFloor*>(self)->source);
    Py_TYPE(self)->tp_free(self);
}

void* self_handle(PyObject* self) { return reinterpret_cast<TypeFloor*>(self)->handle; }

// A returned type handle as the module returns it.
PyObject* type_result(void* handle) {
    if (PyErr_Occurred()) {
        if (handle != nullptr) d.release(handle);
        return nullptr;
    }
    return bench::wrap_handle(handle, mirrox_type, d.release);
}

PyObject* get_is_public(PyObject* self, void*) {
    uint8_t r = d.is_public(self_handle(self));
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(r != 0);
}

PyObject* get_full_name(PyObject* self, void*) {
    PyObject* r = d.full_name(self_handle(self));
    if (PyErr_Occurred()) {
        Py_XDECREF(r);
        return nullptr;
    }
    return r;
}

PyObject* get_base_type(PyObject* self, void*) { return type_result(d.base_type(self_handle(self))); }

PyObject* get_interface(PyObject* self, PyObject* const* args, Py_ssize_t n) {
    if (n != 2) {
        PyErr_SetString(PyExc_TypeError, "get_interface() takes 2 arguments");
        return nullptr;
    }
    tovrin::PyStringArg name;
    if (!tovrin::fn_conv_py_string_to_clr_string(args[0], &name)) return nullptr;
    int ignore_case = args[1] == Py_True ? 1 : args[1] == Py_False ? 0 : PyObject_IsTrue(args[1]);
    if (ignore_case < 0) return nullptr;
    return type_result(d.get_interface(self_handle(self), &name, ignore_case != 0));
}

PyObject* is_assignable_from(PyObject* self, PyObject* other) {
    if (other != Py_None && !PyObject_TypeCheck(other, mirrox_type)) {
        PyErr_SetString(PyExc_TypeError, "is_assignable_from() takes a Type");
        return nullptr;
    }
    uint8_t r = d.is_assignable_from(self_handle(self), other == Py_None ? nullptr : handle_of(other));
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(r != 0);
}

PyGetSetDef getset[] = {
    {const_cast<char*>("is_public"), get_is_public, nullptr, nullptr, nullptr},
    {const_cast<char*>("full_name"), get_full_name, nullptr, nullptr, nullptr},
    {const_cast<char*>("base_type"), get_base_type, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef methods[] = {
    {"get_interface", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(get_interface)), METH_FASTCALL,
     nullptr},
    {"is_assignable_from", is_assignable_from, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject floor_type = [] {
    PyTypeObject t = tovrin::new_static_type("bench_type_floor.Type", sizeof(TypeFloor));
    t.tp_new = floor_new;
    t.tp_dealloc = floor_dealloc;
    t.tp_getset = getset;
    t.tp_methods = methods;
    return t;
}();

PyModuleDef module_def = {PyModuleDef_HEAD_INIT, "bench_type_floor", nullptr, -1, nullptr,
                          nullptr,               nullptr,            nullptr, nullptr};

// The reflection module starts the runtime and its Type is what results are made of.
bool take_mirrox_type() {
    PyObject* mirrox = PyImport_ImportModule("tovrin.mirrox");
    if (mirrox == nullptr) return false;
    PyObject* type = PyObject_GetAttrString(mirrox, "Type");
    Py_DECREF(mirrox);
    if (type == nullptr) return false;
    mirrox_type = bench::as_wrapper_type(type);
    if (mirrox_type == nullptr) Py_DECREF(type);  // kept for the process otherwise
    return mirrox_type != nullptr;
}

bool bind_delegates() {
    return bench::attach_runtime("type_floor") && bench::bind(kAssembly, kType, "get_IsPublic", d.is_public) &&
           bench::bind(kAssembly, kType, "get_FullName", d.full_name) &&
           bench::bind(kAssembly, kType, "get_BaseType", d.base_type) &&
           bench::bind(kAssembly, kType, "call_001_GetInterface", d.get_interface) &&
           bench::bind(kAssembly, kType, "call_000_IsAssignableFrom", d.is_assignable_from) &&
           bench::bind_release(kAssembly, d.release);
}

}  // namespace

TOVRIN_MODINIT PyInit_bench_type_floor() {
    if (!take_mirrox_type() || !bind_delegates()) return nullptr;
    return bench::module_with_type(&module_def, "Type", &floor_type);
}
