// What distinguishes one extension module's copy of the runtime from another's.
// Each module defines `tovrin_module_config` once; the runtime reads it.
#pragma once

namespace tovrin {

// The tables a module that carries the interop wrapper types hands over after
// the object API. Reached through function pointers so that a module names
// only the tables it has: the add-on modules link none of the callbacks.
struct ModuleCallbackTables {
    void*** (*wrapper_callbacks)();  // the nine wrapper callback tables
    void*** (*generic_callbacks)();  // the module's generic item tables; null while it has none
};

struct ModuleConfig {
    const char* package_name;  // "tovrin.sweepa"
    const char* product;       // the module's word: "sweepa"
    const char* assembly;      // its managed wrapper assembly: "Tovrin.Sweepa"
    bool check_object_host;    // start-up fails when the object host cannot be bound
    // Null: the add-on modules' hand-over, which stops after the object API.
    // Otherwise the wrapper tables, the generic tables and the bytes builder
    // follow it.
    const ModuleCallbackTables* callback_tables = nullptr;
};

}  // namespace tovrin

extern const tovrin::ModuleConfig tovrin_module_config;

// The entry point of a module must stay visible although everything else is
// compiled with hidden visibility (older Python headers do not mark it).
#define TOVRIN_MODINIT extern "C" __attribute__((visibility("default"))) PyObject*
