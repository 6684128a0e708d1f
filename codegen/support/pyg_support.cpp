#include "codegen/support/pyg_support.h"

#include "host/exchange_host.h"
#include "runtime/py_exception_chaining.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_get_type_meth.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {
namespace gen {

PyObject* (*PyShCastOpResult_New)(int32_t success, PyObject* item) = nullptr;
int (*pyg_object_strict_converter)(PyObject* object, void** handle) = nullptr;

bool pyg_invalidate(const PyHostState& state) noexcept {
    if (!state.not_valid) return false;
    PyErr_SetString(PyExc_TypeError, state.message.c_str());
    if (state.inherited) PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return true;
}

PyObject* pyg_tp_new(PyTypeObject* type, const PyHostState& state) noexcept {
    if (pyg_invalidate(state)) return nullptr;
    PyObject* object = PyType_GenericNew(type, nullptr, nullptr);
    if (object != nullptr) reinterpret_cast<PyClrObject*>(object)->handle = nullptr;
    return object;
}

PyObject* pyg_no_result(const char* member) noexcept {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s reported a failure without an error", member);
    return nullptr;
}

void pyg_release_handle(void* handle) noexcept {
    if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
}

void pyg_release_collection_arg(const PyCollectionArg& arg) noexcept {
    // Kind 2 lends a Python object; the other kinds hand a managed handle over.
    if (arg.kind != 2) pyg_release_handle(arg.value);
}

namespace {

// The failure value of a parse that did not succeed; the error is cleared.
PyObject* take_failure() {
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    Py_XDECREF(type);
    Py_XDECREF(traceback);
    if (value == nullptr) {
        Py_INCREF(Py_None);
        value = Py_None;
    }
    return value;
}

void raise_no_overload(PyRef* failures, int count) {
    PyRef texts(PyList_New(count));
    if (!texts) return;
    for (int i = 0; i < count; ++i) {
        PyObject* text = PyObject_Str(failures[i].get());
        if (text == nullptr) return;
        PyList_SET_ITEM(texts.get(), i, text);
    }
    PyErr_SetObject(PyExc_TypeError, texts.get());
}

template <class Fn, class R>
bool run_trial(const Fn* overloads, int count, R* result, PyObject* self, PyObject* args, PyObject* kwargs) {
    PyRef failures[kMaxOverloads];
    if (count > kMaxOverloads) count = kMaxOverloads;
    for (int i = 0; i < count; ++i) {
        bool parsed = false;
        R outcome = overloads[i](self, args, kwargs, &parsed);
        if (parsed) {
            *result = outcome;
            return true;
        }
        failures[i].reset(take_failure());
    }
    raise_no_overload(failures, count);
    return false;
}

}  // namespace

PyObject* pyg_run_overloads(PyObject* self, PyObject* args, PyObject* kwargs, const PyOverloadFn* overloads,
                            int count) noexcept {
    PyObject* result = nullptr;
    return run_trial(overloads, count, &result, self, args, kwargs) ? result : nullptr;
}

int pyg_run_ctors(PyObject* self, PyObject* args, PyObject* kwargs, const PyCtorFn* ctors, int count) noexcept {
    int result = -1;
    return run_trial(ctors, count, &result, self, args, kwargs) ? result : -1;
}

int pyg_store_ctor_handle(PyObject* self, void* handle, const char* member) noexcept {
    if (PyErr_Occurred() || handle == nullptr) {
        pyg_release_handle(handle);
        pyg_no_result(member);
        return -1;
    }
    auto* object = reinterpret_cast<PyClrObject*>(self);
    void* previous = object->handle;
    object->handle = handle;
    pyg_release_handle(previous);
    return 0;
}

int pyg_refuse_delete(PyObject* self, const char* name) noexcept {
    PyErr_Format(PyExc_TypeError, "cannot delete the '%s' property of '%.100s' objects", name,
                 Py_TYPE(self)->tp_name);
    return -1;
}

// ---- the cast protocol -------------------------------------------------------

PyObject* pyg_type_of_result(int32_t status, void* out) noexcept {
    if (PyErr_Occurred()) {
        pyg_release_handle(out);
        return nullptr;
    }
    (void)status;  // 0 means failure only together with an error
    if (wrpPyl_convcaps_clr_to_py_C08ECFAB_Type == nullptr) {
        pyg_release_handle(out);
        PyErr_SetString(PyExc_SystemError, "the Type conversion of tovrin.mirrox is not imported");
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(out);
}

PyObject* pyg_unsuccessful_cast() noexcept { return PyShCastOpResult_New(0, Py_None); }

PyObject* pyg_cast_result(int32_t status, void* out, PyResultBuilder wrap) noexcept {
    // A status with an error pending cannot be a success, whatever its value.
    if (PyErr_Occurred()) {
        pyg_release_handle(out);
        return nullptr;
    }
    if (status == 0) return pyg_unsuccessful_cast();
    PyRef item(wrap(out));
    if (!item) return nullptr;
    return PyShCastOpResult_New(status, item.get());
}

PyObject* pyg_reinterpret_result(int32_t status, void* out, PyResultBuilder wrap) noexcept {
    if (PyErr_Occurred()) {
        pyg_release_handle(out);
        return nullptr;
    }
    (void)status;
    return wrap(out);
}

bool pyg_reinterpret_source(PyObject* object, void** handle) noexcept {
    if (pyg_object_strict_converter != nullptr && pyg_object_strict_converter(object, handle)) return true;
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                 Py_TYPE(object)->tp_name);
    return false;
}

// ---- converters of class types --------------------------------------------------

namespace {

int cannot_build(const char* name, PyObject* object) {
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", name, Py_TYPE(object)->tp_name);
    return 0;
}

// Steps shared by the handle converters after the special forms: a class
// wrapper of any module that the managed side finds assignable.
int assignable_handle(PyObject* object, void** handle, const PyClassConvInfo& info) {
    void* candidate = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &candidate)) return cannot_build(info.name, object);
    if (info.invalidate()) return 0;
    int32_t answer = info.is_assignable(candidate);
    if (PyErr_Occurred() || !pyg_low_byte(answer)) return cannot_build(info.name, object);
    *handle = candidate;
    return 1;
}

bool own_instance(PyObject* object, void** handle, const PyClassConvInfo& info) {
    if (!PyObject_TypeCheck(object, info.type)) return false;
    *handle = reinterpret_cast<PyClrObject*>(object)->handle;
    return true;
}

}  // namespace

int pyg_conv_handle(PyObject* object, void** handle, const PyClassConvInfo& info) noexcept {
    if (object == Py_None) {
        *handle = nullptr;
        return 1;
    }
    if (own_instance(object, handle, info)) return 1;
    return assignable_handle(object, handle, info);
}

int pyg_conv_type_of(PyObject* object, PyInterimArgBuilder* target, const PyClassConvInfo& info) noexcept {
    if (object == Py_None) {
        target->set_value(nullptr);
        return 1;
    }
    if (own_instance(object, target->value_ptr(), info)) return 1;
    if (PyType_Check(object)) {
        if (PyObject_HasAttr(object, PyWrpIdMarkattr_TovrinClrCastableObj)) {
            PyObject* type = PyObject_CallMethodObjArgs(object, PyWrpIdCastMeth_TypeOf, nullptr);
            if (type != nullptr) {
                target->set_temporary(type);
                object = type;
            } else {
                PyErr_Clear();
            }
        }
        if (own_instance(object, target->value_ptr(), info)) return 1;
    }
    return assignable_handle(object, target->value_ptr(), info);
}

int pyg_conv_as_uni_enum(PyObject* object, PyInterimArgBuilder* target, const PyClassConvInfo& info) noexcept {
    if (object == Py_None) {
        target->set_value(nullptr);
        return 1;
    }
    if (own_instance(object, target->value_ptr(), info)) return 1;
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

int pyg_conv_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept {
    arg->kind = 0;
    arg->value = nullptr;
    if (object == Py_None) return 1;
    if (own_instance(object, &arg->value, info)) return 1;
    VariantArg candidate;
    if (!fn_conv_py_obj_to_clr_gen_not_null_handle(object, &candidate)) return cannot_build(info.name, object);
    if (info.invalidate()) return 0;
    int32_t answer = info.is_assignable_variant(&candidate);
    if (PyErr_Occurred() || !pyg_low_byte(answer)) return cannot_build(info.name, object);
    *arg = candidate;
    return 1;
}

int pyg_tran_strict(PyObject* object, void** handle, PyTypeObject* type, const char* name) noexcept {
    if (object == Py_None) {
        *handle = nullptr;
        return 1;
    }
    if (Py_TYPE(object) == type) {
        *handle = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build %s value from '%s'", name, Py_TYPE(object)->tp_name);
    return 0;
}

int pyg_install_member(PyTypeObject* owner, const char* name, PyObject* descriptor) noexcept {
    PyRef held(descriptor);
    if (!held || PyDict_SetItemString(owner->tp_dict, name, held.get()) < 0) {
        PyShlErr_TypeInitializationInternalError(kCodeAddMember, owner->tp_name, name);
        return -1;
    }
    PyType_Modified(owner);
    return 0;
}

}  // namespace gen
}  // namespace tovrin
