// The `_wrpgen._interop` module: the built-in wrapper types over managed
// disposables, enumerators, enumerables, collections, lists, arrays, array
// lists, collection bases and streams, plus the buffer view.
#pragma once

#include <Python.h>

namespace tovrin {

// A new reference to the `_interop` module with its types readied, marked and
// added in their fixed order, or null with an ImportError pending.
PyObject* wrpPye_mlit_FFFFFFFF_interop_wrappers() noexcept;

// The type records of the module, defined by the kinds' own files.
#define TOVRIN_INTEROP_TYPE(name) extern PyTypeObject wrpPye_tyds_##name;
#include "runtime/py_interop_types.def"
#undef TOVRIN_INTEROP_TYPE

}  // namespace tovrin
