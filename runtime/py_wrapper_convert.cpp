/*
 * Supplies the type slots shared by the wrappers of managed objects and structures, and the tests
 * and conversions that get a managed handle out of a Python object. Each slot is a template over
 * the host method to call, instantiated once for objects and once for structures. The addresses of
 * the two dealloc functions also serve as identity: a type that carries one of them is a wrapper
 * of this module, and which one it is gives the kind. Conversions instead go by the host marks,
 * and report a refusal by their return value for the caller to act on.
 */
#include "runtime/py_wrapper_convert.h"

#include "host/exchange_host.h"
#include "host/object_host.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"

namespace tovrin {

namespace {

// Reads the field by layout alone, so the caller must already know that the object is a wrapper.
void* handle_of(PyObject* object) { return reinterpret_cast<PyClrObject*>(object)->handle; }

// The handle is given back before tp_free, since it is stored in the memory being freed. A wrapper
// that was never filled has a null handle and skips the host call.
template <void (ExchangeHost::*Free)(void*) const>
void dealloc(PyObject* self) {
    auto* wrapper = reinterpret_cast<PyClrObject*>(self);
    if (wrapper->handle != nullptr) {
        (ExchangeHost::get_instance()->*Free)(wrapper->handle);
        wrapper->handle = nullptr;
    }
    Py_TYPE(self)->tp_free(self);
}

// Only == and != are answered; ordering is left to Python, which raises TypeError when neither
// side supports it. An object compared with itself never reaches the managed side.
template <bool (ObjectHost::*Equals)(void*, const VariantArg*) const>
PyObject* richcompare(PyObject* self, PyObject* other, int op) {
    if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
    if (self == other) return PyBool_FromLong(op == Py_EQ);
    // Must start zeroed: for None the conversion writes only the value, so the managed side gets
    // kind 0 with a null value.
    VariantArg arg{};
    if (!fn_conv_py_obj_to_clr_gen_handle(other, &arg)) Py_RETURN_NOTIMPLEMENTED;
    bool equal = (ObjectHost::get_instance()->*Equals)(handle_of(self), &arg);
    // A bool has no room for an error value, so a failed call shows only through the pending
    // Python error.
    if (PyErr_Occurred()) return nullptr;
    // For != the result is turned round: equal false against (op == Py_EQ) false gives True.
    return PyBool_FromLong(equal == (op == Py_EQ));
}

template <int32_t (ObjectHost::*Hash)(void*) const>
Py_hash_t hash(PyObject* self) {
    int32_t value = (ObjectHost::get_instance()->*Hash)(handle_of(self));
    if (PyErr_Occurred()) return -1;
    // -1 is the slot's error value.
    return value == -1 ? -2 : static_cast<Py_hash_t>(value);
}

template <int32_t (ObjectHost::*ToString)(void*, void**) const>
PyObject* str(PyObject* self) {
    // repr can be asked for while an error is pending (reporting one, for
    // instance); the managed call must not see it, and it must survive.
    PyErrorState held;
    bool holding = PyErr_Occurred() != nullptr;
    // Fetching also clears the error, so whatever is pending after the call was raised by the call
    // itself.
    if (holding) PyErr_Fetch(&held.type, &held.value, &held.traceback);

    void* out = nullptr;
    int32_t status = (ObjectHost::get_instance()->*ToString)(handle_of(self), &out);
    PyObject* result = nullptr;
    // The string is passed on without a new reference, so the one received becomes the caller's.
    if (status == 1 && out != nullptr) {
        result = static_cast<PyObject*>(out);
    } else if (!PyErr_Occurred()) {
        // Used when the managed side gave no string and raised nothing; a raised error leaves the
        // result null instead.
        result = PyUnicode_FromFormat("<%s object at %p>", Py_TYPE(self)->tp_name, self);
    }

    if (holding) {
        // Two errors cannot be pending together: the new one is printed as unraisable before the
        // earlier one is put back.
        if (PyErr_Occurred()) PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
        held.restore();
    }
    return result;
}

}  // namespace

void wrapClrObject_tp_dealloc(PyObject* self) noexcept { dealloc<&ExchangeHost::free_instance>(self); }
void wrapClrStruct_tp_dealloc(PyObject* self) noexcept { dealloc<&ExchangeHost::free_struct>(self); }

PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op) noexcept {
    return richcompare<&ObjectHost::equals_of_obj>(self, other, op);
}

PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op) noexcept {
    return richcompare<&ObjectHost::equals_of_stc>(self, other, op);
}

Py_hash_t wrapClrObject_hash(PyObject* self) noexcept { return hash<&ObjectHost::get_hash_code_of_obj>(self); }
Py_hash_t wrapClrStruct_hash(PyObject* self) noexcept { return hash<&ObjectHost::get_hash_code_of_stc>(self); }

PyObject* wrapClrObject_str(PyObject* self) noexcept { return str<&ObjectHost::to_string_of_obj>(self); }
PyObject* wrapClrStruct_str(PyObject* self) noexcept { return str<&ObjectHost::to_string_of_stc>(self); }

// An init slot for types that cannot be constructed from Python; it fails whatever the arguments
// are.
int wrapClrObject_tp_init_fault(PyObject*, PyObject*, PyObject*) noexcept {
    PyErr_SetString(PyExc_TypeError, "type has no available constructor");
    return -1;
}

// A class defined in Python on top of a wrapper type gets the interpreter's own dealloc slot, so
// its instances are not recognised here.
bool fn_is_this_module_clr_instance(PyObject* object, int* kind) noexcept {
    destructor dealloc_slot = Py_TYPE(object)->tp_dealloc;
    if (dealloc_slot == &wrapClrObject_tp_dealloc) {
        *kind = 0;
        return true;
    }
    if (dealloc_slot == &wrapClrStruct_tp_dealloc) {
        *kind = 1;
        return true;
    }
    return false;
}

// Both tests must pass before the record is written; on false it is untouched and the caller can
// try another conversion.
bool fn_take_marked_instance(PyObject* object, PyTypeObject* ifc, VariantArg* arg) noexcept {
    int kind = 0;
    if (!fn_is_this_module_clr_instance(object, &kind) || !fn_contains_additional_ifc_markattr(object, ifc)) {
        return false;
    }
    arg->kind = kind;
    arg->value = reinterpret_cast<PyClrObject*>(object)->handle;
    return true;
}

bool fn_is_this_module_clr_object(PyObject* object) noexcept {
    return Py_TYPE(object)->tp_dealloc == &wrapClrObject_tp_dealloc;
}

// Looks at the slots without calling them, so no Python code runs and no error can be set.
int PyShlObject_HasLength(PyObject* object) noexcept {
    PyTypeObject* type = Py_TYPE(object);
    bool sequence = type->tp_as_sequence != nullptr && type->tp_as_sequence->sq_length != nullptr;
    bool mapping = type->tp_as_mapping != nullptr && type->tp_as_mapping->mp_length != nullptr;
    return sequence || mapping ? 1 : 0;
}

// PySequence_Check also accepts a class that has only __getitem__, which iter() can walk by index.
int PyShlObject_HasIter(PyObject* object) noexcept {
    return Py_TYPE(object)->tp_iter != nullptr || PySequence_Check(object) ? 1 : 0;
}

// Classes made by a Python class statement are heap types and so are refused, even when they copy
// the marks. The size may exceed PyClrObject, since only its leading fields are read.
bool fn_is_clr_wrapper_layout(PyTypeObject* type) noexcept {
    return !PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE) && type->tp_itemsize == 0 &&
           type->tp_basicsize >= static_cast<Py_ssize_t>(sizeof(PyClrObject));
}

// A wrapper whose handle is null (made with __new__ alone, never filled) holds
// no managed object: it is refused like any other non-wrapper.
int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* object, void** handle) noexcept {
    // The mark is tested first because reading the handle is valid only on a wrapper.
    if (!fn_is_refobj_has_host_markattr(object) || handle_of(object) == nullptr) return 0;
    *handle = handle_of(object);
    return 1;
}

// Kind is 0 for a class and 1 for a structure; the variant converter adds 1 to get its own
// numbering.
int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* object, VariantArg* arg) noexcept {
    int kind = 0;
    if (!fn_is_instance_has_host_markattr(object, &kind) || handle_of(object) == nullptr) return 0;
    arg->kind = kind;
    arg->value = handle_of(object);
    return 1;
}

// None counts as a managed null and succeeds, but kind keeps what the caller put there.
int fn_conv_py_obj_to_clr_gen_handle(PyObject* object, VariantArg* arg) noexcept {
    if (object == Py_None) {
        arg->value = nullptr;
        return 1;
    }
    return fn_conv_py_obj_to_clr_gen_not_null_handle(object, arg);
}

}  // namespace tovrin
