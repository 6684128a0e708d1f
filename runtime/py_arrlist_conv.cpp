#include "runtime/py_arrlist_conv.h"

#include "runtime/py_arg_parsing.h"
#include "runtime/py_array_seq_protocol.h"
#include "runtime/py_arrlist_host.h"
#include "runtime/py_class_kind_conv.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

using Host = PyHost_ph_ArrList;
namespace seq = array_seq;
using seq::handle_of;

const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    static const PyHostState state =
        wrpPye_build_host_state(&wrpPye_own_host_failed<Host>, {&wrpPye_is_not_valid_iterable});
    return state;
}

struct ArrListKind {
    static PyTypeObject* type() { return &wrpPye_tyds_ArrListWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const Host* host() { return Host::get_instance(); }
    static constexpr bool kClassLike = true;
    static constexpr const char* kValueName = "ArrayList";
};

const Host* host() { return Host::get_instance(); }

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return wrpPye_new_interop_object(type, ArrListKind::state());
}

bool no_error() { return !PyErr_Occurred(); }

// ---- removal ---------------------------------------------------------------------

int delete_index(PyObject* self, int32_t index) {
    return seq::check_status(host()->remove_at(handle_of(self), index), "RemoveAt") ? 0 : -1;
}

// The positions go to the managed side highest first, except that a
// contiguous run is named by its lowest position, so that it can be removed
// as one range.
int delete_slice(PyObject* self, const seq::SliceRange& range) {
    Py_ssize_t m = range.count > 0 ? range.count : 0;
    Py_ssize_t start = range.start;
    // One position or none: the step says nothing, and may not fit 32 bits.
    Py_ssize_t step = m > 1 ? range.step : (range.step > 0 ? 1 : -1);
    if (step > 0) {
        start += (m - 1) * step;
        step = -step;
    }
    if (step == -1) start = start - m + 1;
    if (start < 0) start = 0;
    host()->mp_remove(handle_of(self), static_cast<int32_t>(start), static_cast<int32_t>(m),
                      static_cast<int32_t>(step));
    return no_error() ? 0 : -1;
}

// ---- growth --------------------------------------------------------------------

bool append_value(PyObject* self, PyObject* value) {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return false;
    host()->add(handle_of(self), &arg);
    return no_error();
}

bool ensure_capacity(PyObject* self, Py_ssize_t count) {
    int32_t items = 0;
    if (!seq::count_to_int32(count, &items)) return false;
    host()->ensure_capacity(handle_of(self), items);
    return no_error();
}

// extend(it) and +=: a managed source first goes to the managed side whole;
// sized sources reserve their room before their items are added one by one.
bool extend(PyObject* self, PyObject* source) {
    VariantArg wrapper{};
    if (seq::wrapper_source(source, &wrapper)) {
        int32_t done = host()->sq_inplace_concat(handle_of(self), &wrapper);
        if (PyErr_Occurred()) return false;
        if (done == 1) return true;
    }
    if (PyList_CheckExact(source) || PyTuple_CheckExact(source)) {
        // A snapshot: converting an item must not see the list change under it.
        PyRef items(PySequence_Tuple(source));
        if (!items) return false;
        Py_ssize_t size = PyTuple_GET_SIZE(items.get());
        if (!ensure_capacity(self, size)) return false;
        for (Py_ssize_t k = 0; k < size; ++k) {
            if (!append_value(self, PyTuple_GET_ITEM(items.get(), k))) return false;
        }
        return true;
    }
    if (PySequence_Check(source) && Py_TYPE(source)->tp_as_sequence->sq_length != nullptr) {
        Py_ssize_t size = PySequence_Size(source);
        if (size < 0) return false;
        if (!ensure_capacity(self, size)) return false;
        for (Py_ssize_t k = 0; k < size; ++k) {
            PyRef item(PySequence_GetItem(source, k));
            if (!item || !append_value(self, item.get())) return false;
        }
        return true;
    }
    if (PyShlObject_HasIter(source)) {
        PyRef iterator(PyObject_GetIter(source));
        if (!iterator) {
            if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "argument must be iterable");
            return false;
        }
        while (PyRef item{PyIter_Next(iterator.get())}) {
            if (!append_value(self, item.get())) return false;
        }
        return no_error();
    }
    PyErr_SetString(PyExc_ValueError, "argument must be iterable or sequence");
    return false;
}

// ---- methods ---------------------------------------------------------------------

TOVRIN_INTEROP_CAST_FUNCTIONS(arrlist, ArrListKind)

PyObject* wrpPye_bltp_arrlist_extend(PyObject* self, PyObject* source) noexcept {
    if (!extend(self, source)) return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_arrlist_append(PyObject* self, PyObject* value) noexcept {
    if (!append_value(self, value)) return nullptr;
    Py_RETURN_NONE;
}

int convert_variant(PyObject* object, void* arg) {
    return fn_conv_py_variant_to_clr_variant(object, static_cast<VariantArg*>(arg));
}

// insert(index, x): the index goes over as given, negative ones included.
PyObject* wrpPye_bltp_arrlist_insert(PyObject* self, PyObject* args) noexcept {
    Py_ssize_t index = 0;
    VariantArg arg{};
    if (!PyArg_ParseTuple(args, "nO&:insert", &index, &convert_variant, &arg)) return nullptr;
    int32_t position = 0;
    if (!seq::index_in_range(index, &position)) return nullptr;
    host()->insert(handle_of(self), position, &arg);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_arrlist_remove(PyObject* self, PyObject* value) noexcept {
    VariantArg arg{};
    if (!fn_conv_py_variant_to_clr_variant(value, &arg)) return nullptr;
    int32_t removed = host()->remove(handle_of(self), &arg);
    if (PyErr_Occurred()) return nullptr;
    if (removed == 0) {
        PyErr_SetString(PyExc_ValueError, "list.remove(x): x not in list");
        return nullptr;
    }
    Py_RETURN_NONE;
}

// pop([index]); pop(None) is pop() with no index.
PyObject* wrpPye_bltp_arrlist_pop(PyObject* self, PyObject* args) noexcept {
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "pop", 0, 1)) return nullptr;
    Py_ssize_t index = 0;
    if (!fn_conv_py_optional_to_ssize_t(args, &index)) return nullptr;
    int32_t index_given = given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None ? 1 : 0;
    if (!seq::fits_int32(index)) {
        PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return nullptr;
    }
    PyObject* item = nullptr;
    int32_t status = host()->pop(handle_of(self), index_given, static_cast<int32_t>(index), &item);
    PyRef owned(item);
    switch (status) {
    case 0:
        if (PyErr_Occurred()) return nullptr;
        if (!owned) seq::fail_without_error("Pop");
        return owned.release();
    case 1:
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "pop from empty list");
        return nullptr;
    case 2:
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_IndexError, "pop index out of range");
        return nullptr;
    default:
        seq::fail_without_error("Pop");
        return nullptr;
    }
}

PyObject* wrpPye_bltp_arrlist_clear(PyObject* self, PyObject*) noexcept {
    host()->clear(handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_arrlist_index(PyObject* self, PyObject* args) noexcept { return seq::index<Host>(self, args); }
PyObject* wrpPye_bltp_arrlist_count(PyObject* self, PyObject* value) noexcept {
    return seq::count<Host>(self, value);
}
PyObject* wrpPye_bltp_arrlist_sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return seq::sort<Host>(self, args, kwargs);
}
PyObject* wrpPye_bltp_arrlist_reverse(PyObject* self, PyObject* unused) noexcept {
    return seq::reverse<Host>(self, unused);
}
PyObject* wrpPye_bltp_arrlist_copy(PyObject* self, PyObject* unused) noexcept {
    return seq::copy<Host>(self, unused);
}
PyObject* wrpPye_bltp_arrlist_contains(PyObject* self, PyObject* value) noexcept {
    return seq::contains<Host>(self, value);
}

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

PyGetSetDef wrpPye_arrlist_getset[] = {
    {const_cast<char*>("length"), wrpPye_bltp_arrlist_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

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

PyMappingMethods wrpPye_arrlist_as_mapping = {
    wrpPye_bltp_arrlist_sq_length,
    wrpPye_bltp_arrlist_mp_subscript,
    wrpPye_bltp_arrlist_mp_ssubscript,
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_wrpgen._interop._ArrListWrapper"), sizeof(PyClrObject));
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

Py_ssize_t wrpPye_bltp_arrlist_sq_length(PyObject* self) noexcept { return seq::sq_length<Host>(self); }
PyObject* wrpPye_bltp_arrlist_length(PyObject* self, void* closure) noexcept {
    return seq::get_length<Host>(self, closure);
}
PyObject* wrpPye_bltp_arrlist_sq_concat(PyObject* self, PyObject* other) noexcept {
    return seq::sq_concat<Host>(self, other);
}
PyObject* wrpPye_bltp_arrlist_sq_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return seq::sq_repeat<Host>(self, count);
}
PyObject* wrpPye_bltp_arrlist_sq_item(PyObject* self, Py_ssize_t index) noexcept {
    return seq::sq_item<Host>(self, index);
}
int wrpPye_bltp_arrlist_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    return seq::sq_ass_item<Host, &delete_index>(self, index, value);
}
int wrpPye_bltp_arrlist_sq_contains(PyObject* self, PyObject* value) noexcept {
    return seq::sq_contains<Host>(self, value);
}

PyObject* wrpPye_bltp_arrlist_sq_inplace_concat(PyObject* self, PyObject* other) noexcept {
    if (!extend(self, other)) return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_arrlist_sq_inplace_repeat(PyObject* self, Py_ssize_t count) noexcept {
    int32_t times = 0;
    if (!seq::count_to_int32(count, &times)) return nullptr;
    host()->sq_inplace_repeat(handle_of(self), times);
    if (PyErr_Occurred()) return nullptr;
    Py_INCREF(self);
    return self;
}

PyObject* wrpPye_bltp_arrlist_mp_subscript(PyObject* self, PyObject* key) noexcept {
    return seq::mp_subscript<Host>(self, key);
}
int wrpPye_bltp_arrlist_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept {
    return seq::mp_ass_subscript<Host, &delete_index, &delete_slice>(self, key, value);
}

int wrpPye_conv_py_to_clr_arrlist(PyObject* object, VariantArg* arg) noexcept {
    return wrpPye_conv_py_to_clr_class_kind<ArrListKind>(object, arg);
}

PyObject* fn_clbk_olist_write_clr_arrlist(void* handle) noexcept {
    return fn_py_clr_type_generic_new(handle, &wrpPye_tyds_ArrListWrapper);
}

bool wrpPye_is_not_valid_arrlist(std::string& message) noexcept {
    return wrpPye_read_host_state(ArrListKind::state(), message);
}

}  // namespace tovrin
