/*
 * Defines the Python type that wraps a managed array, along with its slots, methods and
 * converters. Each slot or method is a thin forwarder that hands the wrapper to a shared fn_aol
 * function together with one operation table built from the array host. Creation and the
 * availability query consult one cached host state, and ArrayKind carries that state and the type
 * into the shared cast and conversion templates. The type object is assembled from the static
 * tables during static initialisation.
 */
#include "runtime/py_array_conv.h"

#include "runtime/py_array_host.h"
#include "runtime/py_aol_protocols.h"
#include "runtime/py_class_kind_conv.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_compat.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

using Host = PyHost_ph_Array;

// Own host, then the enumerable host that iteration uses; computed once.
const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    // The array host's own failure test is passed separately from the list of further hosts. A
    // function-local static runs this once even with several threads, so a later change in either
    // host is not noticed.
    static const PyHostState state =
        wrpPye_build_host_state(&wrpPye_own_host_failed<Host>, {&wrpPye_is_not_valid_iterable});
    return state;
}

// Compile-time description of the array kind. The cast macro and the class-kind converter take it
// as a parameter, so they need no array-specific code.
struct ArrayKind {
    static PyTypeObject* type() { return &wrpPye_tyds_ArrayWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const Host* host() { return Host::get_instance(); }
    static constexpr bool kClassLike = true;
    static constexpr const char* kValueName = "Array";
};

// The constructor arguments are ignored here; only the requested type, which may be a subtype, and
// the kind's state are passed on.
PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, ArrayKind::state());
}

// Every operation runs on an existing wrapper, so the kind is valid and
// every slot bound. An array keeps its length: the table has no growing or
// shrinking members.
const PyAolOps& ops() noexcept {
    // Built on the first operation, and the host singleton is created then if nothing has asked
    // for it earlier.
    static const PyAolOps table = fn_aol_array_ops(*Host::get_instance());
    return table;
}

// The token "array" must match the one given to TOVRIN_INTEROP_CAST_METHODS in the method table,
// which refers to the functions generated here.
TOVRIN_INTEROP_CAST_FUNCTIONS(array, ArrayKind)

PyObject* wrpPye_bltp_array_index(PyObject* self, PyObject* args) noexcept { return fn_aol_index(ops(), self, args); }
PyObject* wrpPye_bltp_array_count(PyObject* self, PyObject* value) noexcept {
    return fn_aol_count(ops(), self, value);
}
// Takes keywords, so it has three parameters and needs METH_KEYWORDS in the table; the flags tell
// Python which signature to call.
PyObject* wrpPye_bltp_array_sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return fn_aol_sort(ops(), self, args, kwargs);
}
PyObject* wrpPye_bltp_array_reverse(PyObject* self, PyObject*) noexcept { return fn_aol_reverse(ops(), self); }
PyObject* wrpPye_bltp_array_copy(PyObject* self, PyObject*) noexcept { return fn_aol_copy(ops(), self); }
// Returns a Python object for the explicit method call, while the "in" operator goes through
// sq_contains, which answers with an int.
PyObject* wrpPye_bltp_array_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_contains(ops(), self, value);
}

// The cast through void (*)() only quiets the function-type warning; the flags beside each entry
// must match the real signature. The all-null entry ends the table.
PyMethodDef wrpPye_array_methods[] = {
    {"index", wrpPye_bltp_array_index, METH_VARARGS, nullptr},
    {"count", wrpPye_bltp_array_count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_array_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPye_bltp_array_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPye_bltp_array_copy, METH_NOARGS, nullptr},
    {"contains", wrpPye_bltp_array_contains, METH_O, nullptr},
    TOVRIN_INTEROP_CAST_METHODS(array),
    {nullptr, nullptr, 0, nullptr},
};

// With no setter, assigning to length raises AttributeError.
PyGetSetDef wrpPye_array_getset[] = {
    {py_def_text("length"), wrpPye_bltp_array_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Entries are positional, so the null placeholders must stay. Python adds the length to a negative
// index before calling the item slots: index -1 on five items arrives as 4.
PySequenceMethods wrpPye_array_as_sequence = {
    wrpPye_bltp_array_sq_length,    // sq_length
    wrpPye_bltp_array_sq_concat,    // sq_concat
    wrpPye_bltp_array_sq_repeat,    // sq_repeat
    wrpPye_bltp_array_sq_item,      // sq_item
    nullptr,                        // was_sq_slice
    wrpPye_bltp_array_sq_ssitem,    // sq_ass_item
    nullptr,                        // was_sq_ass_slice
    wrpPye_bltp_array_sq_contains,  // sq_contains
    nullptr,                        // no in-place forms: += and *= make new lists
    nullptr,
};

// Python tries these before the sequence slots for x[k], so integer keys and slices written in
// Python code arrive here; the item slots above serve PySequence_GetItem and its relatives.
PyMappingMethods wrpPye_array_as_mapping = {
    wrpPye_bltp_array_sq_length,
    wrpPye_bltp_array_mp_subscript,
    wrpPye_bltp_array_mp_ssubscript,
};

// The common slots are filled first and the array's own assigned afterwards, so these win wherever
// both set the same slot. The tables are stored by address and must outlive the type.
PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_wrpgen._interop._ArrayWrapper"), sizeof(PyClrObject));
    wrpPye_fill_interop_type_slots(&type);
    type.tp_new = wrpPye_tybm_tp_new;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_as_sequence = &wrpPye_array_as_sequence;
    type.tp_as_mapping = &wrpPye_array_as_mapping;
    type.tp_methods = wrpPye_array_methods;
    type.tp_getset = wrpPye_array_getset;
    return type;
}

}  // namespace

// Other static initialisers may take this address but must not rely on the contents, since their
// order across source files is not fixed.
PyTypeObject wrpPye_tyds_ArrayWrapper = make_type();

Py_ssize_t wrpPye_bltp_array_sq_length(PyObject* self) noexcept { return fn_aol_sq_length(ops(), self); }
PyObject* wrpPye_bltp_array_length(PyObject* self, void*) noexcept { return fn_aol_get_length(ops(), self); }
PyObject* wrpPye_bltp_array_sq_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_concat(ops(), self, other);
}
PyObject* wrpPye_bltp_array_sq_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_repeat(ops(), self, count);
}
PyObject* wrpPye_bltp_array_sq_item(PyObject* self, Py_ssize_t index) noexcept {
    return fn_aol_sq_item(ops(), self, index);
}
// As a Python slot it reports 0 for success and -1 with an error set; a null value is Python's
// request to delete the item.
int wrpPye_bltp_array_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    return fn_aol_sq_ass_item(ops(), self, index, value);
}
int wrpPye_bltp_array_sq_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_sq_contains(ops(), self, value);
}
PyObject* wrpPye_bltp_array_mp_subscript(PyObject* self, PyObject* key) noexcept {
    return fn_aol_mp_subscript(ops(), self, key);
}
// Here too a null value stands for del x[k], with k an index or a slice.
int wrpPye_bltp_array_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept {
    return fn_aol_mp_ass_subscript(ops(), self, key, value);
}

int wrpPye_conv_py_to_clr_array(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_class_kind<ArrayKind>(object, arg);
}

PyObject* fn_clbk_olist_write_clr_array(void* handle) noexcept {
    return fn_py_clr_type_generic_new(handle, &wrpPye_tyds_ArrayWrapper);
}

// Reads the same cached state that tp_new uses, so both judge the kind alike.
bool wrpPye_is_not_valid_array(std::string& message) noexcept {
    return wrpPye_read_host_state(ArrayKind::state(), message);
}

}  // namespace tovrin
