// Callbacks through which the managed side reads a Python sequence other than
// a list passed to it as itself.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

struct VariantArg;

// Fetches item `index` and classifies it. On success the item's reference goes
// to `item` and stays with the managed side, which gives it back through the
// object API once it no longer needs the record: a wrapper item reaches the
// record as its handle, which lives only as long as the wrapper. 0 ok; -2 for
// an IndexError (negative indexes included); -1 otherwise, nothing handed out.
int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, PyObject** item, VariantArg* arg) noexcept;
// Linear search; the handed item is consumed. 1 found, 0 absent, -1 error (a
// comparison that raised included).
int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* item) noexcept;
// Linear search; the handed item is consumed. The index, -1 absent, -2 error
// (a comparison that raised included).
int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* item) noexcept;

}  // namespace tovrin
