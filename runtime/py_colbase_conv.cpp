/*
 * Builds the Python type for wrapped collection-base objects and the converter for arguments of
 * that kind. ColBaseKind hands the type, the delegate host and one cached validity state to the
 * shared cast and conversion templates, and object creation checks the same state first. Sequence,
 * mapping and iteration slots are borrowed from the list and enumerable wrappers, so make_type
 * mostly joins existing tables.
 */
#include "runtime/py_colbase_conv.h"

#include "runtime/py_class_kind_conv.h"
#include "runtime/py_colbase_host.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_icol_conv.h"
#include "runtime/py_icol_host.h"
#include "runtime/py_ilist_conv.h"
#include "runtime/py_ilist_host.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

using Host = PyHost_ph_ColBase;

// Own host, then the list, collection and enumerable hosts whose delegates
// its borrowed operations call: a wrapper exists only when all are bound.
const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    // Built on the first call, not at load, and then kept, so a host that failed once stays failed
    // for the process. If the collection test fails, the state is marked inherited and the
    // enumerable test is not run.
    static const PyHostState state =
        wrpPye_build_host_state(&wrpPye_own_host_failed<Host>, {&wrpPye_is_not_valid_ilist,
                                                                &wrpPye_is_not_valid_icollection,
                                                                &wrpPye_is_not_valid_iterable});
    return state;
}

struct ColBaseKind {
    static PyTypeObject* type() { return &wrpPye_tyds_ColBaseWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const Host* host() { return Host::get_instance(); }
    // Makes the shared code pass the bare handle, arg.value, to btp_IsAssignable, as the host's
    // void* signature needs, and lets _reinterpret_obj reach the host.
    static constexpr bool kClassLike = true;
    static constexpr const char* kValueName = "CollectionBase";
};

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, ColBaseKind::state());
}

// Must precede the method table, which names the functions defined here.
TOVRIN_INTEROP_CAST_FUNCTIONS(colbase, ColBaseKind)

PyMethodDef wrpPye_colbase_methods[] = {
    TOVRIN_ILIST_SEQUENCE_METHODS,
    TOVRIN_INTEROP_CAST_METHODS(colbase),
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_wrpgen._interop._ColBaseWrapper"), sizeof(PyClrObject));
    wrpPye_fill_interop_type_slots(&type);
    type.tp_new = wrpPye_tybm_tp_new;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_as_sequence = &wrpPye_ilist_as_sequence;
    type.tp_as_mapping = &wrpPye_ilist_as_mapping;
    type.tp_methods = wrpPye_colbase_methods;
    type.tp_getset = wrpPye_icol_getset;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_ColBaseWrapper = make_type();

int wrpPye_conv_py_to_clr_colbase(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_class_kind<ColBaseKind>(object, arg);
}

bool wrpPye_is_not_valid_colbase(std::string& message) noexcept {
    return wrpPye_read_host_state(ColBaseKind::state(), message);
}

}  // namespace tovrin
