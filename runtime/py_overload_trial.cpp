#include "runtime/py_overload_trial.h"

#include "runtime/py_common_wrappers.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_ref.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

namespace {

// A parse that did not succeed. Its error is kept as it was raised and only
// normalised if every overload fails: most calls resolve on a later overload,
// and building exception objects for the failed trials would be wasted.
struct TrialFailure {
    PyRef type;
    PyRef value;

    void take() {
        PyObject *raised_type = nullptr, *raised_value = nullptr, *traceback = nullptr;
        PyErr_Fetch(&raised_type, &raised_value, &traceback);
        Py_XDECREF(traceback);
        type.reset(raised_type);
        value.reset(raised_value);
    }

    // str() of the failure value; null with an error set.
    PyObject* text() {
        PyObject* raised_type = type.release();
        PyObject* raised_value = value.release();
        PyObject* traceback = nullptr;
        PyErr_NormalizeException(&raised_type, &raised_value, &traceback);
        PyRef normalized_type(raised_type), normalized_value(raised_value), normalized_traceback(traceback);
        return PyObject_Str(normalized_value ? normalized_value.get() : Py_None);
    }
};

void raise_no_overload(TrialFailure* failures, int count) {
    PyRef texts(PyList_New(count));
    if (!texts) return;
    for (int i = 0; i < count; ++i) {
        PyObject* text = failures[i].text();
        if (text == nullptr) return;
        PyList_SET_ITEM(texts.get(), i, text);
    }
    PyErr_SetObject(PyExc_TypeError, texts.get());
}

// Only an error that says the arguments do not fit this overload sends the
// trial on to the next one; anything else (MemoryError, KeyboardInterrupt, a
// managed failure met while testing assignability, a missing optional
// package) is the call's outcome and propagates unchanged.
bool is_mismatch(PyObject* raised_type) {
    static PyObject* const* const mismatches[] = {&PyExc_TypeError, &PyExc_ValueError, &PyExc_OverflowError,
                                                  &PyExc_IndexError, &PyExc_BufferError};
    for (PyObject* const* kind : mismatches) {
        if (PyErr_GivenExceptionMatches(raised_type, *kind)) return true;
    }
    return false;
}

template <class Fn, class R>
bool run_trial(const Fn* overloads, int count, R* result, PyObject* self, PyObject* args, PyObject* kwargs) {
    TrialFailure failures[kMaxOverloads];
    if (count > kMaxOverloads) count = kMaxOverloads;
    for (int i = 0; i < count; ++i) {
        bool parsed = false;
        R outcome = overloads[i](self, args, kwargs, &parsed);
        if (parsed) {
            *result = outcome;
            return true;
        }
        PyObject* raised = PyErr_Occurred();
        if (raised == nullptr) {
            PyErr_SetString(PyExc_SystemError, "an overload failed to parse without an error");
            return false;
        }
        if (!is_mismatch(raised)) return false;
        failures[i].take();
    }
    raise_no_overload(failures, count);
    return false;
}

}  // namespace

PyObject* fn_run_overload_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyOverloadFn* overloads,
                                int count) {
    PyObject* result = nullptr;
    return run_trial(overloads, count, &result, self, args, kwargs) ? result : nullptr;
}

int fn_run_ctor_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyCtorFn* ctors, int count) {
    int result = -1;
    return run_trial(ctors, count, &result, self, args, kwargs) ? result : -1;
}

PyObject* fn_delegate_failed(const char* member) noexcept {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s reported a failure without an error", member);
    return nullptr;
}

int fn_store_ctor_handle(PyObject* self, void* handle, const char* member) noexcept {
    if (PyErr_Occurred() || handle == nullptr) {
        fn_release_clr_handle(handle);
        fn_delegate_failed(member);
        return -1;
    }
    auto* object = reinterpret_cast<PyClrObject*>(self);
    void* previous = object->handle;
    object->handle = handle;
    fn_release_clr_handle(previous);
    return 0;
}

int fn_refuse_property_delete(PyObject* self, const char* name) noexcept {
    PyErr_Format(PyExc_TypeError, "cannot delete the '%s' property of '%.100s' objects", name,
                 Py_TYPE(self)->tp_name);
    return -1;
}

int fn_install_type_member(PyTypeObject* owner, const char* name, PyObject* descriptor) noexcept {
    PyRef held(descriptor);
    if (!held || PyDict_SetItemString(owner->tp_dict, name, held.get()) < 0) {
        PyShlErr_TypeInitializationInternalError(kCodeAddMember, owner->tp_name, name);
        return -1;
    }
    PyType_Modified(owner);
    return 0;
}

}  // namespace tovrin
