// Item access of generated collection types: the sequence slots that read and
// assign one item through the type's "btp_SqGetItem"/"btp_SqSetItem"
// delegates. The table has no length slot, so negative indexes reach the
// managed side as they are.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// The managed indexer takes a signed 32-bit index: a wider one can name no
// item, so it raises IndexError without a managed call. 1, or 0 with the error.
int fn_item_index(Py_ssize_t index, int32_t* out) noexcept;

// The status of an item delegate: 0 delivered (and no Python error pending),
// 2 out of range (IndexError), any other value a failure whose error the
// managed side raised. true when the item was delivered.
bool fn_item_status(int32_t status, const char* member) noexcept;

// `collection[key]` of a read-only collection of `length` items: an index
// (anything with __index__; a negative one has the length added once) reads
// one item through `item`, a slice reads its items one by one through
// `item_nocheck` into a new list; any other key raises TypeError.
// `item_nocheck` returns a new reference, or null with an error set.
PyObject* fn_item_subscript(PyObject* self, PyObject* key, PyObject* (*item)(PyObject*, Py_ssize_t),
                            PyObject* (*item_nocheck)(PyObject*, int32_t)) noexcept;

// Items are never removed through `del collection[i]`.
int fn_refuse_item_delete() noexcept;

}  // namespace tovrin
