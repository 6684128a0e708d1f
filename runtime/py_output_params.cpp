#include "runtime/py_output_params.h"

namespace tovrin {

int fn_conv_py_parbyref_to_clr_parbyref(PyObject* object, PyParamByRef* arg) noexcept {
    if (!PyList_CheckExact(object)) {
        PyErr_Format(PyExc_TypeError, "argument should be empty list or list contains default value, not '%.200s'",
                     Py_TYPE(object)->tp_name);
        return 0;
    }
    arg->list = object;
    // An empty list or a leading None: the managed side sees its default.
    if (PyList_GET_SIZE(object) == 0) return 1;
    PyObject* item = PyList_GET_ITEM(object, 0);
    if (item == Py_None) return 1;
    arg->item = PyRef::borrow(item);
    if (arg->converter(item, arg->target) != 1) {
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_SystemError, "by-reference element converter failed without an error");
        }
        return 0;
    }
    return 1;
}

int fn_push_parbyref_outvalue(PyObject* list, PyObject* value) noexcept {
    if (list == nullptr || !PyList_Check(list) || value == nullptr) {
        PyErr_BadInternalCall();
        return -1;
    }
    // The managed call may have run Python code that emptied the list, so the
    // size is read now, not taken from argument parsing.
    if (PyList_GET_SIZE(list) == 0) {
        if (PyList_Append(list, value) < 0) return -1;
        Py_DECREF(value);
        return 0;
    }
    // PyList_SetItem steals its reference even when it fails; it is handed one
    // of its own so that a failure leaves the caller's reference with the
    // caller, as on the append path, and the caller's guard releases it once.
    Py_INCREF(value);
    if (PyList_SetItem(list, 0, value) < 0) return -1;
    Py_DECREF(value);
    return 0;
}

}  // namespace tovrin
