/*
 * Turns Python arguments into managed handles or variants for parameters of class and structure
 * types. The converters try the cheap answers first, such as None and the parameter's own type,
 * then any special form, and ask the managed side about assignability last. They return 1 on
 * success and 0 with a Python error set. The strict converter stops after the cheap tests and
 * never calls the managed side.
 */
#include "runtime/py_class_conv.h"

#include "runtime/py_intern_id.h"
#include "runtime/py_overload_trial.h"
#include "runtime/py_ref.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

namespace {

// Drops any error left by a failed probe, so the caller sees one uniform TypeError. The result is
// 0 so that converters can return it directly.
int cannot_build(const char* name, PyObject* object) {
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", name, Py_TYPE(object)->tp_name);
    return 0;
}

// Steps shared by the handle converters after the special forms: a class
// wrapper of any module that the managed side finds assignable.
int assignable_handle(PyObject* object, void** handle, const PyClassConvInfo& info) {
    // Kept in a local so that the caller's handle is written only after the managed side has
    // agreed.
    void* candidate = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &candidate)) return cannot_build(info.name, object);
    // Must precede is_assignable, which relies on the host being usable. The error it raised is
    // left as it is, not turned into a TypeError about the argument.
    if (info.invalidate()) return 0;
    int32_t answer = info.is_assignable(candidate);
    // A managed failure of the test is not a wrong argument: it propagates.
    if (PyErr_Occurred()) return 0;
    if (!fn_low_byte(answer)) return cannot_build(info.name, object);
    *handle = candidate;
    return 1;
}

// Accepts subtypes too and needs no managed call. The handle still belongs to the wrapper, so the
// object must outlive its use.
bool own_instance(PyObject* object, void** handle, const PyClassConvInfo& info) {
    if (!PyObject_TypeCheck(object, info.type)) return false;
    *handle = reinterpret_cast<PyClrObject*>(object)->handle;
    return true;
}

}  // namespace

int fn_conv_py_to_clr_class_handle(PyObject* object, void** handle, const PyClassConvInfo& info) noexcept {
    if (object == Py_None) {
        *handle = nullptr;
        return 1;
    }
    if (own_instance(object, handle, info)) return 1;
    return assignable_handle(object, handle, info);
}

int fn_conv_py_to_clr_class_type_of(PyObject* object, PyInterimArgBuilder* target, const PyClassConvInfo& info) noexcept {
    if (object == Py_None) {
        target->set_value(nullptr);
        return 1;
    }
    if (own_instance(object, target->value_ptr(), info)) return 1;
    if (PyType_Check(object)) {
        if (PyObject_HasAttr(object, PyWrpIdMarkattr_TovrinClrCastableObj)) {
            PyObject* type = PyObject_CallMethodObjArgs(object, PyWrpIdCastMeth_TypeOf, nullptr);
            if (type != nullptr) {
                // The new reference is not dropped here but left to target, because the handle
                // read from this object below needs it alive.
                target->set_temporary(type);
                object = type;
            } else {
                // A failing _type_of() does not end the conversion: the class itself goes on to
                // the ordinary tests, which decide the outcome.
                PyErr_Clear();
            }
        }
        if (own_instance(object, target->value_ptr(), info)) return 1;
    }
    return assignable_handle(object, target->value_ptr(), info);
}

int fn_conv_py_to_clr_class_uni_enum(PyObject* object, PyInterimArgBuilder* target, const PyClassConvInfo& info) noexcept {
    if (object == Py_None) {
        target->set_value(nullptr);
        return 1;
    }
    if (own_instance(object, target->value_ptr(), info)) return 1;
    // Looked up on the type, so an attribute set on the instance alone has no effect. A missing
    // mark leaves a null reference, which cannot equal Ellipsis, and the special form is skipped.
    PyRef mark(PyObject_GetAttr(reinterpret_cast<PyObject*>(Py_TYPE(object)), PyWrpIdMarkattr_TovrinClrCastableObj));
    if (!mark) PyErr_Clear();
    if (mark.get() == Py_Ellipsis) {
        PyObject* value = PyObject_CallMethodObjArgs(object, PyWrpIdCastMeth_AsUniEnum, nullptr);
        if (value != nullptr) {
            target->set_temporary(value);
            object = value;
        } else {
            PyErr_Clear();
        }
        if (own_instance(object, target->value_ptr(), info)) return 1;
    }
    return assignable_handle(object, target->value_ptr(), info);
}

namespace {

// Any other wrapper, of a class (kind 0) or a structure (kind 1), that the
// managed side finds assignable.
int assignable_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) {
    VariantArg candidate;
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(object, &candidate)) return cannot_build(info.name, object);
    // Same order as in assignable_handle: validity first, then the managed test, then its pending
    // error before its answer.
    if (info.invalidate()) return 0;
    int32_t answer = info.is_assignable_variant(&candidate);
    if (PyErr_Occurred()) return 0;
    if (!fn_low_byte(answer)) return cannot_build(info.name, object);
    *arg = candidate;
    return 1;
}

}  // namespace

int fn_conv_py_to_clr_class_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept {
    // This preset is already the answer for None, and own_instance relies on it too, as it writes
    // the value but not the kind.
    arg->kind = 0;
    arg->value = nullptr;
    if (object == Py_None) return 1;
    if (own_instance(object, &arg->value, info)) return 1;
    // A marked wrapper stands for the interface without asking the managed side.
    if (fn_take_marked_instance(object, info.type, arg)) return 1;
    return assignable_variant(object, arg, info);
}

int fn_conv_py_to_clr_struct_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept {
    arg->kind = 0;
    arg->value = nullptr;
    // An exact type test: an instance of a subtype goes on to the managed check instead of being
    // taken as the boxed structure.
    if (Py_TYPE(object) == info.type) {
        arg->kind = 1;
        arg->value = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
    return assignable_variant(object, arg, info);
}

int fn_tran_py_to_clr_class_strict(PyObject* object, void** handle, PyTypeObject* type, const char* name) noexcept {
    if (object == Py_None) {
        *handle = nullptr;
        return 1;
    }
    // A subtype is refused here, unlike in the other class converters, and no managed
    // assignability test follows.
    if (Py_TYPE(object) == type) {
        *handle = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", name, Py_TYPE(object)->tp_name);
    return 0;
}

}  // namespace tovrin
