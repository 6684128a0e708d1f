/*
 * Presents a managed enumerable as a Python iterable: the iter slot asks the managed side for an
 * enumerator and wraps the returned handle as a Python object, which then does the stepping. The
 * creation slot and the argument converter share one host state, built once from the check of the
 * enumerable's delegate host.
 */
#include "runtime/py_iterable_conv.h"

#include "runtime/py_common_wrappers.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_iter_conv.h"
#include "runtime/py_iterable_host.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {
namespace {

const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state = wrpPye_build_host_state(&wrpPye_own_host_failed<PyHost_ph_Iterable>, {});
    return state;
}

struct IterableKind {
    static PyTypeObject* type() { return &wrpPye_tyds_IterableWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const PyHost_ph_Iterable* host() { return PyHost_ph_Iterable::get_instance(); }
    static constexpr bool kClassLike = false;
};

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, wrpPye_tybm_get_aggregate_host_state());
}

int32_t is_assignable(const VariantArg* arg) { return PyHost_ph_Iterable::get_instance()->btp_IsAssignable(arg); }

TOVRIN_INTEROP_CAST_FUNCTIONS(iterable, IterableKind)

PyMethodDef iterable_methods[] = {
    TOVRIN_INTEROP_CAST_METHODS(iterable),
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_wrpgen._interop._IterableWrapper"), sizeof(PyClrObject));
    wrpPye_fill_interop_type_slots(&type);
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_methods = iterable_methods;
    type.tp_new = wrpPye_tybm_tp_new;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_IterableWrapper = make_type();

// Each call requests an enumerator of its own and keeps nothing in `self`.
PyObject* wrpPye_bltp_iterable_iter(PyObject* self) noexcept {
    PyObjectOutArg out;
    int32_t status =
        PyHost_ph_Iterable::get_instance()->GetEnumerator(reinterpret_cast<PyClrObject*>(self)->handle, &out);
    // Only a negative status is a failure here, unlike MoveNext, where any status other than 0 and
    // 1 is one.
    if (status < 0) {
        // The handle belongs to this function once the call returns, so the failure path has to
        // release it; on success it passes on to the conversion below.
        fn_release_clr_handle(out.handle);
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "GetEnumerator reported a failure without an error");
        return nullptr;
    }
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(&out, &wrpPye_tyds_IterWrapper);
}

bool wrpPye_is_not_valid_iterable(std::string& message) {
    return wrpPye_own_host_failed<PyHost_ph_Iterable>(message);
}

int wrpPye_conv_py_to_clr_iterable(PyObject* object, VariantArg* arg) noexcept {
    // Two tests are handed over: is_assignable asks the managed side about a converted argument,
    // PyShlObject_HasIter looks at the Python object.
    return wrpPye_conv_py_to_clr_interop_kind(object, arg, &wrpPye_tyds_IterableWrapper,
                                              wrpPye_tybm_get_aggregate_host_state(), &is_assignable,
                                              &PyShlObject_HasIter, "can't build IEnumerable value from '%s'");
}

}  // namespace tovrin
