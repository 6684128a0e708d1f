/*
 * Provides the non-template helpers behind the value structures: checked access to scalar fields
 * and the handling of cast results. Accessors find their field by an offset passed as the closure.
 * The result functions look for a pending Python error first, release a managed handle that will
 * not be wrapped, and otherwise turn it into a Python object.
 */
#include "modules/canvix/py_value_struct.h"

namespace tovrin {

namespace {

int refuse_delete() {
    // A setter never receives a missing value: the field keeps what it holds.
    PyErr_SetString(PyExc_AttributeError, "cannot delete a field of a value structure");
    return -1;
}

// The closure is a byte offset from the start of the object, not a pointer. Nothing checks it
// against `Field`, so the attribute table must pair them correctly.
template <class Field>
Field& field_at(PyObject* self, void* closure) {
    return *reinterpret_cast<Field*>(reinterpret_cast<char*>(self) + reinterpret_cast<intptr_t>(closure));
}

}  // namespace

// Wraps values that fit in 64 bits: 4294967297 is stored as 1 and 2147483648 as -2147483648.
// Larger integers fail with OverflowError.
int pyv_set_int32(PyObject* value, int32_t* field) noexcept {
    if (value == nullptr) return refuse_delete();
    if (!PyLong_Check(value)) {
        PyErr_Format(PyExc_TypeError, "integer is required (got type '%s')", Py_TYPE(value)->tp_name);
        return -1;
    }
    long long wide = PyLong_AsLongLong(value);
    // -1 is also a valid value, so only a pending error marks failure.
    if (wide == -1 && PyErr_Occurred()) return -1;
    // The low 32 bits, two's complement: the field wraps as the managed field would.
    *field = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(wide)));
    return 0;
}

int pyv_set_double(PyObject* value, double* field) noexcept {
    if (value == nullptr) return refuse_delete();
    if (!PyLong_Check(value) && !PyFloat_Check(value)) {
        PyErr_Format(PyExc_TypeError, "real is required (got type '%s')", Py_TYPE(value)->tp_name);
        return -1;
    }
    // An int too large for a double raises OverflowError here, before the field is written.
    double converted = PyFloat_AsDouble(value);
    if (converted == -1.0 && PyErr_Occurred()) return -1;
    *field = converted;
    return 0;
}

PyObject* pyv_get_int32(PyObject* self, void* closure) noexcept {
    return PyLong_FromLong(field_at<int32_t>(self, closure));
}

int pyv_setattr_int32(PyObject* self, PyObject* value, void* closure) noexcept {
    return pyv_set_int32(value, &field_at<int32_t>(self, closure));
}

PyObject* pyv_get_double(PyObject* self, void* closure) noexcept {
    return PyFloat_FromDouble(field_at<double>(self, closure));
}

int pyv_setattr_double(PyObject* self, PyObject* value, void* closure) noexcept {
    return pyv_set_double(value, &field_at<double>(self, closure));
}

// ---- the cast protocol ------------------------------------------------------------

void pyv_release_handle(void* handle) noexcept {
    // Null is accepted, so callers can pass an out handle that the delegate never filled.
    if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
}

PyObject* pyv_unsuccessful_cast() noexcept { return wrpPye_cast_result(false, nullptr); }

PyObject* pyv_successful_cast(PyObject* item) noexcept {
    PyRef owned(item);
    return wrpPye_cast_result(true, owned.get());
}

PyObject* pyv_type_result(int32_t status, void* type) noexcept {
    // An error reported with any status wins: nothing is made from the handle.
    if (pyv_failed()) {
        pyv_release_handle(type);
        return nullptr;
    }
    return wrpPye_type_result(status, type);
}

namespace {

// Takes over the handle: it is released here if the conversion has not been imported, and passed
// to the conversion otherwise. Callers must not release it again.
PyObject* wrap_object(void* object) {
    if (wrpPyl_convcaps_clr_to_py_359C4ED8_Object == nullptr) {
        pyv_release_handle(object);
        PyErr_SetString(PyExc_SystemError, "the Object conversion of tovrin.mirrox is not imported");
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_359C4ED8_Object(object);
}

}  // namespace

// The status is ignored; a pending error alone decides failure.
PyObject* pyv_object_result(int32_t, void* object) noexcept {
    if (pyv_failed()) {
        pyv_release_handle(object);
        return nullptr;
    }
    return wrap_object(object);
}

PyObject* pyv_cast_from_result(int32_t status, void* object) noexcept {
    // Status 0 with no error is a refusal and gives the unsuccessful result; a pending error gives
    // null whatever the status.
    if (pyv_failed() || status == 0) {
        // A failed or refused cast hands nothing over.
        pyv_release_handle(object);
        return pyv_failed() ? nullptr : pyv_unsuccessful_cast();
    }
    PyObject* item = wrap_object(object);
    // Null without an error is a valid outcome and becomes None. The extra reference is needed
    // because pyv_successful_cast consumes one.
    if (item == nullptr) {
        if (pyv_failed()) return nullptr;
        Py_INCREF(Py_None);
        item = Py_None;
    }
    return pyv_successful_cast(item);
}

// An extractor that is not imported leads to the same TypeError as an argument of the wrong kind.
bool pyv_cast_from_type(PyObject* object, void** handle) noexcept {
    if (wrpPyl_trancaps_py_to_clr_C08ECFAB_Type != nullptr &&
        wrpPyl_trancaps_py_to_clr_C08ECFAB_Type(object, handle) == 1) {
        return true;
    }
    // Drops whatever the extractor left pending, so that the message below stands alone.
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "_cast_from() expects a .Net Type argument, got a %.100s object",
                 Py_TYPE(object)->tp_name);
    return false;
}

}  // namespace tovrin
