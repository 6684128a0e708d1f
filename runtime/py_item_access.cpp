/*
 * Narrows indexes to the managed 32-bit range, turns a delegate's status into success or a Python
 * error, and resolves `collection[key]` for an index or a slice. An index too wide for 32 bits and
 * a status of 2 raise the same IndexError.
 */
#include "runtime/py_item_access.h"

#include "runtime/py_compat.h"
#include "runtime/py_overload_trial.h"

namespace tovrin {

namespace {
constexpr int32_t kStatusOutOfRange = 2;

void raise_out_of_range() { PyErr_SetString(PyExc_IndexError, "list index out of range"); }
}  // namespace

int fn_item_index(Py_ssize_t index, int32_t* out) noexcept {
    if (index < INT32_MIN || index > INT32_MAX) {
        raise_out_of_range();
        return 0;
    }
    *out = static_cast<int32_t>(index);
    return 1;
}

bool fn_item_status(int32_t status, const char* member) noexcept {
    // Tested before the status, so that a status of 0 with an error pending is not taken for
    // success.
    if (PyErr_Occurred()) return false;
    if (status == 0) return true;
    if (status == kStatusOutOfRange) {
        raise_out_of_range();
        return false;
    }
    fn_delegate_failed(member);
    return false;
}

PyObject* fn_item_subscript(PyObject* self, PyObject* key, PyObject* (*item)(PyObject*, Py_ssize_t),
                            PyObject* (*item_nocheck)(PyObject*, int32_t)) noexcept {
    Py_ssize_t length = PyObject_Size(self);
    if (length < 0) return nullptr;
    if (PyIndex_Check(key)) {
        Py_ssize_t index = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (index == -1 && PyErr_Occurred()) return nullptr;
        // With 5 items, -1 becomes 4, while -7 becomes -2 and reaches `item` still negative.
        if (index < 0) index += length;
        return item(self, index);
    }
    if (!PySlice_Check(key)) {
        PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
        return nullptr;
    }
    Py_ssize_t start = 0, stop = 0, step = 0;
    if (PySlice_Unpack(key, &start, &stop, &step) < 0) return nullptr;
    // For `[::-2]` over 5 items this gives start 4 and count 3, so the loop reads positions 4, 2
    // and 0.
    Py_ssize_t count = PySlice_AdjustIndices(length, &start, &stop, step);
    PyObject* list = PyList_New(count);
    if (list == nullptr) return nullptr;
    for (Py_ssize_t k = 0; k < count; ++k) {
        // Every position lies within the length, which the managed side
        // reports as a 32-bit count.
        PyObject* value = item_nocheck(self, static_cast<int32_t>(start + k * step));
        if (value == nullptr) {
            if (!PyErr_Occurred()) fn_delegate_failed("SqGetItemNoCheck");
            // The list may be partly filled here: its deallocation skips the empty slots and drops
            // the values already stored.
            Py_DECREF(list);
            return nullptr;
        }
        PyList_SET_ITEM(list, k, value);
    }
    return list;
}

int fn_refuse_item_delete() noexcept {
    PyErr_SetString(PyExc_ValueError, "elements removing not supported");
    return -1;
}

}  // namespace tovrin
