// `tovrin.canvix.RectangleF`: an axis-aligned rectangle with floating fields held
// inside the Python object.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_value_struct.h"

namespace tovrin {

class PyHost_cs_9003D9E4_RectangleF : public PyValueHostBase {
public:
    static const PyHost_cs_9003D9E4_RectangleF* get_instance();

    // The instance forms of Inflate, Intersect and Offset update the record
    // they are given in place, as the managed instance members do.
    bool (*call_000_Contains)(const ShlRectangleFObject* value, float x, float y) = nullptr;
    bool (*call_001_Contains)(const ShlRectangleFObject* value, const ShlPointFObject* pt) = nullptr;
    bool (*call_002_Contains)(const ShlRectangleFObject* value, const ShlRectangleFObject* rect) = nullptr;
    void (*call_000_Inflate)(ShlRectangleFObject* value, float x, float y) = nullptr;
    void (*call_001_Inflate)(ShlRectangleFObject* value, const ShlSizeFObject* size) = nullptr;
    void (*call_002_Inflate)(const ShlRectangleFObject* rect, float x, float y, ShlRectangleFObject* out) = nullptr;
    void (*call_000_Intersect)(ShlRectangleFObject* value, const ShlRectangleFObject* rect) = nullptr;
    void (*call_001_Intersect)(const ShlRectangleFObject* a, const ShlRectangleFObject* b,
                               ShlRectangleFObject* out) = nullptr;
    void (*call_000_Offset)(ShlRectangleFObject* value, const ShlPointFObject* pos) = nullptr;
    void (*call_001_Offset)(ShlRectangleFObject* value, float x, float y) = nullptr;
    void (*call_000_FromLTRB)(float left, float top, float right, float bottom, ShlRectangleFObject* out) = nullptr;
    bool (*call_000_IntersectsWith)(const ShlRectangleFObject* value, const ShlRectangleFObject* rect) = nullptr;
    void (*call_000_Union)(const ShlRectangleFObject* a, const ShlRectangleFObject* b,
                           ShlRectangleFObject* out) = nullptr;
    bool (*get_IsEmpty)(const ShlRectangleFObject* value) = nullptr;
    PyValueCastDelegates<ShlRectangleFObject> casts;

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
