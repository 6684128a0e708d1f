// The item readers of the generic callback tables: while a call runs that
// received a Python list (kind 2) or another sized sequence (kind 3) for an
// array parameter, the managed side reads the items one by one through them,
// each item converted by the element type's own argument converter into a
// record the managed side provides.
//
// Results: 0 an item, -2 the index is past the end (the IndexError stays
// pending for the managed side, which ends its reading there and clears it),
// -1 any other failure with its error pending.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_buffer_convert.h"
#include "runtime/py_bytes_arg_builder.h"
#include "runtime/py_date_convert.h"
#include "runtime/py_float_convert.h"
#include "runtime/py_interim_arg_builder.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_var_convert.h"

namespace tovrin {

// The managed side declares the interim record as two pointers: the element
// handle and the temporary object it must release after the call.
static_assert(sizeof(PyInterimArgBuilder) == 2 * sizeof(void*), "PyInterimArgBuilder layout");

inline int32_t fn_clbk_pygn_read_failed() noexcept { return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1; }

// A list item is lent: the managed side uses what the record holds while the
// list keeps the item. The item is held during the conversion only, since a
// converter may run Python code that changes the list.
template <class Record, int (*Convert)(PyObject*, Record*)>
int32_t fn_clbk_pylist_get_item(PyObject* list, int32_t index, Record* record) noexcept {
    PyObject* item = PyList_GetItem(list, index);
    if (item == nullptr) return fn_clbk_pygn_read_failed();
    Py_INCREF(item);
    int converted = Convert(item, record);
    Py_DECREF(item);
    return converted ? 0 : -1;
}

// A sequence item is a new reference: on success it passes to the managed
// side through `out`, which keeps it for as long as it uses the record.
template <class Record, int (*Convert)(PyObject*, Record*)>
int32_t fn_clbk_pyseq_get_item(PyObject* sequence, int32_t index, PyObject** out, Record* record) noexcept {
    PyObject* item = PySequence_GetItem(sequence, index);
    if (item == nullptr) return fn_clbk_pygn_read_failed();
    if (!Convert(item, record)) {
        Py_DECREF(item);
        return -1;
    }
    *out = item;
    return 0;
}

// A byte-array item lends its memory: the view is acquired into storage the
// managed side provides and stays held (the record's held flag says so) until
// the managed side releases it through the buffer callbacks, also when a
// check after the acquisition failed. None gives length -1 and no view.
inline int32_t fn_clbk_pylist_get_bytes_item(PyObject* list, int32_t index, Py_buffer* view,
                                             PyBytesArg* record) noexcept {
    PyObject* item = PyList_GetItem(list, index);
    if (item == nullptr) return fn_clbk_pygn_read_failed();
    Py_INCREF(item);
    int converted = fn_conv_py_bytes_to_clr_bytes_value(item, view, record);
    Py_DECREF(item);
    return converted ? 0 : -1;
}

inline int32_t fn_clbk_pyseq_get_bytes_item(PyObject* sequence, int32_t index, PyObject** out, Py_buffer* view,
                                            PyBytesArg* record) noexcept {
    PyObject* item = PySequence_GetItem(sequence, index);
    if (item == nullptr) return fn_clbk_pygn_read_failed();
    if (!fn_conv_py_bytes_to_clr_bytes_value(item, view, record)) {
        Py_DECREF(item);
        return -1;
    }
    *out = item;
    return 0;
}

// One step of a Python iterator (the managed side received an iterable and
// made it an iterator through the get-enumerator collection callback): 0 an
// item, handed over through `out` together with its converted record; 1 the
// end; 2 a failure with its error pending. An object that is not an iterator
// is refused with TypeError rather than advanced.
template <class Record, int (*Convert)(PyObject*, Record*)>
int32_t fn_clbk_pyiter_get_next(PyObject* iterator, PyObject** out, Record* record) noexcept {
    if (iterator == nullptr || !PyIter_Check(iterator)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator",
                     iterator == nullptr ? "NULL" : Py_TYPE(iterator)->tp_name);
        return 2;
    }
    PyObject* item = PyIter_Next(iterator);
    if (PyErr_Occurred()) {
        Py_XDECREF(item);
        return 2;
    }
    if (item == nullptr) return 1;
    if (!Convert(item, record)) {
        Py_DECREF(item);
        return 2;
    }
    *out = item;
    return 0;
}

}  // namespace tovrin
