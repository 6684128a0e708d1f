#include "runtime/py_oiter_clbk.h"

#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"

namespace tovrin {

int32_t fn_clbk_iter_next(PyObject* iterator, PyObject** item, VariantArg* arg) noexcept {
    *item = nullptr;
    *arg = VariantArg{};
    // The next slot is called directly: an object without one must fail, not crash.
    if (!PyIter_Check(iterator)) {
        PyErr_Format(PyExc_TypeError, "'%.200s' object is not an iterator", Py_TYPE(iterator)->tp_name);
        return 2;
    }
    PyRef next(PyIter_Next(iterator));
    if (!next) return PyErr_Occurred() ? 2 : 1;
    if (!fn_conv_py_variant_to_clr_variant(next.get(), arg)) {
        *arg = VariantArg{};
        return 2;
    }
    *item = next.release();
    return 0;
}

}  // namespace tovrin
