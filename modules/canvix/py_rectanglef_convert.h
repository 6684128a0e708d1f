// `tovrin.canvix.RectangleF`: an axis-aligned rectangle with floating fields held
// inside the Python object.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_rectangle_shape.h"

namespace tovrin {

class PyHost_cs_9003D9E4_RectangleF
    : public PyValueHostBase,
      public PyRectangleDelegates<ShlRectangleFObject, ShlPointFObject, ShlSizeFObject, float> {
public:
    static const PyHost_cs_9003D9E4_RectangleF* get_instance();

private:
    PyHost_cs_9003D9E4_RectangleF();
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_RectangleF;

int fn_conv_py_rectangle_f_to_clr_rectangle_f_v1(PyObject* object, ShlRectangleFObject* record) noexcept;
int fn_conv_py_rectangle_f_to_clr_rectangle_f_v0(PyObject* object, ShlRectangleFObject** record) noexcept;
PyObject* fn_conv_clr_rectangle_f_to_py_rectangle_f(const ShlRectangleFObject& record) noexcept;

// Installs the mixed methods `inflate` and `intersect` into the type's
// dictionary, once the type is ready: 0, or -1 with ImportError (-1020).
int wrpPy_eypi_9003D9E4_RectangleF();

bool wrpPy_is_not_valid_9003D9E4_RectangleF(std::string& message);

}  // namespace tovrin
