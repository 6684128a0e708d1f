// `tovrin.canvix.Rectangle`: an axis-aligned rectangle with 32-bit integer fields held
// inside the Python object.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_rectangle_shape.h"

namespace tovrin {

class PyHost_cs_56D518C3_Rectangle
    : public PyValueHostBase,
      public PyRectangleDelegates<ShlRectangleObject, ShlPointObject, ShlSizeObject, int32_t> {
public:
    static const PyHost_cs_56D518C3_Rectangle* get_instance();

    void (*call_000_Ceiling)(const ShlRectangleFObject* value, ShlRectangleObject* out) = nullptr;
    void (*call_000_Truncate)(const ShlRectangleFObject* value, ShlRectangleObject* out) = nullptr;
    void (*call_000_Round)(const ShlRectangleFObject* value, ShlRectangleObject* out) = nullptr;

private:
    PyHost_cs_56D518C3_Rectangle();
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_Rectangle;

int fn_conv_py_rectangle_to_clr_rectangle_v1(PyObject* object, ShlRectangleObject* record) noexcept;
int fn_conv_py_rectangle_to_clr_rectangle_v0(PyObject* object, ShlRectangleObject** record) noexcept;
PyObject* fn_conv_clr_rectangle_to_py_rectangle(const ShlRectangleObject& record) noexcept;

// Installs the mixed methods `inflate` and `intersect` into the type's
// dictionary, once the type is ready: 0, or -1 with ImportError (-1020).
int wrpPy_eypi_56D518C3_Rectangle();

bool wrpPy_is_not_valid_56D518C3_Rectangle(std::string& message);

}  // namespace tovrin
