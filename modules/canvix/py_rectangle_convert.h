// `tovrin.canvix.Rectangle`: an axis-aligned rectangle with 32-bit integer fields held
// inside the Python object.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_value_struct.h"

namespace tovrin {

class PyHost_cs_56D518C3_Rectangle : public PyValueHostBase {
public:
    static const PyHost_cs_56D518C3_Rectangle* get_instance();

    // The instance forms of Inflate, Intersect and Offset update the record
    // they are given in place, as the managed instance members do.
    bool (*call_000_Contains)(const ShlRectangleObject* value, int32_t x, int32_t y) = nullptr;
    bool (*call_001_Contains)(const ShlRectangleObject* value, const ShlPointObject* pt) = nullptr;
    bool (*call_002_Contains)(const ShlRectangleObject* value, const ShlRectangleObject* rect) = nullptr;
    void (*call_000_Inflate)(ShlRectangleObject* value, int32_t width, int32_t height) = nullptr;
    void (*call_001_Inflate)(ShlRectangleObject* value, const ShlSizeObject* size) = nullptr;
    void (*call_002_Inflate)(const ShlRectangleObject* rect, int32_t x, int32_t y, ShlRectangleObject* out) = nullptr;
    void (*call_000_Intersect)(ShlRectangleObject* value, const ShlRectangleObject* rect) = nullptr;
    void (*call_001_Intersect)(const ShlRectangleObject* a, const ShlRectangleObject* b,
                               ShlRectangleObject* out) = nullptr;
    void (*call_000_Offset)(ShlRectangleObject* value, const ShlPointObject* pos) = nullptr;
    void (*call_001_Offset)(ShlRectangleObject* value, int32_t x, int32_t y) = nullptr;
    void (*call_000_FromLTRB)(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              ShlRectangleObject* out) = nullptr;
    void (*call_000_Ceiling)(const ShlRectangleFObject* value, ShlRectangleObject* out) = nullptr;
    void (*call_000_Truncate)(const ShlRectangleFObject* value, ShlRectangleObject* out) = nullptr;
    void (*call_000_Round)(const ShlRectangleFObject* value, ShlRectangleObject* out) = nullptr;
    bool (*call_000_IntersectsWith)(const ShlRectangleObject* value, const ShlRectangleObject* rect) = nullptr;
    void (*call_000_Union)(const ShlRectangleObject* a, const ShlRectangleObject* b, ShlRectangleObject* out) = nullptr;
    bool (*get_IsEmpty)(const ShlRectangleObject* value) = nullptr;
    PyValueCastDelegates<ShlRectangleObject> casts;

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
