// The callback through which the managed side steps a Python iterator.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

struct VariantArg;

// 0 an item: its reference goes to `item` and stays with the managed side,
// which gives it back through the object API; 1 the end; 2 an error.
int32_t fn_clbk_iter_next(PyObject* iterator, PyObject** item, VariantArg* arg) noexcept;

}  // namespace tovrin
