// The callback tables of a module that carries the interop wrapper types:
// nine tables, handed to the managed side once at start-up, through which it
// reads and builds Python values and works on Python lists, sequences,
// iterators and file objects passed to it as themselves.
#pragma once

#include "runtime/py_module_config.h"

namespace tovrin {

// The address of the static table of the nine tables. The managed side
// addresses tables and slots by position, so their order is part of the
// contract with the wrapper assembly. Never fails; never changes.
void*** get_all_py_wrapper_callbacks() noexcept;

// The full hand-over for a module without generic instantiations of its own;
// a module with them names its generic table next to
// get_all_py_wrapper_callbacks in a ModuleCallbackTables of its own.
extern const ModuleCallbackTables m_py_wrapper_callback_tables;

}  // namespace tovrin
