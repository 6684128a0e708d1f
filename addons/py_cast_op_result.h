// `_CastOpResultType`: the result of every cast operation of every module,
// published to the other modules through the capsule "tovrin.sweepa._C_APIF".
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

struct PyShCastOpResult {
    PyObject_HEAD
    PyObject* success;
    PyObject* item;
};

PyObject* PyShCastOpResult_New(int32_t success, PyObject* item) noexcept;
int32_t PyShCastOpResult_IsType(PyObject* object) noexcept;

// Readies and publishes the type and the capsule; 0, or -1 with ImportError set.
int PyShAddOn_Init(PyObject* module);

}  // namespace tovrin
