/*
 * Lets a managed disposable object be used in a Python `with` statement. __enter__ hands back the
 * wrapper itself and __exit__ disposes of the managed object through ObjectHost, while the kind's
 * own host serves the casts and the assignability test of the argument converter. Creation, casts
 * and conversion share one aggregate state, which here depends on a single host.
 */
#include "runtime/py_idisposable_conv.h"

#include "host/object_host.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_idisposable_host.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {
namespace {

const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state =
        wrpPye_build_host_state(&wrpPye_own_host_failed<PyHost_ph_Disposable>, {});
    return state;
}

struct DisposableKind {
    static PyTypeObject* type() { return &wrpPye_tyds_IDisposableWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const PyHost_ph_Disposable* host() { return PyHost_ph_Disposable::get_instance(); }
    static constexpr bool kClassLike = false;
};

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, wrpPye_tybm_get_aggregate_host_state());
}

int32_t is_assignable(const VariantArg* arg) { return PyHost_ph_Disposable::get_instance()->btp_IsAssignable(arg); }

TOVRIN_INTEROP_CAST_FUNCTIONS(idisposable, DisposableKind)

PyMethodDef idisposable_methods[] = {
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},
    TOVRIN_INTEROP_CAST_METHODS(idisposable),
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_wrpgen._interop._IDisposableWrapper"), sizeof(PyClrObject));
    wrpPye_fill_interop_type_slots(&type);
    type.tp_methods = idisposable_methods;
    type.tp_new = wrpPye_tybm_tp_new;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_IDisposableWrapper = make_type();

// The result is a new reference to the same wrapper, so in `with a as b` both names mean one
// object.
PyObject* wrpPye_bltp_idisposable_enter(PyObject* self, PyObject*) noexcept {
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_idisposable_exit(PyObject* self, PyObject*) noexcept {
    // The handle stays with the object: disposing is not releasing.
    ObjectHost::get_instance()->dispose(reinterpret_cast<PyClrObject*>(self)->handle);
    // The outcome of disposing is read from the error indicator alone. None counts as false to the
    // `with` statement, so an exception from the block goes on.
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

bool wrpPye_is_not_valid_idisposable(std::string& message) {
    return wrpPye_own_host_failed<PyHost_ph_Disposable>(message);
}

// The null argument stands where the collection kind passes a test for plain Python objects; this
// kind supplies none.
int wrpPye_conv_py_to_clr_idisposable(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_interop_kind(object, arg, &wrpPye_tyds_IDisposableWrapper,
                                              wrpPye_tybm_get_aggregate_host_state(), &is_assignable, nullptr,
                                              "can't build IDisposable value from '%s'");
}

}  // namespace tovrin
