// compat_probe: a test-only module that runs the fallbacks of
// runtime/py_compat.h (what the builds below 3.7 or 3.8 use in place of newer
// C API) beside the interpreter's own functions and macros, so that a test
// can compare them on the main interpreter.
#include <Python.h>

#include "runtime/py_compat.h"
#include "runtime/py_module_config.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "compat_probe",
    "compat",
    "Tovrin.Testing.Compat",
    /*check_object_host=*/false,
};

namespace tovrin {
namespace {

// (start, stop, step) of a slice: the fallback's when `fallback` is true, the
// interpreter's PySlice_Unpack otherwise.
PyObject* slice_unpack(PyObject*, PyObject* args) {
    PyObject* slice = nullptr;
    int fallback = 0;
    if (!PyArg_ParseTuple(args, "O!p", &PySlice_Type, &slice, &fallback)) return nullptr;
    Py_ssize_t start = 0, stop = 0, step = 0;
    int status = fallback ? compat::slice_unpack(slice, &start, &stop, &step)
                          : PySlice_Unpack(slice, &start, &stop, &step);
    if (status < 0) return nullptr;
    return Py_BuildValue("(nnn)", start, stop, step);
}

// (count, start, stop) of unpacked indices clipped to a length.
PyObject* slice_adjust(PyObject*, PyObject* args) {
    Py_ssize_t length = 0, start = 0, stop = 0, step = 0;
    int fallback = 0;
    if (!PyArg_ParseTuple(args, "nnnnp", &length, &start, &stop, &step, &fallback)) return nullptr;
    Py_ssize_t count = fallback ? compat::slice_adjust_indices(length, &start, &stop, step)
                                : PySlice_AdjustIndices(length, &start, &stop, step);
    return Py_BuildValue("(nnn)", count, start, stop);
}

// Two ints compared by Py_RETURN_RICHCOMPARE, the fallback's or the interpreter's.
PyObject* rich_compare(PyObject*, PyObject* args) {
    long a = 0, b = 0;
    int op = 0, fallback = 0;
    if (!PyArg_ParseTuple(args, "llip", &a, &b, &op, &fallback)) return nullptr;
    if (fallback) return compat::rich_compare(a, b, op);
    Py_RETURN_RICHCOMPARE(a, b, op);
}

// The size of a dictionary as the fallback of PyDict_GET_SIZE reads it.
PyObject* dict_get_size(PyObject*, PyObject* dict) {
    if (!PyDict_Check(dict)) {
        PyErr_SetString(PyExc_TypeError, "a dict is needed");
        return nullptr;
    }
    return PyLong_FromSsize_t(compat::dict_get_size(dict));
}

PyMethodDef probe_methods[] = {
    {"slice_unpack", slice_unpack, METH_VARARGS, nullptr},
    {"slice_adjust", slice_adjust, METH_VARARGS, nullptr},
    {"rich_compare", rich_compare, METH_VARARGS, nullptr},
    {"dict_get_size", dict_get_size, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "compat_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace
}  // namespace tovrin

TOVRIN_MODINIT PyInit_compat_probe() { return PyModule_Create2(&tovrin::probe_definition, 1013); }
