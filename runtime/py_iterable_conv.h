// `_IterableWrapper`: a managed enumerable as a Python iterable. Its iter slot
// serves every collection-like wrapper type of a module.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_IterableWrapper;

// The iter slot: a new `_IterWrapper` (or the registered type standing for the
// enumerator), None for a null enumerator, or null with an error. Runs no
// validity check: every type using it checks the enumerable kind on creation.
PyObject* wrpPye_bltp_iterable_iter(PyObject* self) noexcept;

bool wrpPye_is_not_valid_iterable(std::string& message);

// "O&" converter: 1, or 0 with a Python error. A Python iterable passes as itself.
int wrpPye_conv_py_to_clr_iterable(PyObject* object, VariantArg* arg) noexcept;

}  // namespace tovrin
