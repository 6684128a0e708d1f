#include "runtime/py_item_access.h"

#include "runtime/py_overload_trial.h"

namespace tovrin {

namespace {
constexpr int32_t kStatusOutOfRange = 2;

void raise_out_of_range() { PyErr_SetString(PyExc_IndexError, "list index out of range"); }
}  // namespace

int fn_item_index(Py_ssize_t index, int32_t* out) noexcept {
    if (index < INT32_MIN || index > INT32_MAX) {
        raise_out_of_range();
        return 0;
    }
    *out = static_cast<int32_t>(index);
    return 1;
}

bool fn_item_status(int32_t status, const char* member) noexcept {
    if (PyErr_Occurred()) return false;
    if (status == 0) return true;
    if (status == kStatusOutOfRange) {
        raise_out_of_range();
        return false;
    }
    fn_delegate_failed(member);
    return false;
}

int fn_refuse_item_delete() noexcept {
    PyErr_SetString(PyExc_ValueError, "elements removing not supported");
    return -1;
}

}  // namespace tovrin
