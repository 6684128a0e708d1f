// The sequence operations that the array and array-list wrappers share, over
// the host of either kind. Both hosts name their operations alike, so one
// template serves both; what differs (removal, growth) lives with each kind.
//
// Every function here runs after the kind's validity was checked (an existing
// wrapper of the kind implies it), so every delegate it calls is bound.
#pragma once

#include <Python.h>

#include <climits>
#include <cstdint>

#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {
namespace array_seq {

inline void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

// A delegate that reported failure must have left a Python error; when it did
// not, the failure is still reported rather than taken for success.
inline bool fail_without_error(const char* member) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s reported a failure without an error", member);
    return false;
}

inline bool fits_int32(Py_ssize_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Counts from Python that do not fit the managed 32-bit count are refused
// before any managed call instead of being cut to their low bits.
inline bool count_to_int32(Py_ssize_t value, int32_t* out) {
    if (!fits_int32(value)) {
        PyErr_SetString(PyExc_OverflowError, "count does not fit a 32-bit integer");
        return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

// A wrapper of this module or of any other module of the system, with its
// kind (0 class, 1 structure) and handle. Forged wrappers fail both tests.
inline bool wrapper_source(PyObject* object, VariantArg* arg) {
    int kind = 0;
    if (fn_is_this_module_clr_instance(object, &kind) && handle_of(object) != nullptr) {
        arg->kind = kind;
        arg->value = handle_of(object);
        return true;
    }
    return fn_conv_py_obj_to_clr_gen_not_null_handle(object, arg) == 1;
}

// The length of the managed sequence; -1 with an error set on failure.
template <class Host>
Py_ssize_t length(PyObject* self) {
    int32_t n = Host::get_instance()->sq_length(handle_of(self));
    if (n < 0 || PyErr_Occurred()) {
        fail_without_error("SqLength");
        return -1;
    }
    return n;
}

// Status answers of the checked delegates: 0 done, 2 out of range, anything
// else an error the managed side has set.
inline bool check_status(int32_t status, const char* member) {
    if (status == 0) {
        if (PyErr_Occurred()) return false;
        return true;
    }
    if (status == 2) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "list index out of range");
        return false;
    }
    return fail_without_error(member);
}

// x[i] as the sequence helpers and subscription see it: the key converted,
// a negative index corrected once by the length. Indexes outside the 32-bit
// range the delegates take are out of range for any managed sequence.
inline bool index_from_key(PyObject* key, Py_ssize_t n, int32_t* out) {
    Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
    if (i == -1 && PyErr_Occurred()) return false;
    if (i < 0) i += n;
    if (!fits_int32(i)) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return false;
    }
    *out = static_cast<int32_t>(i);
    return true;
}

inline bool index_in_range(Py_ssize_t i, int32_t* out) {
    if (!fits_int32(i)) {
        PyErr_SetString(PyExc_IndexError, "list index out of range");
        return false;
    }
    *out = static_cast<int32_t>(i);
    return true;
}

template <class Host>
PyObject* get_item(PyObject* self, int32_t index) {
    PyObject* item = nullptr;
    int32_t status = Host::get_instance()->sq_item(handle_of(self), index, &item);
    PyRef owned(item);
    if (!check_status(status, "SqGetItem")) return nullptr;
    if (!owned) {
        fail_without_error("SqGetItem");
        return nullptr;
    }
    return owned.release();
}

template <class Host>
PyObject* get_item_nocheck(PyObject* self, Py_ssize_t index) {
    PyRef item(Host::get_instance()->sq_item_nocheck(handle_of(self), static_cast<int32_t>(index)));
    if (PyErr_Occurred()) return nullptr;
    if (!item) {
        fail_without_error("SqGetItemNoCheck");
        return nullptr;
    }
    return item.release();
}

template <class Host>
int set_item(PyObject* self, int32_t index, PyObject* value) {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return -1;
    return check_status(Host::get_instance()->sq_ssitem(handle_of(self), index, &arg), "SqSetItem") ? 0 : -1;
}

template <class Host>
bool set_item_nocheck(PyObject* self, Py_ssize_t index, PyObject* value) {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return false;
    Host::get_instance()->sq_ssitem_nocheck(handle_of(self), static_cast<int32_t>(index), &arg);
    return !PyErr_Occurred();
}

// Items 0 .. n-1 read by position into places `first` .. of a new list.
template <class Host>
bool fill_own_items(PyObject* self, PyObject* list, Py_ssize_t first, Py_ssize_t n) {
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = get_item_nocheck<Host>(self, i);
        if (item == nullptr) return false;
        PyList_SET_ITEM(list, first + i, item);
    }
    return true;
}

// ---- sequence slots --------------------------------------------------------

template <class Host>
Py_ssize_t sq_length(PyObject* self) {
    return length<Host>(self);
}

template <class Host>
PyObject* sq_item(PyObject* self, Py_ssize_t i) {
    int32_t index = 0;
    if (!index_in_range(i, &index)) return nullptr;
    return get_item<Host>(self, index);
}

template <class Host>
int sq_contains(PyObject* self, PyObject* value) {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return -1;
    int32_t found = Host::get_instance()->sq_contains(handle_of(self), &arg);
    if (PyErr_Occurred()) return -1;
    return found != 0 ? 1 : 0;
}

// x + y: own items by position, then y's; the result is a new Python list.
template <class Host>
PyObject* sq_concat(PyObject* self, PyObject* other) {
    Py_ssize_t n = length<Host>(self);
    if (n < 0) return nullptr;
    if (PyList_CheckExact(other) || PyTuple_CheckExact(other)) {
        Py_ssize_t size = Py_SIZE(other);
        PyRef result(PyList_New(n + size));
        if (!result || !fill_own_items<Host>(self, result.get(), 0, n)) return nullptr;
        PyObject** items = PySequence_Fast_ITEMS(other);
        for (Py_ssize_t k = 0; k < size; ++k) {
            Py_INCREF(items[k]);
            PyList_SET_ITEM(result.get(), n + k, items[k]);
        }
        return result.release();
    }
    if (PySequence_Check(other) && Py_TYPE(other)->tp_as_sequence->sq_length != nullptr) {
        Py_ssize_t size = PySequence_Size(other);
        if (size < 0) return nullptr;
        PyRef result(PyList_New(n + size));
        if (!result || !fill_own_items<Host>(self, result.get(), 0, n)) return nullptr;
        for (Py_ssize_t k = 0; k < size; ++k) {
            PyObject* item = PySequence_GetItem(other, k);
            if (item == nullptr) return nullptr;
            PyList_SET_ITEM(result.get(), n + k, item);
        }
        return result.release();
    }
    if (PyShlObject_HasIter(other)) {
        PyRef result(PyList_New(n));
        if (!result || !fill_own_items<Host>(self, result.get(), 0, n)) return nullptr;
        PyRef iterator(PyObject_GetIter(other));
        if (!iterator) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "argument must be iterable");
            return nullptr;
        }
        while (PyRef item{PyIter_Next(iterator.get())}) {
            if (PyList_Append(result.get(), item.get()) < 0) return nullptr;
        }
        if (PyErr_Occurred()) return nullptr;
        return result.release();
    }
    PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
    return nullptr;
}

// x * k: every item read once, then referenced from each of its places.
template <class Host>
PyObject* sq_repeat(PyObject* self, Py_ssize_t count) {
    Py_ssize_t n = length<Host>(self);
    if (n < 0) return nullptr;
    Py_ssize_t r = count > 0 ? count : 0;
    // The size of the result is checked before anything is allocated.
    if (r != 0 && n > PY_SSIZE_T_MAX / r) return PyErr_NoMemory();
    PyRef result(PyList_New(n * r));
    if (!result) return nullptr;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyRef item(get_item_nocheck<Host>(self, i));
        if (!item) return nullptr;
        for (Py_ssize_t k = 0; k < r; ++k) {
            Py_INCREF(item.get());
            PyList_SET_ITEM(result.get(), i + k * n, item.get());
        }
    }
    return result.release();
}

// ---- subscription ------------------------------------------------------------

struct SliceRange {
    Py_ssize_t start = 0;
    Py_ssize_t stop = 0;
    Py_ssize_t step = 1;
    Py_ssize_t count = 0;
};

inline bool adjust_slice(PyObject* slice, Py_ssize_t n, SliceRange* range) {
    if (PySlice_Unpack(slice, &range->start, &range->stop, &range->step) < 0) return false;
    range->count = PySlice_AdjustIndices(n, &range->start, &range->stop, range->step);
    return true;
}

template <class Host>
PyObject* read_slice(PyObject* self, const SliceRange& range) {
    if (range.count <= 0) return PyList_New(0);
    PyRef result(PyList_New(range.count));
    if (!result) return nullptr;
    for (Py_ssize_t k = 0; k < range.count; ++k) {
        PyObject* item = get_item_nocheck<Host>(self, range.start + k * range.step);
        if (item == nullptr) return nullptr;
        PyList_SET_ITEM(result.get(), k, item);
    }
    return result.release();
}

inline PyObject* bad_key(PyObject* key) {
    PyErr_Format(PyExc_TypeError, "list indices must be integers or slices, not %.200s", Py_TYPE(key)->tp_name);
    return nullptr;
}

template <class Host>
PyObject* mp_subscript(PyObject* self, PyObject* key) {
    Py_ssize_t n = length<Host>(self);
    if (n < 0) return nullptr;
    if (PyIndex_Check(key)) {
        int32_t index = 0;
        if (!index_from_key(key, n, &index)) return nullptr;
        return get_item<Host>(self, index);
    }
    if (PySlice_Check(key)) {
        SliceRange range;
        if (!adjust_slice(key, n, &range)) return nullptr;
        return read_slice<Host>(self, range);
    }
    return bad_key(key);
}

inline int size_mismatch(Py_ssize_t size, Py_ssize_t count) {
    PyErr_Format(PyExc_ValueError, "attempt to assign sequence of size %zd to extended slice of size %zd", size,
                 count);
    return -1;
}

// x[a:b:c] = value: never changes the length of the managed sequence.
template <class Host>
int assign_slice(PyObject* self, const SliceRange& range, PyObject* value) {
    Py_ssize_t m = range.count > 0 ? range.count : 0;
    if (PyList_CheckExact(value) || PyTuple_CheckExact(value)) {
        // The value's items are referenced while they are written: a
        // conversion can run Python code that changes a list.
        PyRef items(PySequence_Tuple(value));
        if (!items) return -1;
        Py_ssize_t size = PyTuple_GET_SIZE(items.get());
        if (size != m) return size_mismatch(size, m);
        for (Py_ssize_t k = 0; k < m; ++k) {
            if (!set_item_nocheck<Host>(self, range.start + k * range.step, PyTuple_GET_ITEM(items.get(), k))) {
                return -1;
            }
        }
        return 0;
    }
    if (PySequence_Check(value) && Py_TYPE(value)->tp_as_sequence->sq_length != nullptr) {
        Py_ssize_t size = PySequence_Size(value);
        if (size < 0) return -1;
        if (size != m) return size_mismatch(size, m);
        VariantArg source{};
        if (wrapper_source(value, &source)) {
            // A managed source may be copied in one managed call.
            int32_t done = Host::get_instance()->mp_subscript(handle_of(self), &source,
                                                              static_cast<int32_t>(range.start),
                                                              static_cast<int32_t>(size),
                                                              static_cast<int32_t>(range.step));
            if (PyErr_Occurred()) return -1;
            if (done == 1) return 0;
        }
        for (Py_ssize_t k = 0; k < size; ++k) {
            PyRef item(PySequence_GetItem(value, k));
            if (!item) return -1;
            if (!set_item_nocheck<Host>(self, range.start + k * range.step, item.get())) return -1;
        }
        return 0;
    }
    PyErr_SetString(PyExc_TypeError, "must assign iterable to extended slice");
    return -1;
}

// The index and slice forms of x[k] = v and del x[k]; deletions go to the
// kind's own functions.
template <class Host, int (*DeleteIndex)(PyObject*, int32_t), int (*DeleteSlice)(PyObject*, const SliceRange&)>
int mp_ass_subscript(PyObject* self, PyObject* key, PyObject* value) {
    Py_ssize_t n = length<Host>(self);
    if (n < 0) return -1;
    if (PyIndex_Check(key)) {
        int32_t index = 0;
        if (!index_from_key(key, n, &index)) return -1;
        if (value == nullptr) return DeleteIndex(self, index);
        return set_item<Host>(self, index, value);
    }
    if (PySlice_Check(key)) {
        SliceRange range;
        if (!adjust_slice(key, n, &range)) return -1;
        if (value == nullptr) return DeleteSlice(self, range);
        return assign_slice<Host>(self, range, value);
    }
    bad_key(key);
    return -1;
}

template <class Host, int (*DeleteIndex)(PyObject*, int32_t)>
int sq_ass_item(PyObject* self, Py_ssize_t i, PyObject* value) {
    int32_t index = 0;
    if (!index_in_range(i, &index)) return -1;
    if (value == nullptr) return DeleteIndex(self, index);
    return set_item<Host>(self, index, value);
}

// ---- methods -----------------------------------------------------------------

template <class Host>
PyObject* count(PyObject* self, PyObject* value) {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return nullptr;
    int32_t found = Host::get_instance()->count_of(handle_of(self), &arg);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(found);
}

template <class Host>
PyObject* contains(PyObject* self, PyObject* value) {
    int found = sq_contains<Host>(self, value);
    if (found < 0) return nullptr;
    return PyBool_FromLong(found);
}

inline int convert_variant(PyObject* object, void* arg) {
    return fn_conv_py_variant_to_clr_variant(object, static_cast<VariantArg*>(arg));
}

// index(x[, start[, stop]]): the bounds go to the managed side as given.
template <class Host>
PyObject* index(PyObject* self, PyObject* args) {
    VariantArg arg{};
    Py_ssize_t start = 0;
    Py_ssize_t stop = 0;
    if (!PyArg_ParseTuple(args, "O&|nn:index", &convert_variant, &arg, &start, &stop)) return nullptr;
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    // Bounds beyond the 32-bit range say the same as the nearest 32-bit bound.
    auto clamp = [](Py_ssize_t v) {
        return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    int32_t position = Host::get_instance()->index_by(handle_of(self), given >= 2 ? 1 : 0, clamp(start),
                                                      given >= 3 ? 1 : 0, clamp(stop), &arg);
    if (PyErr_Occurred()) return nullptr;
    if (position < 0) {
        PyErr_SetString(PyExc_ValueError, "value is not in list");
        return nullptr;
    }
    return PyLong_FromLong(position);
}

template <class Host>
PyObject* sort(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"key", "reverse", nullptr};
    PyObject* key = Py_None;
    int reverse = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|Op:sort", const_cast<char**>(keywords), &key, &reverse)) {
        return nullptr;
    }
    if (key != Py_None) {
        PyErr_SetString(PyExc_ValueError, "custom sorting key is not supported");
        return nullptr;
    }
    Host::get_instance()->sort(handle_of(self), reverse ? 1 : 0);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

template <class Host>
PyObject* reverse(PyObject* self, PyObject*) {
    Host::get_instance()->reverse(handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

template <class Host>
PyObject* copy(PyObject* self, PyObject*) {
    return sq_repeat<Host>(self, 1);
}

template <class Host>
PyObject* get_length(PyObject* self, void*) {
    Py_ssize_t n = length<Host>(self);
    if (n < 0) return nullptr;
    return PyLong_FromSsize_t(n);
}

}  // namespace array_seq
}  // namespace tovrin
