#include "runtime/py_overload_trial.h"

#include "runtime/py_common_wrappers.h"
#include "runtime/py_compat.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_ref.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

namespace {

// The overloads tried so far, in order: each either failed to parse, its
// error kept as it was raised and only normalised if every overload fails
// (most calls resolve on a later overload, and building exception objects
// for the failed trials would be wasted), or was passed over in the probe.
// Only the slots reached are ever written or released.
class TrialFailures {
public:
    TrialFailures() = default;
    TrialFailures(const TrialFailures&) = delete;
    TrialFailures& operator=(const TrialFailures&) = delete;
    ~TrialFailures() {
        for (int i = 0; i < reached_; ++i) {
            Py_XDECREF(types_[i]);
            Py_XDECREF(values_[i]);
        }
    }

    // Overload `i` (the next one, or one passed over) failed with the pending error.
    void take(int i) {
        reach(i);
        PyObject* traceback = nullptr;
        Py_XDECREF(types_[i]);
        Py_XDECREF(values_[i]);
        PyErr_Fetch(&types_[i], &values_[i], &traceback);
        Py_XDECREF(traceback);
        passed_over_[i] = false;
    }
    void pass_over(int i) {
        reach(i);
        passed_over_[i] = true;
    }
    bool passed_over(int i) const { return passed_over_[i]; }

    // TypeError with the list of the texts of the first `count` failures.
    void raise(int count) {
        PyRef texts(PyList_New(count));
        if (!texts) return;
        for (int i = 0; i < count; ++i) {
            PyObject* text = text_of(i);
            if (text == nullptr) return;
            PyList_SET_ITEM(texts.get(), i, text);
        }
        PyErr_SetObject(PyExc_TypeError, texts.get());
    }

private:
    void reach(int i) {
        for (; reached_ <= i; ++reached_) {
            types_[reached_] = nullptr;
            values_[reached_] = nullptr;
            passed_over_[reached_] = false;
        }
    }

    // str() of failure `i`'s value; null with an error set.
    PyObject* text_of(int i) {
        PyObject* traceback = nullptr;
        PyErr_NormalizeException(&types_[i], &values_[i], &traceback);
        Py_XDECREF(traceback);
        return PyObject_Str(values_[i] != nullptr ? values_[i] : Py_None);
    }

    PyObject* types_[kMaxOverloads];
    PyObject* values_[kMaxOverloads];
    bool passed_over_[kMaxOverloads];
    int reached_ = 0;
};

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

// An overload's outcome when it failed to parse: true when the trial goes on
// (the failure is kept), false when its error is the call's outcome.
bool keep_failure(TrialFailures* failures, int i) {
    PyObject* raised = PyErr_Occurred();
    if (raised == nullptr) {
        PyErr_SetString(PyExc_SystemError, "an overload failed to parse without an error");
        return false;
    }
    if (!is_mismatch(raised)) return false;
    failures->take(i);
    return true;
}

template <class Fn, class R>
bool run_trial(const Fn* overloads, int count, R* result, PyObject* self, PyCallArgs& call) {
    TrialFailures failures;
    if (count > kMaxOverloads) count = kMaxOverloads;
    for (int i = 0; i < count; ++i) {
        PyTrial trial;
        trial.probe = true;
        R outcome = overloads[i](self, call, &trial);
        if (trial.parsed) {
            *result = outcome;
            return true;
        }
        if (trial.passed_over && !PyErr_Occurred()) {
            failures.pass_over(i);
        } else if (!keep_failure(&failures, i)) {
            return false;
        }
    }
    // No overload fits. Those passed over parse now, in their order, so that
    // the error lists every overload's own text as the parser words it.
    for (int i = 0; i < count; ++i) {
        if (!failures.passed_over(i)) continue;
        PyTrial trial;
        R outcome = overloads[i](self, call, &trial);
        if (trial.parsed) {  // a probe passes over only what cannot parse
            *result = outcome;
            return true;
        }
        if (!keep_failure(&failures, i)) return false;
    }
    failures.raise(count);
    return false;
}

}  // namespace

PyObject* fn_run_overload_trial(PyObject* self, PyCallArgs& call, const PyOverloadFn* overloads, int count) {
    PyObject* result = nullptr;
    return run_trial(overloads, count, &result, self, call) ? result : nullptr;
}

PyObject* fn_run_overload_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyOverloadFn* overloads,
                                int count) {
    PyCallArgs call(args, kwargs);
    return fn_run_overload_trial(self, call, overloads, count);
}

int fn_run_ctor_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyCtorFn* ctors, int count) {
    PyCallArgs call(args, kwargs);
    int result = -1;
    return run_trial(ctors, count, &result, self, call) ? result : -1;
}

namespace {

// The parameter of `keywords[from..count)` a keyword names, or `count`.
int parameter_named(PyObject* name, const char* const* keywords, int from, int count) {
    int i = from;
    while (i < count && PyUnicode_CompareWithASCIIString(name, keywords[i]) != 0) ++i;
    return i;
}

}  // namespace

bool PyCallArgs::fit(const char* const* keywords, int count, PyObject** given) const noexcept {
    Py_ssize_t named = names_ != nullptr ? PyTuple_GET_SIZE(names_) : kwargs_ != nullptr ? PyDict_GET_SIZE(kwargs_) : 0;
    if (positional_ + named != count) return false;
    const int first = static_cast<int>(positional_);
    for (int i = 0; i < first; ++i) given[i] = values_[i];
    // Names are distinct, so `count` arguments that all land on a parameter
    // after the positional ones fill every parameter once.
    if (names_ != nullptr) {
        for (Py_ssize_t k = 0; k < named; ++k) {
            int i = parameter_named(PyTuple_GET_ITEM(names_, k), keywords, first, count);
            if (i == count) return false;
            given[i] = values_[positional_ + k];
        }
        return true;
    }
    Py_ssize_t position = 0;
    PyObject *key = nullptr, *value = nullptr;
    while (named > 0 && PyDict_Next(kwargs_, &position, &key, &value)) {
        if (!PyUnicode_Check(key)) return false;
        int i = parameter_named(key, keywords, first, count);
        if (i == count) return false;
        given[i] = value;
    }
    return true;
}

bool PyCallArgs::parser_form(PyObject** args, PyObject** kwargs) noexcept {
    if (args_ == nullptr) {
        made_args_.reset(PyTuple_New(positional_));
        if (!made_args_) return false;
        for (Py_ssize_t i = 0; i < positional_; ++i) {
            Py_INCREF(values_[i]);
            PyTuple_SET_ITEM(made_args_.get(), i, values_[i]);
        }
        if (names_ != nullptr && PyTuple_GET_SIZE(names_) > 0) {
            made_kwargs_.reset(PyDict_New());
            if (!made_kwargs_) return false;
            for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(names_); ++k) {
                if (PyDict_SetItem(made_kwargs_.get(), PyTuple_GET_ITEM(names_, k), values_[positional_ + k]) < 0) {
                    return false;
                }
            }
            kwargs_ = made_kwargs_.get();
        }
        args_ = made_args_.get();
    }
    *args = args_;
    *kwargs = kwargs_;
    return true;
}

bool fn_converter_failed(const char* member) noexcept {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "an argument of %s failed to convert without an error", member);
    return false;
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
