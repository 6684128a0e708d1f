/*
 * Presents a managed enumerator as a Python iterator: the iter slot returns the object itself, and
 * each iternext call fetches one item through the host's MoveNext delegate. The creation slot and
 * the argument converter share one host state, built from the check of the enumerator's delegate
 * host. The type record is filled during static initialization and still has to be readied before
 * use.
 */
#include "runtime/py_iter_conv.h"

#include "runtime/py_common_wrappers.h"
#include "runtime/py_iter_host.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {
namespace {

// The state is built on the first call and then kept, so a failed host check is not repeated.
const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state = wrpPye_build_host_state(&wrpPye_own_host_failed<PyHost_ph_Iter>, {});
    return state;
}

struct IterKind {
    static PyTypeObject* type() { return &wrpPye_tyds_IterWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const PyHost_ph_Iter* host() { return PyHost_ph_Iter::get_instance(); }
    static constexpr bool kClassLike = false;
};

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, wrpPye_tybm_get_aggregate_host_state());
}

int32_t is_assignable(const VariantArg* arg) { return PyHost_ph_Iter::get_instance()->btp_IsAssignable(arg); }

// True only for types with an iternext slot: a list can be iterated but is no iterator, so it
// fails this test.
int is_iterator(PyObject* object) { return PyIter_Check(object); }

TOVRIN_INTEROP_CAST_FUNCTIONS(iter, IterKind)

PyMethodDef iter_methods[] = {
    TOVRIN_INTEROP_CAST_METHODS(iter),
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_wrpgen._interop._IterWrapper"), sizeof(PyClrObject));
    wrpPye_fill_interop_type_slots(&type);
    type.tp_iter = wrpPye_bltp_iter_iter;
    type.tp_iternext = wrpPye_bltp_iter_iternext;
    type.tp_methods = iter_methods;
    type.tp_new = wrpPye_tybm_tp_new;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_IterWrapper = make_type();

PyObject* wrpPye_bltp_iter_iter(PyObject* self) noexcept {
    Py_INCREF(self);
    return self;
}

// No validity check: an _IterWrapper exists only when its creation slot passed.
PyObject* wrpPye_bltp_iter_iternext(PyObject* self) noexcept {
    PyObject* item = nullptr;
    int32_t status = PyHost_ph_Iter::get_instance()->MoveNext(reinterpret_cast<PyClrObject*>(self)->handle, &item);
    if (status == 0) {
        // Null without an error would read as the end of the loop and cut the data short silently,
        // hence the explicit error.
        if (item == nullptr && !PyErr_Occurred()) {
            PyErr_SetString(PyExc_SystemError, "MoveNext reported an item without one");
        }
        return item;
    }
    // With any status but 0 the item is not handed on, so a reference left in it is dropped here.
    Py_XDECREF(item);
    // The end: returning null without an error is the interpreter's
    // StopIteration, without the cost of raising one on every loop's end.
    if (status == 1) return nullptr;
    // A failure must not pass for the end of the data.
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "MoveNext reported a failure without an error");
    return nullptr;
}

bool wrpPye_is_not_valid_iter(std::string& message) { return wrpPye_own_host_failed<PyHost_ph_Iter>(message); }

int wrpPye_conv_py_to_clr_iter(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_interop_kind(object, arg, &wrpPye_tyds_IterWrapper,
                                              wrpPye_tybm_get_aggregate_host_state(), &is_assignable, &is_iterator,
                                              "can't build IEnumerator value from '%s'");
}

}  // namespace tovrin
