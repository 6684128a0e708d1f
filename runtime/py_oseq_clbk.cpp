/*
 * Lets the managed side read a Python sequence through the generic sequence protocol. One callback
 * fetches and classifies a single item; two search linearly, taking items from a shared helper and
 * comparing them with Python equality. Failures come back as negative codes with a Python error
 * pending.
 */
#include "runtime/py_oseq_clbk.h"

#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"

namespace tovrin {
namespace {

PyRef fetch(PyObject* sequence, Py_ssize_t index) {
    PyRef item(PySequence_GetItem(sequence, index));
    // A null without an error would make the searches report failure with nothing pending.
    if (!item && !PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "item is null");
    return item;
}

}  // namespace

int32_t fn_clbk_oseq_get_item(PyObject* sequence, int32_t index, PyObject** item, VariantArg* arg) noexcept {
    *item = nullptr;
    *arg = VariantArg{};
    // The managed side counts from 0; the interpreter would count a negative
    // index from the end and hand back some other item.
    if (index < 0) {
        PyErr_SetString(PyExc_IndexError, "sequence index out of range");
        return -2;
    }
    PyRef fetched(PySequence_GetItem(sequence, index));
    if (!fetched) return PyErr_ExceptionMatches(PyExc_IndexError) ? -2 : -1;
    // On failure the guard drops the fetched reference, so the record is cleared too.
    if (!fn_conv_py_variant_to_clr_variant(fetched.get(), arg)) {
        *arg = VariantArg{};
        return -1;
    }
    *item = fetched.release();
    return 0;
}

int32_t fn_clbk_oseq_contains(PyObject* sequence, PyObject* item) noexcept {
    PyRef handed(item);
    for (Py_ssize_t i = 0;; ++i) {
        Py_ssize_t length = PySequence_Size(sequence);  // the comparisons may change it
        if (length < 0) return -1;
        if (i >= length) return 0;
        PyRef candidate = fetch(sequence, i);
        if (!candidate) return -1;
        // Identity counts as equality here, so a NaN object finds itself.
        int equal = PyObject_RichCompareBool(candidate.get(), item, Py_EQ);
        if (equal != 0) return equal > 0 ? 1 : -1;
    }
}

int32_t fn_clbk_oseq_index_of(PyObject* sequence, PyObject* item) noexcept {
    PyRef handed(item);
    Py_ssize_t length = PySequence_Size(sequence);
    if (length < 0) return -2;
    for (Py_ssize_t i = 0; i < length; ++i) {
        PyRef candidate = fetch(sequence, i);
        if (!candidate) return -2;
        int equal = PyObject_RichCompareBool(candidate.get(), item, Py_EQ);
        if (equal < 0) return -2;
        if (equal == 0) continue;
        // A match at 2147483648 does not fit Int32; cast, it would turn negative and no longer be
        // an index.
        if (i > INT32_MAX) {
            PyErr_Format(PyExc_IndexError, "%s too big to convert to '%s'", "index", "Int32");
            return -2;
        }
        return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace tovrin
