// `_IterWrapper`: a managed enumerator as a Python iterator.
#pragma once

#include <Python.h>

#include <string>

namespace tovrin {

struct VariantArg;

extern PyTypeObject wrpPye_tyds_IterWrapper;

PyObject* wrpPye_bltp_iter_iter(PyObject* self) noexcept;
PyObject* wrpPye_bltp_iter_iternext(PyObject* self) noexcept;

bool wrpPye_is_not_valid_iter(std::string& message);

// "O&" converter: 1, or 0 with a Python error. A Python iterator passes as itself.
int wrpPye_conv_py_to_clr_iter(PyObject* object, VariantArg* arg) noexcept;

}  // namespace tovrin
