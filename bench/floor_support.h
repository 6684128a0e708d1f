// What the hand-written floors over another module's delegates share
// (bench_type_floor, bench_sequence_floor). A floor calls the very delegates
// the measured module calls, with that module's callbacks: it starts its own
// runtime host on the runtime the module already started, which loads the
// wrapper library and learns that the domain is up, and binds members by
// name. It never hands the managed side callbacks of its own: they would
// replace the measured module's for the whole assembly.
#pragma once

#include <Python.h>

#include <exception>

#include "host/delegate_host.h"
#include "host/host_environment.h"
#include "runtime/py_wrapper_convert.h"

namespace bench {

// False with ImportError when the runtime host cannot start.
inline bool attach_runtime(const char* word) {
    try {
        tovrin::HostEnvironment::instance("3.1", false, "tovrin", word, nullptr, nullptr);
        return true;
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_ImportError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_ImportError, "the runtime host failed to start");
    }
    return false;
}

// Binds `method` of `type` into `slot`; false with ImportError naming the member.
template <class Fn>
bool bind(const char* assembly, const char* type, const char* method, Fn& slot) {
    tovrin::DelegateBinder binder(assembly, type);
    if (binder.bind(method, slot)) return true;
    PyErr_SetString(PyExc_ImportError, binder.take_error_msg().c_str());
    return false;
}

using ReleaseFn = void (*)(void*);

// The managed handle release of `assembly` (any assembly's frees any handle).
inline bool bind_release(const char* assembly, ReleaseFn& slot) {
    return bind(assembly, "Tovrin.WrpGen.Interop.ExchangeHost", "FreeInstance", slot);
}

// A wrapper type of the runtime's layout: a borrowed `object` as a type, or
// null with TypeError.
inline PyTypeObject* as_wrapper_type(PyObject* object) {
    if (PyType_Check(object) && tovrin::fn_is_clr_wrapper_layout(reinterpret_cast<PyTypeObject*>(object))) {
        return reinterpret_cast<PyTypeObject*>(object);
    }
    PyErr_Format(PyExc_TypeError, "%R is not a wrapper type", object);
    return nullptr;
}

// A new wrapper of `type` taking `handle` over, as the runtime lays wrappers
// out: the type's own deallocation releases the handle. None for a null
// handle; on failure the handle is released here.
inline PyObject* wrap_handle(void* handle, PyTypeObject* type, ReleaseFn release) {
    if (handle == nullptr) Py_RETURN_NONE;
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) {
        release(handle);
        return nullptr;
    }
    reinterpret_cast<tovrin::PyClrObject*>(object)->handle = handle;
    return object;
}

// A new module of `definition` holding the ready type `type` under `name`;
// null with the error set.
inline PyObject* module_with_type(PyModuleDef* definition, const char* name, PyTypeObject* type) {
    if (PyType_Ready(type) < 0) return nullptr;
    PyObject* module = PyModule_Create(definition);
    if (module == nullptr) return nullptr;
    Py_INCREF(type);
    if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
        Py_DECREF(type);
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

}  // namespace bench
