// Starting the managed side for one module.
#pragma once

#include <Python.h>

namespace tovrin {

// Starts (or finds) the runtime, binds the module's exchange host to its
// wrapper assembly, hands the module's callbacks to the managed side and, where
// the module has one, checks its object host. 0, or -1 with TypeError set.
int initialize_clr_host(const char* version, const char* assembly, bool debug, const char* family,
                        const char* product);

// The object API through which the managed side keeps and releases references.
PyObject* fn_get_py_none() noexcept;
void fn_xinc_ref(PyObject* object) noexcept;
void fn_xdec_ref(PyObject* object) noexcept;

}  // namespace tovrin
