// `tovrin.canvix.SizeF`: an extent with floating width and height held inside
// the Python object.
#pragma once

#include <Python.h>

#include <string>

#include "modules/canvix/py_value_struct.h"

namespace tovrin {

// Carries the managed entry points of the floating size type and records whether they could be
// bound. One shared instance comes from get_instance(), whose constructor fills the pointers
// before anyone can use them. A pointer may remain null after a failed binding, so the validity
// check has to precede a call.
class PyHost_cs_3C9568BB_SizeF : public PyValueHostBase {
public:
    static const PyHost_cs_3C9568BB_SizeF* get_instance();

    void (*call_000_Add)(const ShlSizeFObject* sz1, const ShlSizeFObject* sz2, ShlSizeFObject* out) = nullptr;
    void (*call_000_Subtract)(const ShlSizeFObject* sz1, const ShlSizeFObject* sz2, ShlSizeFObject* out) = nullptr;
    // The two conversions write records of other structures, so `out` must point to the matching
    // type.
    void (*call_000_ToPointF)(const ShlSizeFObject* value, ShlPointFObject* out) = nullptr;
    void (*call_000_ToSize)(const ShlSizeFObject* value, ShlSizeObject* out) = nullptr;
    bool (*get_IsEmpty)(const ShlSizeFObject* value) = nullptr;
    PyValueCastDelegates<ShlSizeFObject> casts;

private:
    PyHost_cs_3C9568BB_SizeF();
};

extern PyTypeObject wrpPye_tyds_FFFFFFFF_SizeF;

int fn_conv_py_size_f_to_clr_size_f_v1(PyObject* object, ShlSizeFObject* record) noexcept;
int fn_conv_py_size_f_to_clr_size_f_v0(PyObject* object, ShlSizeFObject** record) noexcept;
PyObject* fn_conv_clr_size_f_to_py_size_f(const ShlSizeFObject& record) noexcept;

bool wrpPy_is_not_valid_3C9568BB_SizeF(std::string& message);

}  // namespace tovrin
