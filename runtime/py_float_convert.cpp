#include "runtime/py_float_convert.h"

#include <cmath>

namespace tovrin {

namespace {

template <class T>
struct ManagedFloat;
template <> struct ManagedFloat<float> { static constexpr const char* name = "Single"; };
template <> struct ManagedFloat<double> { static constexpr const char* name = "Double"; };

// Ints that fit 64 bits only: the managed side gets no silently rounded huge value.
int read_int(PyObject* object, double* number) {
    long long read = PyLong_AsLongLong(object);
    if (!(read == -1 && PyErr_Occurred())) {
        *number = static_cast<double>(read);
        return 1;
    }
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return 0;
    PyErr_Clear();
    unsigned long long unsigned_read = PyLong_AsUnsignedLongLong(object);
    if (unsigned_read == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return 0;
    *number = static_cast<double>(unsigned_read);
    return 1;
}

}  // namespace

template <class T>
int fn_conv_py_float_to_clr_float(PyObject* object, T* value) noexcept {
    if (fn_refuses_float(object)) {
        PyErr_Format(PyExc_TypeError, "can't build '%s' from '%s'", ManagedFloat<T>::name, Py_TYPE(object)->tp_name);
        return 0;
    }
    double number = 0.0;
    if (PyFloat_Check(object)) {
        number = PyFloat_AS_DOUBLE(object);
    } else if (!read_int(object, &number)) {
        return 0;
    }
    // A finite value beyond the range of single precision would round to an
    // infinity: refused, as the managed conversion would refuse it. Infinities
    // and NaN stay what they are.
    T converted = static_cast<T>(number);
    if (std::isinf(converted) && std::isfinite(number)) {
        PyErr_Format(PyExc_OverflowError, "value too large for .Net %s", ManagedFloat<T>::name);
        return 0;
    }
    *value = converted;
    return 1;
}

template int fn_conv_py_float_to_clr_float<float>(PyObject*, float*) noexcept;
template int fn_conv_py_float_to_clr_float<double>(PyObject*, double*) noexcept;

int fn_read_py_double(PyObject* object, double* value) noexcept {
    double number = PyFloat_AsDouble(object);
    if (number == -1.0 && PyErr_Occurred()) return 0;
    *value = number;
    return 1;
}

PyObject* fn_write_py_double(double value) noexcept { return PyFloat_FromDouble(value); }

}  // namespace tovrin
