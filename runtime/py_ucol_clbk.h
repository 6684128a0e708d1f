// Callbacks through which the managed side treats a Python object as an
// untyped collection: lengths, removal, enumeration, lists built in place and
// the UTF-16 form of a string.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// Lengths. The 32-bit forms refuse a length that does not fit (OverflowError)
// rather than hand the managed side a truncated count; -1 with the error set.
int32_t fn_clbk_ucol_list_length(PyObject* list) noexcept;
int64_t fn_clbk_ucol_list_longlength(PyObject* list) noexcept;
int32_t fn_clbk_ucol_sequence_length(PyObject* object) noexcept;
int64_t fn_clbk_ucol_sequence_longlength(PyObject* object) noexcept;
int32_t fn_clbk_ucol_object_length(PyObject* object) noexcept;

// The object's "pop" with the index, the removed item released: 0; -2 for an
// IndexError, -1 for any other error.
int32_t fn_clbk_ucol_remove_at(PyObject* object, int32_t index) noexcept;
// The object's "clear": 0, or -1.
int32_t fn_clbk_ucol_clear(PyObject* object) noexcept;

// A new reference to the object's iterator, or null with the error set.
PyObject* fn_clbk_ucol_get_enumerator(PyObject* object) noexcept;

// A new list of `count` empty places, stored through `list` (new reference);
// returns its item array, which the managed side fills through
// fn_clbk_olist_set_fast_item before the list is used. Null with the error
// set, and a null list, on failure.
PyObject** fn_clbk_ucol_create_fast_list(int32_t count, PyObject** list) noexcept;
PyObject** fn_clbk_ucol_create_fast_longlist(int64_t count, PyObject** list) noexcept;

// The UTF-16 code units of a str: the bytes object that holds them (new
// reference), their count and the address of the first one. 1, or 0 with the
// error set and the outputs null.
int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* object, PyObject** bytes, int32_t* units,
                                       const void** data) noexcept;

}  // namespace tovrin
