/*
 * Gives a managed counted collection the behaviour of a sized, iterable Python object without
 * positions. Size, membership and counting go to the managed side with the wrapper's handle, while
 * +, * and copy() read the length first and then enumerate the items into a Python list, checking
 * that both agree. The slot tables and functions outside the unnamed namespace also serve other
 * wrapper types, so a change here reaches them too. The converter near the end takes Python
 * arguments for managed collection parameters.
 */
#include "runtime/py_icol_conv.h"

#include "runtime/py_aol_protocols.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_compat.h"
#include "runtime/py_icol_host.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {
namespace {

// Built on the first call and kept for the process. The iterable check is listed because
// iterating, and with it +, * and copy(), runs through wrpPye_bltp_iterable_iter and not through
// this kind's own host.
const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state =
        wrpPye_build_host_state(&wrpPye_is_not_valid_icollection, {&wrpPye_is_not_valid_iterable});
    return state;
}

struct IColKind {
    static PyTypeObject* type() { return &wrpPye_tyds_IColWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const PyHost_ph_ICol* host() { return PyHost_ph_ICol::get_instance(); }
    static constexpr bool kClassLike = false;
};

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, wrpPye_tybm_get_aggregate_host_state());
}

TOVRIN_INTEROP_CAST_FUNCTIONS(icol, IColKind)

void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

const PyHost_ph_ICol* host() { return PyHost_ph_ICol::get_instance(); }

int raise_count_mismatch() {
    // The enumeration and the length read before it disagree: the collection
    // changed under the operation.
    PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
    return -1;
}

// A collection has no positions: its items come from enumerating it, and the
// enumeration must yield exactly the length read before.
int fill_by_enumeration(const void*, PyObject* self, PyObject* list, Py_ssize_t n, Py_ssize_t copies) {
    // The iterator may come back null without an error; that case gets its own ValueError below,
    // so that -1 is not returned without an error pending.
    PyRef iterator(wrpPye_bltp_iterable_iter(self));
    if (!iterator && PyErr_Occurred()) return -1;
    if (!iterator || !PyIter_Check(iterator.get())) {
        PyErr_SetString(PyExc_ValueError, "the collection was modified during the operation");
        return -1;
    }
    // The loop has no bound of its own, since it must ask once more after the last expected item.
    // With n = 3, an enumeration of two items ends at i = 2 and is a mismatch, and a fourth item
    // arrives at i = 3 and is one too.
    for (Py_ssize_t i = 0;; ++i) {
        PyObject* item = PyIter_Next(iterator.get());
        if (item == nullptr) {
            // PyIter_Next returns null both at the end and on an exception; only the error
            // indicator tells them apart.
            if (PyErr_Occurred()) return -1;
            return i == n ? 0 : raise_count_mismatch();
        }
        // This test comes before the item is placed, so an index at or past n never reaches the
        // list, and the surplus item's reference is dropped here.
        if (i >= n) {
            Py_DECREF(item);
            return raise_count_mismatch();
        }
        fn_aol_place_item(list, i, n, copies, item);
    }
}

int32_t is_assignable(const VariantArg* arg) { return host()->btp_IsAssignable(arg); }

int has_length_and_iter(PyObject* object) { return PyShlObject_HasLength(object) && PyShlObject_HasIter(object); }

PyMethodDef icol_methods[] = {
    TOVRIN_ICOL_SEQUENCE_METHODS,
    TOVRIN_INTEROP_CAST_METHODS(icol),
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_wrpgen._interop._IColWrapper"), sizeof(PyClrObject));
    // The common slots go in first; the assignments below then win wherever both set the same
    // slot.
    wrpPye_fill_interop_type_slots(&type);
    type.tp_as_sequence = &wrpPye_icol_as_sequence;
    type.tp_as_mapping = &wrpPye_icol_as_mapping;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_methods = icol_methods;
    type.tp_getset = wrpPye_icol_getset;
    type.tp_new = wrpPye_tybm_tp_new;
    return type;
}

}  // namespace

PySequenceMethods wrpPye_icol_as_sequence = {
    wrpPye_bltp_icol_sq_length,    // sq_length
    wrpPye_bltp_icol_sq_concat,    // sq_concat
    wrpPye_bltp_icol_sq_repeat,    // sq_repeat
    nullptr,                       // sq_item
    nullptr,                       // was_sq_slice
    nullptr,                       // sq_ass_item
    nullptr,                       // was_sq_ass_slice
    wrpPye_bltp_icol_sq_contains,  // sq_contains
    nullptr,                       // sq_inplace_concat
    nullptr,                       // sq_inplace_repeat
};

// A length only: without item access the interpreter reports the object as
// not subscriptable.
PyMappingMethods wrpPye_icol_as_mapping = {wrpPye_bltp_icol_sq_length, nullptr, nullptr};

PyGetSetDef wrpPye_icol_getset[] = {
    {py_def_text("length"), wrpPye_bltp_icol_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject wrpPye_tyds_IColWrapper = make_type();

Py_ssize_t wrpPye_bltp_icol_sq_length(PyObject* self) noexcept {
    Py_ssize_t n = 0;
    if (fn_aol_length(host()->m_SqLength, self, &n) < 0) return -1;
    return n;
}

PyObject* wrpPye_bltp_icol_length(PyObject* self, void*) noexcept {
    Py_ssize_t n = wrpPye_bltp_icol_sq_length(self);
    if (n < 0) return nullptr;
    return PyLong_FromSsize_t(n);
}

PyObject* wrpPye_bltp_icol_sq_concat(PyObject* self, PyObject* other) noexcept {
    Py_ssize_t n = wrpPye_bltp_icol_sq_length(self);
    if (n < 0) return nullptr;
    return fn_aol_concat_with(self, n, other, &fill_by_enumeration, nullptr);
}

PyObject* wrpPye_bltp_icol_sq_repeat(PyObject* self, Py_ssize_t count) noexcept {
    Py_ssize_t n = wrpPye_bltp_icol_sq_length(self);
    if (n < 0) return nullptr;
    return fn_aol_repeat_with(self, n, count, &fill_by_enumeration, nullptr);
}

int wrpPye_bltp_icol_sq_contains(PyObject* self, PyObject* value) noexcept {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return -1;
    // The answer is not read as a failure code, so the error indicator decides; any non-zero
    // answer becomes 1, since this slot must return 1, 0 or -1.
    int32_t found = host()->sq_contains(handle_of(self), &arg);
    if (PyErr_Occurred()) return -1;
    return found != 0 ? 1 : 0;
}

PyObject* wrpPye_bltp_icol_count(PyObject* self, PyObject* value) noexcept {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return nullptr;
    int32_t count = host()->count_of(handle_of(self), &arg);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(count);
}

// One repetition of the collection is a copy, so the result is a new Python list and not another
// managed collection.
PyObject* wrpPye_bltp_icol_copy(PyObject* self, PyObject*) noexcept { return wrpPye_bltp_icol_sq_repeat(self, 1); }

PyObject* wrpPye_bltp_icol_contains(PyObject* self, PyObject* value) noexcept {
    int found = wrpPye_bltp_icol_sq_contains(self, value);
    if (found < 0) return nullptr;
    return PyBool_FromLong(found);
}

int wrpPye_conv_py_to_clr_icollection(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_interop_kind(object, arg, &wrpPye_tyds_IColWrapper,
                                              wrpPye_tybm_get_aggregate_host_state(), &is_assignable,
                                              &has_length_and_iter, "can't build List value from '%s'");
}

bool wrpPye_is_not_valid_icollection(std::string& message) noexcept { return wrpPye_own_host_failed<PyHost_ph_ICol>(message); }

}  // namespace tovrin
