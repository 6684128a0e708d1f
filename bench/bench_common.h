// What the two baseline modules of the member-call benchmark share: the
// managed side started for the benchmark's wrapper assembly and the
// delegates of Tovrin.Bench.Counter, bound by the same binder the generated
// hosts use, so all three call the same stand-in functions.
#pragma once

#include <Python.h>

#include <cstdint>

#include "host/delegate_host.h"
#include "runtime/py_common_host.h"
#include "runtime/py_str_convert.h"

namespace bench {

constexpr const char* kAssembly = "WrpInterop.Tovrin.Benchx";
constexpr const char* kCounter = "WrpNs_Tovrin.WrpNs_Benchx.WrpCs_Counter_6A1D3F27";

struct CounterDelegates {
    void* (*ctor)() = nullptr;
    int32_t (*add)(void*, int32_t, int32_t) = nullptr;
    int32_t (*pick_text)(void*, const tovrin::PyStringArg*) = nullptr;
    int32_t (*pick_number)(void*, int32_t) = nullptr;
    int32_t (*get_value)(void*) = nullptr;
    void (*set_value)(void*, int32_t) = nullptr;
};

// Starts the managed side for this module and binds the delegates; false
// with a Python error set.
inline bool start(const char* word, CounterDelegates* d) {
    if (tovrin::initialize_clr_host("3.1", kAssembly, false, "tovrin", word) < 0) return false;
    tovrin::DelegateBinder binder(kAssembly, kCounter);
    binder.bind("ctor_000_Counter", d->ctor);
    binder.bind("call_000_Add", d->add);
    binder.bind("call_000_Pick", d->pick_text);
    binder.bind("call_001_Pick", d->pick_number);
    binder.bind("get_Value", d->get_value);
    binder.bind("set_Value", d->set_value);
    if (!binder.ok()) {
        PyErr_SetString(PyExc_ImportError, binder.take_error_msg().c_str());
        return false;
    }
    return true;
}

}  // namespace bench
