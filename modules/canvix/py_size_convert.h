// `tovrin.canvix.Size`: an extent with 32-bit integer width and height held
// inside the Python object.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_value_struct.h"

namespace tovrin {

// Holds the managed entry points behind the integer size type, together with the outcome of
// binding them. The private constructor fills the pointers in one pass and get_instance() hands
// out the single host. Pointers start as null and may stay so when binding fails, so callers check
// is_not_valid(), or the state built from it, before calling through one.
class PyHost_cs_9AEB81BC_Size : public PyValueHostBase {
public:
    static const PyHost_cs_9AEB81BC_Size* get_instance();

    // Results come back through `out`, which the caller provides and zeroes; the inputs are read
    // through const pointers.
    void (*call_000_Add)(const ShlSizeObject* sz1, const ShlSizeObject* sz2, ShlSizeObject* out) = nullptr;
    void (*call_000_Ceiling)(const ShlSizeFObject* value, ShlSizeObject* out) = nullptr;
    void (*call_000_Subtract)(const ShlSizeObject* sz1, const ShlSizeObject* sz2, ShlSizeObject* out) = nullptr;
    void (*call_000_Truncate)(const ShlSizeFObject* value, ShlSizeObject* out) = nullptr;
    void (*call_000_Round)(const ShlSizeFObject* value, ShlSizeObject* out) = nullptr;
    bool (*get_IsEmpty)(const ShlSizeObject* value) = nullptr;
    PyValueCastDelegates<ShlSizeObject> casts;

private:
    PyHost_cs_9AEB81BC_Size();
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_Size;

int fn_conv_py_size_to_clr_size_v1(PyObject* object, ShlSizeObject* record) noexcept;
int fn_conv_py_size_to_clr_size_v0(PyObject* object, ShlSizeObject** record) noexcept;
PyObject* fn_conv_clr_size_to_py_size(const ShlSizeObject& record) noexcept;

bool wrpPy_is_not_valid_9AEB81BC_Size(std::string& message);

}  // namespace tovrin
