/*
 * Makes a managed list behave like a Python list. The slot and method functions defined here are
 * mostly thin: they pass the wrapper and one shared table of managed function pointers to the
 * fn_aol_ protocol functions, which hold the list logic. Length, the `length` property and
 * iteration are taken from the collection and iterable kinds, so those hosts must be bound as
 * well. The argument converter near the end decides in which form a Python object reaches a
 * managed list parameter.
 */
#include "runtime/py_ilist_conv.h"

#include "runtime/py_aol_protocols.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_icol_conv.h"
#include "runtime/py_icol_host.h"
#include "runtime/py_ilist_host.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {
namespace {

// Three hosts back this type: its own, the collection's for the length and the iterable's for
// tp_iter. A failure of one of them concerns the whole kind, hence the combined state.
const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state = wrpPye_build_host_state(
        &wrpPye_is_not_valid_ilist, {&wrpPye_is_not_valid_icollection, &wrpPye_is_not_valid_iterable});
    return state;
}

struct IListKind {
    static PyTypeObject* type() { return &wrpPye_tyds_IListWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const PyHost_ph_IList* host() { return PyHost_ph_IList::get_instance(); }
    static constexpr bool kClassLike = false;
};

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, wrpPye_tybm_get_aggregate_host_state());
}

TOVRIN_INTEROP_CAST_FUNCTIONS(ilist, IListKind)

PyMethodDef ilist_methods[] = {
    TOVRIN_ILIST_SEQUENCE_METHODS,
    TOVRIN_INTEROP_CAST_METHODS(ilist),
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_wrpgen._interop._IListWrapper"), sizeof(PyClrObject));
    wrpPye_fill_interop_type_slots(&type);
    type.tp_as_sequence = &wrpPye_ilist_as_sequence;
    type.tp_as_mapping = &wrpPye_ilist_as_mapping;
    type.tp_iter = wrpPye_bltp_iterable_iter;
    type.tp_methods = ilist_methods;
    type.tp_getset = wrpPye_icol_getset;
    type.tp_new = wrpPye_tybm_tp_new;
    return type;
}

// The length slot is tested on its own because PySequence_Check looks only for item access: a
// Python class with __getitem__ but no __len__ passes it and is refused here. A tuple or a str is
// accepted, a dict or a set is not.
bool is_sized_sequence(PyObject* object) {
    PySequenceMethods* sequence = Py_TYPE(object)->tp_as_sequence;
    return PySequence_Check(object) && sequence != nullptr && sequence->sq_length != nullptr;
}

}  // namespace

// PySequence_GetItem and PySequence_SetItem add the length to a negative index before calling the
// item slots, since sq_length is set. With five items, index -1 arrives as 4, while -7 arrives as
// -2 and is still negative.
PySequenceMethods wrpPye_ilist_as_sequence = {
    wrpPye_bltp_icol_sq_length,            // sq_length
    wrpPye_bltp_ilist_sq_concat,           // sq_concat
    wrpPye_bltp_ilist_sq_repeat,           // sq_repeat
    wrpPye_bltp_ilist_sq_item,             // sq_item
    nullptr,                               // was_sq_slice
    wrpPye_bltp_ilist_sq_ssitem,           // sq_ass_item
    nullptr,                               // was_sq_ass_slice
    wrpPye_bltp_ilist_sq_contains,         // sq_contains
    wrpPye_bltp_ilist_sq_inplace_concat,   // sq_inplace_concat
    wrpPye_bltp_ilist_sq_inplace_repeat,   // sq_inplace_repeat
};

// The interpreter tries these before the sequence slots for obj[key], so integers and slices
// written in Python arrive at the mapping functions with the key unconverted.
PyMappingMethods wrpPye_ilist_as_mapping = {
    wrpPye_bltp_icol_sq_length,
    wrpPye_bltp_ilist_mp_subscript,
    wrpPye_bltp_ilist_mp_ssubscript,
};

PyTypeObject wrpPye_tyds_IListWrapper = make_type();

const PyAolOps& wrpPye_ilist_ops() noexcept {
    // The table is filled once, on first use, by copying the pointers out of the two hosts.
    // Pointers that binding left null are copied as null, so the table says nothing about
    // validity; the aggregate state does.
    static const PyAolOps ops = [] {
        const PyHost_ph_IList* list = PyHost_ph_IList::get_instance();
        PyAolOps o{};
        // The length of every list-like wrapper over these hosts is the
        // collection's.
        o.sq_length = PyHost_ph_ICol::get_instance()->m_SqLength;
        o.sq_getitem = list->m_SqGetItem;
        o.sq_getitem_nocheck = list->m_SqGetItemNoCheck;
        o.sq_setitem = list->m_SqSetItem;
        o.sq_setitem_nocheck = list->m_SqSetItemNoCheck;
        o.sq_contains = list->m_SqContains;
        o.count_of = list->m_CountOf;
        o.index_by = list->m_IndexBy;
        o.reverse = list->m_Reverse;
        o.sort = list->m_Sort;
        o.mp_set_items = list->m_MpSetItems;
        o.remove_at = list->m_RemoveAt;
        o.mp_remove_items = list->m_MpRemoveItems;
        o.add = list->m_Add;
        o.insert = list->m_Insert;
        o.remove = list->m_Remove;
        o.pop = list->m_Pop;
        o.clear = list->m_Clear;
        o.sq_inplace_concat = list->m_SqInplaceConcat;
        o.sq_inplace_repeat = list->m_SqInplaceRepeat;
        return o;
    }();
    return ops;
}

PyObject* wrpPye_bltp_ilist_sq_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_concat(wrpPye_ilist_ops(), self, other);
}

PyObject* wrpPye_bltp_ilist_sq_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_repeat(wrpPye_ilist_ops(), self, count);
}

PyObject* wrpPye_bltp_ilist_sq_item(PyObject* self, Py_ssize_t index) noexcept {
    return fn_aol_sq_item(wrpPye_ilist_ops(), self, index);
}

// For a deletion the interpreter passes a null value, here and in the mapping counterpart; it is
// handed on unchanged.
int wrpPye_bltp_ilist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    return fn_aol_sq_ass_item(wrpPye_ilist_ops(), self, index, value);
}

int wrpPye_bltp_ilist_sq_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_sq_contains(wrpPye_ilist_ops(), self, value);
}

PyObject* wrpPye_bltp_ilist_sq_inplace_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_inplace_concat(wrpPye_ilist_ops(), self, other);
}

PyObject* wrpPye_bltp_ilist_sq_inplace_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_inplace_repeat(wrpPye_ilist_ops(), self, count);
}

PyObject* wrpPye_bltp_ilist_mp_subscript(PyObject* self, PyObject* key) noexcept {
    return fn_aol_mp_subscript(wrpPye_ilist_ops(), self, key);
}

int wrpPye_bltp_ilist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept {
    return fn_aol_mp_ass_subscript(wrpPye_ilist_ops(), self, key, value);
}

PyObject* wrpPye_bltp_ilist_append(PyObject* self, PyObject* value) noexcept {
    return fn_aol_append(wrpPye_ilist_ops(), self, value);
}

PyObject* wrpPye_bltp_ilist_insert(PyObject* self, PyObject* args) noexcept {
    return fn_aol_insert(wrpPye_ilist_ops(), self, args);
}

PyObject* wrpPye_bltp_ilist_extend(PyObject* self, PyObject* iterable) noexcept {
    return fn_aol_extend(wrpPye_ilist_ops(), self, iterable);
}

PyObject* wrpPye_bltp_ilist_remove(PyObject* self, PyObject* value) noexcept {
    return fn_aol_remove(wrpPye_ilist_ops(), self, value);
}

PyObject* wrpPye_bltp_ilist_pop(PyObject* self, PyObject* args) noexcept {
    return fn_aol_pop(wrpPye_ilist_ops(), self, args);
}

PyObject* wrpPye_bltp_ilist_clear(PyObject* self, PyObject*) noexcept { return fn_aol_clear(wrpPye_ilist_ops(), self); }

PyObject* wrpPye_bltp_ilist_index(PyObject* self, PyObject* args) noexcept {
    return fn_aol_index(wrpPye_ilist_ops(), self, args);
}

PyObject* wrpPye_bltp_ilist_count(PyObject* self, PyObject* value) noexcept {
    return fn_aol_count(wrpPye_ilist_ops(), self, value);
}

PyObject* wrpPye_bltp_ilist_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_contains(wrpPye_ilist_ops(), self, value);
}

PyObject* wrpPye_bltp_ilist_sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return fn_aol_sort(wrpPye_ilist_ops(), self, args, kwargs);
}

PyObject* wrpPye_bltp_ilist_reverse(PyObject* self, PyObject*) noexcept {
    return fn_aol_reverse(wrpPye_ilist_ops(), self);
}

PyObject* wrpPye_bltp_ilist_copy(PyObject* self, PyObject*) noexcept { return fn_aol_copy(wrpPye_ilist_ops(), self); }

// The cases run from the most specific to the most general. The branches written out here store
// borrowed values: neither a handle nor a Python object gains a reference, so `object` must
// outlive the use of the record. Kind 0 carries a managed handle or null, kind 2 a Python list,
// kind 3 another sized sequence.
int wrpPye_conv_py_to_clr_ilist(PyObject* object, VariantArg* arg) noexcept {
    if (object == Py_None) {
        arg->kind = 0;
        arg->value = nullptr;
        return 1;
    }
    if (Py_TYPE(object) == &wrpPye_tyds_IListWrapper) {
        arg->kind = 0;
        arg->value = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
    if (fn_take_marked_instance(object, &wrpPye_tyds_IListWrapper, arg)) return 1;
    // A local record is used so that `arg` does not receive this handle until the managed side has
    // accepted the object.
    VariantArg wrapper{};
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(object, &wrapper)) {
        // The state is tested before the call because btp_IsAssignable goes through a bound
        // pointer.
        if (wrpPye_raise_host_state(wrpPye_tybm_get_aggregate_host_state())) return 0;
        int32_t answer = PyHost_ph_IList::get_instance()->btp_IsAssignable(&wrapper);
        if (PyErr_Occurred()) return 0;
        // A wrapper that is not assignable drops to the TypeError below. It is not tried as a
        // sequence, even if it has a length and items.
        if (answer != 0) {
            *arg = wrapper;
            return 1;
        }
    } else if (PyList_Check(object)) {
        arg->kind = 2;
        arg->value = object;
        return 1;
    } else if (is_sized_sequence(object)) {
        arg->kind = 3;
        arg->value = object;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build List value from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

// The handle passes to the builder, which releases it on failure, so the caller must not use it
// again whatever the result.
PyObject* fn_clbk_olist_write_clr_ilist(void* handle) noexcept {
    return fn_py_clr_type_generic_new(handle, &wrpPye_tyds_IListWrapper);
}

bool wrpPye_is_not_valid_ilist(std::string& message) noexcept { return wrpPye_own_host_failed<PyHost_ph_IList>(message); }

}  // namespace tovrin
