// The managed collector host and the interpreter-lock callbacks of
// `tovrin.sweepa`, with the hook that joins the collector at interpreter exit.
#pragma once

#include <Python.h>

namespace tovrin {

// 0, or -1 with an error set; never releases `module`.
int initialize_maintenance_host(PyObject* module);

}  // namespace tovrin
