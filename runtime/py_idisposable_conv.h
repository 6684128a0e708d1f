// `_IDisposableWrapper`: a managed object that must be disposed, usable as a
// context manager. Its `__enter__` and `__exit__` serve every disposable
// wrapper type of a module.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_IDisposableWrapper;

PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject* unused) noexcept;
// Disposes of the managed object; never suppresses the `with` block's error.
PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject* args) noexcept;

// True when the kind cannot be used, with the binding message copied out.
bool wrpPye_is_not_valid_idisposable(std::string& message);

// "O&" converter: 1, or 0 with a Python error.
int wrpPye_conv_py_to_clr_idisposable(PyObject* object, VariantArg* arg) noexcept;

}  // namespace tovrin
