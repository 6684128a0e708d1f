#include "runtime/py_ucol_clbk.h"

#include "runtime/py_char_convert.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_ref.h"

namespace tovrin {
namespace {

// The managed side counts in Int32: a larger length must not arrive wrapped.
int32_t to_int32_length(Py_ssize_t length) {
    if (length < 0) return -1;
    if (length > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", "length", "Int32");
        return -1;
    }
    return static_cast<int32_t>(length);
}

// An empty list has no item array; the managed side still needs an address
// that is not the failure value. Nothing is ever stored through it.
PyObject* m_no_places[1] = {nullptr};

PyObject** create_fast_list(int64_t count, PyObject** list) {
    *list = nullptr;
    if (count < 0 || count > PY_SSIZE_T_MAX) {
        PyErr_Format(PyExc_ValueError, "cannot make a list of %lld items", static_cast<long long>(count));
        return nullptr;
    }
    PyObject* made = PyList_New(static_cast<Py_ssize_t>(count));
    if (made == nullptr) return nullptr;
    *list = made;
    PyObject** places = reinterpret_cast<PyListObject*>(made)->ob_item;
    return places != nullptr ? places : m_no_places;
}

// The interpreter's own refusal of a non-list is an internal SystemError;
// the managed side passes whatever it was given, so say what was wrong.
Py_ssize_t list_size(PyObject* list) {
    if (!PyList_Check(list)) {
        PyErr_Format(PyExc_TypeError, "expected a list, not '%.200s'", Py_TYPE(list)->tp_name);
        return -1;
    }
    return PyList_GET_SIZE(list);
}

}  // namespace

int32_t fn_clbk_ucol_list_length(PyObject* list) noexcept { return to_int32_length(list_size(list)); }

int64_t fn_clbk_ucol_list_longlength(PyObject* list) noexcept { return list_size(list); }

int32_t fn_clbk_ucol_sequence_length(PyObject* object) noexcept {
    return to_int32_length(PySequence_Size(object));
}

int64_t fn_clbk_ucol_sequence_longlength(PyObject* object) noexcept { return PySequence_Size(object); }

int32_t fn_clbk_ucol_object_length(PyObject* object) noexcept { return to_int32_length(PyObject_Size(object)); }

int32_t fn_clbk_ucol_remove_at(PyObject* object, int32_t index) noexcept {
    PyRef position(PyLong_FromLong(index));
    if (!position) return -1;
    PyRef removed(PyObject_CallMethodObjArgs(object, PyWrpIdList_Pop, position.get(), nullptr));
    if (removed) return 0;
    return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
}

int32_t fn_clbk_ucol_clear(PyObject* object) noexcept {
    PyRef result(PyObject_CallMethodObjArgs(object, PyWrpIdList_Clear, nullptr));
    return result ? 0 : -1;
}

PyObject* fn_clbk_ucol_get_enumerator(PyObject* object) noexcept {
    getiterfunc get_iter = Py_TYPE(object)->tp_iter;
    PyRef iterator;
    if (get_iter != nullptr) {
        iterator.reset(get_iter(object));
        if (!iterator) return nullptr;  // the object's own error
    } else if (PySequence_Check(object)) {
        // Objects that are iterable only by their item access, as for iter().
        iterator.reset(PySeqIter_New(object));
        if (!iterator) return nullptr;
    }
    if (!iterator || !PyIter_Check(iterator.get())) {
        PyErr_Format(PyExc_TypeError, "No iterator in '%s'", Py_TYPE(object)->tp_name);
        return nullptr;
    }
    return iterator.release();
}

PyObject** fn_clbk_ucol_create_fast_list(int32_t count, PyObject** list) noexcept {
    return create_fast_list(count, list);
}

PyObject** fn_clbk_ucol_create_fast_longlist(int64_t count, PyObject** list) noexcept {
    return create_fast_list(count, list);
}

int32_t fn_clbk_ucol_get_unicode_bytes(PyObject* object, PyObject** bytes, int32_t* units,
                                       const void** data) noexcept {
    *bytes = nullptr;
    *units = 0;
    *data = nullptr;
    // With a byte-order mark, in native (little-endian) order.
    PyRef encoded(fn_conv_py_string_to_utf16_bytes(object));
    if (!encoded) return 0;
    Py_ssize_t count = (PyBytes_GET_SIZE(encoded.get()) - 2) / 2;
    if (count > INT32_MAX) {
        PyErr_Format(PyExc_OverflowError, "%s too big to convert to '%s'", "length", "Int32");
        return 0;
    }
    *units = static_cast<int32_t>(count);
    *data = PyBytes_AS_STRING(encoded.get()) + 2;
    *bytes = encoded.release();
    return 1;
}

}  // namespace tovrin
