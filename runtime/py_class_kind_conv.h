// The parameter converter shared by the class-like list kinds (array, array
// list, collection base, read-only collection base): the kind's own wrappers
// at once, other class wrappers when the managed side can assign them, then
// Python lists and sized sequences as themselves.
#pragma once

#include <Python.h>

#include "runtime/py_common_wrappers.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

// Kind: type(), state(), host() as for the cast protocol, and kValueName, the
// managed type's name in the refusal "can't build <name> value from '%s'".
template <class Kind>
int wrpPye_conv_py_to_clr_class_kind(PyObject* object, VariantArg* arg) noexcept {
    auto refuse = [object] {
        PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", Kind::kValueName, Py_TYPE(object)->tp_name);
        return 0;
    };
    if (object == Py_None) {
        arg->kind = 0;
        arg->value = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(object, Kind::type())) {
        // An instance made by __new__ alone holds no managed object.
        void* handle = reinterpret_cast<PyClrObject*>(object)->handle;
        if (handle == nullptr) return refuse();
        arg->kind = 0;
        arg->value = handle;
        return 1;
    }
    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) {
        if (wrpPye_raise_host_state(Kind::state())) return 0;
        int32_t assignable = Kind::host()->btp_IsAssignable(handle);
        if (PyErr_Occurred()) return 0;
        if (assignable == 0) return refuse();
        arg->kind = 0;
        arg->value = handle;
        return 1;
    }
    if (PyList_Check(object)) {
        arg->kind = 2;
        arg->value = object;
        return 1;
    }
    if (PySequence_Check(object) && Py_TYPE(object)->tp_as_sequence->sq_length != nullptr) {
        arg->kind = 3;
        arg->value = object;
        return 1;
    }
    return refuse();
}

}  // namespace tovrin
