/*
 * Raises an exception linked to the one already pending. The pending error is taken off the
 * interpreter first, then the new one is raised, fetched as an object, linked to the earlier one
 * and put back as the pending error.
 */
#include "runtime/py_exception_chaining.h"

#include <cstdarg>

#include "runtime/py_ref.h"

namespace tovrin {

PyObject* PyShlErr_ChainFormatV(PyObject* exc_class, const char* format, va_list args) {
    PyErrorState earlier = PyErrorState::fetch_normalized();
    if (earlier.traceback != nullptr && earlier.value != nullptr) {
        PyException_SetTraceback(earlier.value, earlier.traceback);
    }

    PyErr_FormatV(exc_class, format, args);

    PyErrorState raised = PyErrorState::fetch_normalized();
    if (raised.value != nullptr && earlier.value != nullptr) {
        // Each setter takes over a reference, so each needs its own increment; the one that
        // earlier holds is dropped by clear() at the end.
        Py_INCREF(earlier.value);
        PyException_SetCause(raised.value, earlier.value);  // steals
        Py_INCREF(earlier.value);
        PyException_SetContext(raised.value, earlier.value);  // steals
    }
    if (raised.value != nullptr && raised.traceback != nullptr) {
        PyException_SetTraceback(raised.value, raised.traceback);
    }
    raised.restore();
    earlier.clear();
    return nullptr;
}

PyObject* PyShlErr_ChainFormat(PyObject* exc_class, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PyShlErr_ChainFormatV(exc_class, format, args);
    va_end(args);
    return nullptr;
}

PyObject* PyShlErr_ChainOrFormat(PyObject* exc_class, const char* message) {
    if (PyErr_Occurred()) return PyShlErr_ChainFormat(exc_class, "%s", message);
    PyErr_SetString(exc_class, message);
    return nullptr;
}

}  // namespace tovrin
