/*
 * Hands the managed run-time type of a wrapped object to Python. Both public methods run one
 * template that differs only in the ObjectHost member it asks; the handle obtained there passes to
 * a builder function, reached through a global pointer that has to be filled before a call can
 * succeed.
 */
#include "runtime/py_get_type_meth.h"

#include "host/exchange_host.h"
#include "host/object_host.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

PyObject* (*wrpPyl_convcaps_clr_to_py_C08ECFAB_Type)(void* handle) = nullptr;

namespace {

template <int32_t (ObjectHost::*GetType)(void*, void**) const>
PyObject* get_type(PyObject* self, const char* member) {
    void* type_handle = nullptr;
    int32_t status = (ObjectHost::get_instance()->*GetType)(reinterpret_cast<PyClrObject*>(self)->handle,
                                                             &type_handle);
    // Zero means failure here. An error already pending is kept, and a handle that was written
    // despite the failure is freed.
    if (status == 0) {
        if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s reported a failure without an error", member);
        if (type_handle != nullptr) ExchangeHost::get_instance()->free_instance(type_handle);
        return nullptr;
    }
    if (wrpPyl_convcaps_clr_to_py_C08ECFAB_Type == nullptr) {
        if (type_handle != nullptr) ExchangeHost::get_instance()->free_instance(type_handle);
        PyErr_SetString(PyExc_SystemError, "the Type conversion of tovrin.mirrox is not imported");
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(type_handle);
}

}  // namespace

PyObject* wrapClrObject_get_type(PyObject* self, PyObject*) noexcept {
    return get_type<&ObjectHost::get_obj_type>(self, "GetObjType");
}

PyObject* wrapClrStruct_get_type(PyObject* self, PyObject*) noexcept {
    return get_type<&ObjectHost::get_stc_type>(self, "GetStcType");
}

}  // namespace tovrin
