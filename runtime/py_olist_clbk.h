// Callbacks through which the managed side reads and changes a Python list
// (or a subclass) passed to it as itself.
//
// Items the managed side hands in are new references that the callback
// consumes on every path. Items handed out are borrowed from the list.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

struct VariantArg;

// 0 ok; -2 index outside the list (IndexError pending, negative indexes
// included); -1 the item could not be classified.
int32_t fn_clbk_olist_get_item(PyObject* list, int32_t index, VariantArg* arg) noexcept;
// 0 ok; -2 for an IndexError, else -1.
int32_t fn_clbk_olist_set_item(PyObject* list, int32_t index, PyObject* item) noexcept;
// The list's length after the append, or -1.
int32_t fn_clbk_olist_add(PyObject* list, PyObject* item) noexcept;
// Inserts before the index as list.insert does: 0; -2 for an IndexError, else -1.
int32_t fn_clbk_olist_insert(PyObject* list, int32_t index, PyObject* item) noexcept;
// The list's "remove": 0, or -1 (the ValueError of an absent item included).
int32_t fn_clbk_olist_remove(PyObject* list, PyObject* item) noexcept;
// 1 found, 0 absent (no error pending), -1 error.
int32_t fn_clbk_olist_contains(PyObject* list, PyObject* item) noexcept;
// The index; -1 absent (no error pending); -2 error.
int32_t fn_clbk_olist_index_of(PyObject* list, PyObject* item) noexcept;
// Stores into a place of a list made by the fast-list callbacks, taking the
// reference over. No checks: the managed side fills each place once.
void fn_clbk_olist_set_fast_item(PyObject** items, int32_t index, PyObject* item) noexcept;

}  // namespace tovrin
