#include "runtime/py_nullable_conv.h"

namespace tovrin {

int fn_conv_py_nullable_to_clr_nullable(PyObject* object, PyNullableArg* arg) noexcept {
    if (object == Py_None) return 1;
    if (arg->converter(object, arg->target) != 1) {
        // A converter that fails without saying why would otherwise send the
        // managed call on with an unset value.
        if (!PyErr_Occurred()) {
            PyErr_SetString(PyExc_SystemError, "nullable element converter failed without an error");
        }
        return 0;
    }
    arg->has_value = 1;
    return 1;
}

PyObject* fn_py_return_none() noexcept {
    Py_INCREF(Py_None);
    return Py_None;
}

}  // namespace tovrin
