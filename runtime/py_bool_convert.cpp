/*
 * Converts between Python bools and one-byte managed booleans, strict about the type for arguments
 * and going by truth value in the read callback.
 */
#include "runtime/py_bool_convert.h"

namespace tovrin {

int fn_conv_py_bool_to_clr_bool(PyObject* object, bool* value) noexcept {
    if (fn_refuses_bool(object)) {
        PyErr_Format(PyExc_TypeError, "can't build bool from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    *value = object == Py_True;
    return 1;
}

uint8_t fn_read_py_bool(PyObject* object) noexcept { return PyObject_IsTrue(object) > 0 ? 1 : 0; }

// For example, 0x100 gives False and 0x101 gives True.
PyObject* fn_write_py_bool(int32_t value) noexcept { return PyBool_FromLong((value & 0xFF) != 0); }

}  // namespace tovrin
