#include "runtime/py_exception_clr_host.h"

#include "runtime/py_exception_extensions.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_ref.h"

namespace tovrin {

namespace {

// The managed side builds both texts with the str builder; anything that is
// not a str (a builder that failed gives null) shows as the placeholder, since
// the formatter must only ever see str objects here.
PyObject* text_or_unknown(PyObject* text) {
    return text != nullptr && PyUnicode_Check(text) ? text : PyWrpIdTraceBack_Unknown;
}

}  // namespace

void on_clr_exception(PyObject* type_name, PyObject* message) noexcept {
    PyErr_Format(PyExc_RuntimeError, "Proxy error(%U): %U", text_or_unknown(type_name), text_or_unknown(message));
    Py_XDECREF(type_name);
    Py_XDECREF(message);
}

namespace {

// The standard formatter's text: the whole traceback block when there is a
// traceback, else the exception-only form. Null with an error set on failure.
PyObject* format_with_traceback_module(const PyErrorState& caught) {
    PyRef module(PyImport_ImportModule("traceback"));
    if (!module) {
        if (!PyErr_Occurred()) PyShlErr_UnableToImportModule("traceback");
        return nullptr;
    }
    bool with_traceback = caught.traceback != nullptr;
    PyRef format(PyObject_GetAttr(module.get(), with_traceback ? PyWrpIdTraceBack_FormatException
                                                               : PyWrpIdTraceBack_FormatExceptionOnly));
    if (!format || !PyCallable_Check(format.get())) return nullptr;
    PyRef lines(with_traceback
                    ? PyObject_CallFunctionObjArgs(format.get(), caught.type, caught.value, caught.traceback, nullptr)
                    : PyObject_CallFunctionObjArgs(format.get(), caught.type, caught.value, nullptr));
    if (!lines) return nullptr;
    return PyUnicode_Join(PyWrpIdStr_Empty, lines.get());
}

// "<qualified name>: <value text>", or "<qualified name>:" without a value.
PyObject* format_short(const PyErrorState& caught) {
    PyRef name;
    if (caught.type != nullptr) {
        PyRef qualname(PyObject_GetAttr(caught.type, PyWrpIdType_Qualname));
        if (qualname && PyUnicode_Check(qualname.get())) {
            name = std::move(qualname);
        } else {
            PyErr_Clear();
            name.reset(PyObject_Str(caught.type));
        }
    } else {
        name.reset(PyObject_Str(Py_None));
    }
    if (!name) return nullptr;
    if (caught.value == nullptr) return PyUnicode_FromFormat("%U:", name.get());
    PyRef value_text(PyObject_Str(caught.value));
    if (!value_text) return nullptr;
    return PyUnicode_FromFormat("%U: %U", name.get(), value_text.get());
}

}  // namespace

int32_t fn_catch_and_clear_py_error(PyObject** text_holder, PyStringArg* view) noexcept {
    if (!PyErr_Occurred()) return -1;
    PyErrorState caught = PyErrorState::fetch_normalized();

    PyRef text;
    PyErrorState set_aside;
    if (caught.value != nullptr) {
        text.reset(format_with_traceback_module(caught));
        if (!text && PyErr_Occurred()) set_aside = PyErrorState::fetch_normalized();
    }
    if (!text) text.reset(format_short(caught));
    caught.clear();

    int32_t result = -1;
    if (text && fn_conv_py_string_to_clr_string_value(text.get(), view)) {
        *text_holder = text.release();
        result = 0;
    }

    if (set_aside.type != nullptr) {
        if (PyErr_Occurred()) {
            set_aside.clear();
        } else {
            set_aside.restore();
        }
    }
    // Nothing can be raised to the managed side: report what is left.
    if (PyErr_Occurred()) PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    return result;
}

}  // namespace tovrin
