/*
 * Assembles the static type `_RoColBaseWrapper` and its parameter converter by plugging one traits
 * struct into shared templates and macros. The struct supplies the type, the own host and the
 * aggregate host state; object creation, the converter and the validity query all go through it.
 * Sequence behaviour comes from the tables of the collection wrapper and iteration from the shared
 * iterable slot, so only creation and the casts are particular to this type.
 */
#include "runtime/py_rocolbase_conv.h"

#include "runtime/py_class_kind_conv.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_icol_conv.h"
#include "runtime/py_icol_host.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_rocolbase_host.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

using Host = PyHost_ph_RoColBase;

// Own host, then the collection and enumerable hosts whose delegates its
// borrowed operations call: a wrapper exists only when all are bound.
const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    // Built on the first call and then kept, so a binding failure found at that point lasts for
    // the whole process.
    static const PyHostState state = wrpPye_build_host_state(
        &wrpPye_own_host_failed<Host>, {&wrpPye_is_not_valid_icollection, &wrpPye_is_not_valid_iterable});
    return state;
}

struct RoColBaseKind {
    static PyTypeObject* type() { return &wrpPye_tyds_RoColBaseWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const Host* host() { return Host::get_instance(); }
    static constexpr bool kClassLike = true;
    static constexpr const char* kValueName = "ReadOnlyCollectionBase";
};

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, RoColBaseKind::state());
}

TOVRIN_INTEROP_CAST_FUNCTIONS(rocolbase, RoColBaseKind)

PyMethodDef wrpPye_rocolbase_methods[] = {
    TOVRIN_ICOL_SEQUENCE_METHODS,
    TOVRIN_INTEROP_CAST_METHODS(rocolbase),
    {nullptr, nullptr, 0, nullptr},
};

// No item access and no mapping slots: subscription is refused by the
// interpreter, as for the collection wrapper.
PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_wrpgen._interop._RoColBaseWrapper"), sizeof(PyClrObject));
    wrpPye_fill_interop_type_slots(&type);
    type.tp_new = wrpPye_tybm_tp_new;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    // This slot and the getset table below point at shared tables rather than copies: a change to
    // those tables changes this type as well.
    type.tp_as_sequence = &wrpPye_icol_as_sequence;
    type.tp_methods = wrpPye_rocolbase_methods;
    type.tp_getset = wrpPye_icol_getset;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_RoColBaseWrapper = make_type();

int wrpPye_conv_py_to_clr_rocolbase(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_class_kind<RoColBaseKind>(object, arg);
}

bool wrpPye_is_not_valid_rocolbase(std::string& message) noexcept {
    return wrpPye_read_host_state(RoColBaseKind::state(), message);
}

}  // namespace tovrin
