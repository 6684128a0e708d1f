// What distinguishes one extension module's copy of the runtime from another's.
// Each module defines `tovrin_module_config` once; the runtime reads it.
#pragma once

namespace tovrin {

struct ModuleConfig {
    const char* package_name;  // "tovrin.sweepa"
    const char* product;       // the module's word: "sweepa"
    const char* assembly;      // its managed wrapper assembly: "Tovrin.Sweepa"
    bool check_object_host;    // start-up fails when the object host cannot be bound
};

}  // namespace tovrin

extern const tovrin::ModuleConfig tovrin_module_config;

// The entry point of a module must stay visible although everything else is
// compiled with hidden visibility (older Python headers do not mark it).
#define TOVRIN_MODINIT extern "C" __attribute__((visibility("default"))) PyObject*
