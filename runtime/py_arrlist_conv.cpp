/*
 * Gives Python a list-like type over a managed array list, with its methods, slots, parameter
 * converter and the callback that wraps a managed handle. The list operations are one-line
 * forwards to shared fn_aol_ functions, which get the function table from ops() together with the
 * wrapper. That table starts from the host's array operations and is then overwritten with the
 * array list's own mutators. The static type object ties the functions together through its
 * method, sequence and mapping tables, and one cached host state serves instance creation,
 * argument conversion and the validity query.
 */
#include "runtime/py_arrlist_conv.h"

#include "runtime/py_aol_protocols.h"
#include "runtime/py_arrlist_host.h"
#include "runtime/py_class_kind_conv.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_compat.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

using Host = PyHost_ph_ArrList;

// Built on the first call and then shared. The type takes its tp_iter from the iterable wrapper,
// whose validity check is therefore listed here beside the host's own failure check.
const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state =
        wrpPye_build_host_state(&wrpPye_own_host_failed<Host>, {&wrpPye_is_not_valid_iterable});
    return state;
}

// Static description given to the converter template, which uses type() for the instance test,
// state() before the managed assignability test and host() to run that test. No object of this
// struct is needed.
struct ArrListKind {
    static PyTypeObject* type() { return &wrpPye_tyds_ArrListWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const Host* host() { return Host::get_instance(); }
    static constexpr bool kClassLike = true;
    static constexpr const char* kValueName = "ArrayList";
};

// Both argument objects are ignored, so constructor arguments are not refused here. The parameter
// converter allows for objects made this way by refusing a wrapper whose handle is null.
PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, ArrListKind::state());
}

// Every operation runs on an existing wrapper, so the kind is valid and
// every slot bound. The array list reserves room before sized sources are
// added and removes a contiguous run of a slice as one range.
const PyAolOps& ops() noexcept {
    // Copied from the host at the first list operation and then kept. The host's pointers must be
    // bound by that time, because one bound later would not reach this copy.
    static const PyAolOps table = [] {
        const Host* host = Host::get_instance();
        // This must come first: it fills the whole table, so an override assigned before it would
        // be lost.
        PyAolOps o = fn_aol_array_ops(*host);
        o.remove_at = host->m_remove_at;
        o.mp_remove_items = host->m_mp_remove;
        o.add = host->m_add;
        o.insert = host->m_insert;
        o.remove = host->m_remove;
        o.pop = host->m_pop;
        o.clear = host->m_clear;
        o.sq_inplace_concat = host->m_sq_inplace_concat;
        o.sq_inplace_repeat = host->m_sq_inplace_repeat;
        o.ensure_capacity = host->m_ensure_capacity;
        o.remove_runs_by_lowest = true;
        return o;
    }();
    return table;
}

TOVRIN_INTEROP_CAST_FUNCTIONS(arrlist, ArrListKind)

PyObject* wrpPye_bltp_arrlist_extend(PyObject* self, PyObject* source) noexcept {
    return fn_aol_extend(ops(), self, source);
}
PyObject* wrpPye_bltp_arrlist_append(PyObject* self, PyObject* value) noexcept {
    return fn_aol_append(ops(), self, value);
}
// Registered with METH_VARARGS, so args is the whole argument tuple and the shared function
// unpacks it. The same holds for pop and index.
PyObject* wrpPye_bltp_arrlist_insert(PyObject* self, PyObject* args) noexcept {
    return fn_aol_insert(ops(), self, args);
}
PyObject* wrpPye_bltp_arrlist_remove(PyObject* self, PyObject* value) noexcept {
    return fn_aol_remove(ops(), self, value);
}
PyObject* wrpPye_bltp_arrlist_pop(PyObject* self, PyObject* args) noexcept { return fn_aol_pop(ops(), self, args); }
// Under METH_NOARGS the second parameter carries nothing, so it is left unnamed.
PyObject* wrpPye_bltp_arrlist_clear(PyObject* self, PyObject*) noexcept { return fn_aol_clear(ops(), self); }
PyObject* wrpPye_bltp_arrlist_index(PyObject* self, PyObject* args) noexcept {
    return fn_aol_index(ops(), self, args);
}
PyObject* wrpPye_bltp_arrlist_count(PyObject* self, PyObject* value) noexcept {
    return fn_aol_count(ops(), self, value);
}
PyObject* wrpPye_bltp_arrlist_sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return fn_aol_sort(ops(), self, args, kwargs);
}
PyObject* wrpPye_bltp_arrlist_reverse(PyObject* self, PyObject*) noexcept { return fn_aol_reverse(ops(), self); }
PyObject* wrpPye_bltp_arrlist_copy(PyObject* self, PyObject*) noexcept { return fn_aol_copy(ops(), self); }
// The named method returns a Python object, while the `in` operator goes through the sq_contains
// slot, which returns an int.
PyObject* wrpPye_bltp_arrlist_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_contains(ops(), self, value);
}

// CPython picks the call form from the METH_ flag alone, so flag and signature must agree. sort
// has three parameters and is cast through void (*)() to the two-parameter PyCFunction;
// METH_KEYWORDS makes the interpreter call it with all three. The all-null entry ends the table.
PyMethodDef wrpPye_arrlist_methods[] = {
    {"extend", wrpPye_bltp_arrlist_extend, METH_O, nullptr},
    {"append", wrpPye_bltp_arrlist_append, METH_O, nullptr},
    {"insert", wrpPye_bltp_arrlist_insert, METH_VARARGS, nullptr},
    {"remove", wrpPye_bltp_arrlist_remove, METH_O, nullptr},
    {"pop", wrpPye_bltp_arrlist_pop, METH_VARARGS, nullptr},
    {"clear", wrpPye_bltp_arrlist_clear, METH_NOARGS, nullptr},
    {"index", wrpPye_bltp_arrlist_index, METH_VARARGS, nullptr},
    {"count", wrpPye_bltp_arrlist_count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPye_bltp_arrlist_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPye_bltp_arrlist_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPye_bltp_arrlist_copy, METH_NOARGS, nullptr},
    {"contains", wrpPye_bltp_arrlist_contains, METH_O, nullptr},
    TOVRIN_INTEROP_CAST_METHODS(arrlist),
    {nullptr, nullptr, 0, nullptr},
};

// With no setter, assigning to `length` raises AttributeError.
PyGetSetDef wrpPye_arrlist_getset[] = {
    {py_def_text("length"), wrpPye_bltp_arrlist_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The entries are positional. The two nulls hold the places of the retired slice slots, and
// dropping one would shift the functions after it into wrong slots.
PySequenceMethods wrpPye_arrlist_as_sequence = {
    wrpPye_bltp_arrlist_sq_length,          // sq_length
    wrpPye_bltp_arrlist_sq_concat,          // sq_concat
    wrpPye_bltp_arrlist_sq_repeat,          // sq_repeat
    wrpPye_bltp_arrlist_sq_item,            // sq_item
    nullptr,                                // was_sq_slice
    wrpPye_bltp_arrlist_sq_ssitem,          // sq_ass_item
    nullptr,                                // was_sq_ass_slice
    wrpPye_bltp_arrlist_sq_contains,        // sq_contains
    wrpPye_bltp_arrlist_sq_inplace_concat,  // sq_inplace_concat
    wrpPye_bltp_arrlist_sq_inplace_repeat,  // sq_inplace_repeat
};

// CPython tries the mapping slots first for x[key], so integers and slices written in Python both
// arrive at mp_subscript. The sequence item slots serve C callers such as PySequence_GetItem.
PyMappingMethods wrpPye_arrlist_as_mapping = {
    wrpPye_bltp_arrlist_sq_length,
    wrpPye_bltp_arrlist_mp_subscript,
    wrpPye_bltp_arrlist_mp_ssubscript,
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_wrpgen._interop._ArrListWrapper"), sizeof(PyClrObject));
    // Shared slots are filled in before the list's own, so the assignments below have the last
    // word.
    wrpPye_fill_interop_type_slots(&type);
    type.tp_new = wrpPye_tybm_tp_new;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_as_sequence = &wrpPye_arrlist_as_sequence;
    type.tp_as_mapping = &wrpPye_arrlist_as_mapping;
    type.tp_methods = wrpPye_arrlist_methods;
    type.tp_getset = wrpPye_arrlist_getset;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_ArrListWrapper = make_type();

Py_ssize_t wrpPye_bltp_arrlist_sq_length(PyObject* self) noexcept { return fn_aol_sq_length(ops(), self); }
PyObject* wrpPye_bltp_arrlist_length(PyObject* self, void*) noexcept { return fn_aol_get_length(ops(), self); }
PyObject* wrpPye_bltp_arrlist_sq_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_concat(ops(), self, other);
}
PyObject* wrpPye_bltp_arrlist_sq_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_repeat(ops(), self, count);
}
// PySequence_GetItem adds the length to a negative index before calling this slot: for five
// elements, -1 arrives as 4. Subscription in Python code does not pass through that step.
PyObject* wrpPye_bltp_arrlist_sq_item(PyObject* self, Py_ssize_t index) noexcept {
    return fn_aol_sq_item(ops(), self, index);
}
// By the slot protocol a null value asks for deletion of the item, not for storing None.
int wrpPye_bltp_arrlist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    return fn_aol_sq_ass_item(ops(), self, index, value);
}
int wrpPye_bltp_arrlist_sq_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_sq_contains(ops(), self, value);
}
// The returned object is what `a += b` binds to the name a, so it must be a new reference even
// when it is self.
PyObject* wrpPye_bltp_arrlist_sq_inplace_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_inplace_concat(ops(), self, other);
}
PyObject* wrpPye_bltp_arrlist_sq_inplace_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_inplace_repeat(ops(), self, count);
}
PyObject* wrpPye_bltp_arrlist_mp_subscript(PyObject* self, PyObject* key) noexcept {
    return fn_aol_mp_subscript(ops(), self, key);
}
// As with the item slot, a null value means `del x[key]`.
int wrpPye_bltp_arrlist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept {
    return fn_aol_mp_ass_subscript(ops(), self, key, value);
}

// None gives kind 0 with a null value, and an array list wrapper or another assignable one gives
// kind 0 with its handle. A Python list gives kind 2 and another sized sequence kind 3, both
// carrying the Python object itself without a new reference, so the caller must keep it alive.
int wrpPye_conv_py_to_clr_arrlist(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_class_kind<ArrListKind>(object, arg);
}

PyObject* fn_clbk_olist_write_clr_arrlist(void* handle) noexcept {
    return fn_py_clr_type_generic_new(handle, &wrpPye_tyds_ArrListWrapper);
}

// Asks the same state that the converter tests before its managed call, so the two rest on the
// same checks.
bool wrpPye_is_not_valid_arrlist(std::string& message) noexcept {
    return wrpPye_read_host_state(ArrListKind::state(), message);
}

}  // namespace tovrin
