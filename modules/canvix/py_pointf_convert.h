// `tovrin.canvix.PointF`: a point with floating coordinates held inside the
// Python object (doubles, although the managed scalars are 32-bit floats).
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_value_struct.h"

namespace tovrin {

// The function pointers are null until the constructor binds them, and `add` and `subtract` check
// validity before calling through them.
class PyHost_cs_EDE1485C_PointF : public PyValueHostBase {
public:
    static const PyHost_cs_EDE1485C_PointF* get_instance();

    // The delegates return void and write their result to `out`. Number 000 takes an integer Size
    // and 001 a SizeF.
    void (*call_000_Add)(const ShlPointFObject* pt, const ShlSizeObject* sz, ShlPointFObject* out) = nullptr;
    void (*call_001_Add)(const ShlPointFObject* pt, const ShlSizeFObject* sz, ShlPointFObject* out) = nullptr;
    void (*call_000_Subtract)(const ShlPointFObject* pt, const ShlSizeObject* sz, ShlPointFObject* out) = nullptr;
    void (*call_001_Subtract)(const ShlPointFObject* pt, const ShlSizeFObject* sz, ShlPointFObject* out) = nullptr;
    bool (*get_IsEmpty)(const ShlPointFObject* value) = nullptr;
    PyValueCastDelegates<ShlPointFObject> casts;

private:
    PyHost_cs_EDE1485C_PointF();
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_PointF;

// Shaped as an "O&" converter for the Python argument parser: 0 means failure, and the caller
// supplies the storage. It must stay noexcept, since C code calls it.
int fn_conv_py_point_f_to_clr_point_f_v1(PyObject* object, ShlPointFObject* record) noexcept;
int fn_conv_py_point_f_to_clr_point_f_v0(PyObject* object, ShlPointFObject** record) noexcept;
PyObject* fn_conv_clr_point_f_to_py_point_f(const ShlPointFObject& record) noexcept;

bool wrpPy_is_not_valid_EDE1485C_PointF(std::string& message);

}  // namespace tovrin
