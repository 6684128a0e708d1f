/*
 * Checks and converts positional arguments for methods taking an optional integer. The count check
 * comes first, then item 0 of the tuple is unpacked and converted; failures leave a Python error
 * set.
 */
#include "runtime/py_arg_parsing.h"

namespace tovrin {

bool fn_check_args_count_out_of_range(Py_ssize_t given, const char* name, int minimum, int maximum) noexcept {
    const char* word = nullptr;
    int bound = 0;
    // With bounds 0 and 1, three arguments to pop give "pop() takes at most 1 argument (3 given)";
    // equal bounds say "exactly" instead.
    if (given < minimum) {
        word = minimum == maximum ? "exactly" : "at least";
        bound = minimum;
    } else if (given > maximum) {
        word = minimum == maximum ? "exactly" : "at most";
        bound = maximum;
    } else {
        return false;
    }
    PyErr_Format(PyExc_TypeError, "%.150s%s takes %s %d argument%s (%zd given)", name != nullptr ? name : "function",
                 name != nullptr ? "()" : "", word, bound, bound == 1 ? "" : "s", given);
    return true;
}

int fn_conv_py_obj_to_ssize_t(PyObject* object, Py_ssize_t* out) noexcept {
    if (!PyIndex_Check(object)) {
        PyErr_Format(PyExc_TypeError, "argument should be integer or None, not '%.200s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    // Naming an exception type makes an oversized integer raise; a null there would clip it
    // silently.
    Py_ssize_t value = PyNumber_AsSsize_t(object, PyExc_OverflowError);
    // -1 is also a legitimate value, so only a pending error marks failure.
    if (value == -1 && PyErr_Occurred()) return 0;
    *out = value;
    return 1;
}

int fn_conv_py_optional_to_ssize_t(PyObject* args, Py_ssize_t* out) noexcept {
    // Callers test the count first; an empty tuple still only keeps the default
    // rather than reading past the end.
    if (!PyTuple_Check(args) || PyTuple_GET_SIZE(args) == 0) return 1;
    // Borrowed from the tuple, so it must not be released here.
    PyObject* item = PyTuple_GET_ITEM(args, 0);
    if (item == Py_None) return 1;
    return fn_conv_py_obj_to_ssize_t(item, out);
}

}  // namespace tovrin
