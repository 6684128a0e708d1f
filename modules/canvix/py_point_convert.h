// `tovrin.canvix.Point`: a point with 32-bit integer coordinates held inside
// the Python object.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_value_struct.h"

namespace tovrin {

// Table of managed entry points for Point. The pointers start as null and are bound by the
// constructor.
class PyHost_cs_A31206A9_Point : public PyValueHostBase {
public:
    static const PyHost_cs_A31206A9_Point* get_instance();

    // The two Offset delegates take a writable record and change it in place.
    void (*call_000_Offset)(ShlPointObject* value, int32_t dx, int32_t dy) = nullptr;
    void (*call_001_Offset)(ShlPointObject* value, const ShlPointObject* p) = nullptr;
    // From here to Round the inputs are const and the result goes to out, so the operands keep
    // their values.
    void (*call_000_Add)(const ShlPointObject* pt, const ShlSizeObject* sz, ShlPointObject* out) = nullptr;
    void (*call_000_Subtract)(const ShlPointObject* pt, const ShlSizeObject* sz, ShlPointObject* out) = nullptr;
    void (*call_000_Ceiling)(const ShlPointFObject* value, ShlPointObject* out) = nullptr;
    void (*call_000_Truncate)(const ShlPointFObject* value, ShlPointObject* out) = nullptr;
    void (*call_000_Round)(const ShlPointFObject* value, ShlPointObject* out) = nullptr;
    bool (*get_IsEmpty)(const ShlPointObject* value) = nullptr;
    PyValueCastDelegates<ShlPointObject> casts;

private:
    // Private, so that get_instance is the way to obtain a bound host.
    PyHost_cs_A31206A9_Point();
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_Point;

// The v1 form fills a record supplied by the caller; v0 sets a pointer to one.
int fn_conv_py_point_to_clr_point_v1(PyObject* object, ShlPointObject* record) noexcept;
int fn_conv_py_point_to_clr_point_v0(PyObject* object, ShlPointObject** record) noexcept;
PyObject* fn_conv_clr_point_to_py_point(const ShlPointObject& record) noexcept;

bool wrpPy_is_not_valid_A31206A9_Point(std::string& message);

}  // namespace tovrin
