#include "runtime/py_var_convert.h"

#include <datetime.h>

#include "runtime/py_intern_id.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {
namespace {

// 1 when `object` is an instance of module.name, 0 when not, -1 with the
// error set when the type cannot be imported or the test itself fails. The
// type is looked up on every call: these modules may be reloaded or replaced.
int is_instance_of(PyObject* object, const char* module, PyObject* name) {
    PyRef type(PyShImport_ImportType(module, name));
    if (!type) return -1;
    return PyObject_IsInstance(object, type.get());
}

// Kinds that only an imported type tells: -1 with the error set, 0 when none
// fits, else the kind. A DecimalTuple is tested first: it is also a tuple.
int32_t classify_imported(PyObject* object) {
    struct Candidate {
        const char* module;
        PyObject* name;
        int32_t kind;
    };
    const Candidate candidates[] = {
        {"decimal", PyWrpIdTypeName_DecimalTuple, kVariantDecimalTuple},
        {"decimal", PyWrpIdTypeName_Decimal, kVariantDecimal},
        {"uuid", PyWrpIdTypeName_Uuid, kVariantUuid},
    };
    for (const Candidate& candidate : candidates) {
        int found = is_instance_of(object, candidate.module, candidate.name);
        if (found != 0) return found < 0 ? -1 : candidate.kind;
    }
    return 0;
}

// Date and time kinds through the datetime C interface: -1 with the error set,
// 0 when none fits. A datetime is also a date, so it is tested before one.
int32_t classify_datetime(PyObject* object) {
    // Each translation unit has its own interface pointer; this one imports it
    // itself rather than rely on another converter having run first.
    PyDateTimeAPI = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
    if (PyDateTimeAPI == nullptr) return -1;
    if (PyDelta_Check(object)) return kVariantTimeDelta;
    if (PyDateTime_Check(object)) return kVariantDateTime;
    if (PyDate_Check(object)) return kVariantDate;
    if (PyTime_Check(object)) return kVariantTime;
    return 0;
}

// bytes and bytearray (subclasses too) and memoryview (which cannot be
// subclassed), each only when it really exports a buffer.
bool is_variant_buffer(PyObject* object) {
    bool candidate = PyBytes_Check(object) || PyByteArray_Check(object) || Py_TYPE(object) == &PyMemoryView_Type;
    return candidate && PyObject_CheckBuffer(object);
}

}  // namespace

int fn_conv_py_variant_to_clr_variant(PyObject* object, VariantArg* arg) noexcept {
    arg->value = object;
    if (object == Py_None) {
        arg->kind = kVariantNone;
        return 1;
    }
    if (PyBool_Check(object)) {
        arg->kind = kVariantBool;
        return 1;
    }
    if (PyLong_Check(object)) {
        arg->kind = kVariantInteger;
        return 1;
    }
    if (PyFloat_Check(object)) {
        arg->kind = kVariantFloat;
        return 1;
    }
    int32_t kind = classify_imported(object);
    if (kind == 0) kind = classify_datetime(object);
    if (kind < 0) return 0;
    if (kind > 0) {
        arg->kind = kind;
        return 1;
    }
    if (PyUnicode_Check(object)) {
        arg->kind = kVariantString;
        return 1;
    }
    if (is_variant_buffer(object)) {
        arg->kind = kVariantBytes;
        return 1;
    }
    if (PyList_CheckExact(object)) {
        arg->kind = kVariantList;
        return 1;
    }
    if (PyTuple_CheckExact(object)) {
        arg->kind = kVariantTuple;
        return 1;
    }
    // A wrapper of this module, or of any other module of the system: managed
    // handles are valid in every module. The marks alone are not enough for the
    // latter: a Python class can copy them, and its instances hold no handle.
    int wrapper_kind = 0;
    bool wrapper = fn_is_this_module_clr_instance(object, &wrapper_kind) ||
                   (fn_is_instance_has_host_markattr(object, &wrapper_kind) &&
                    fn_is_clr_wrapper_layout(Py_TYPE(object)));
    if (wrapper) {
        void* handle = reinterpret_cast<PyClrObject*>(object)->handle;
        if (handle != nullptr) {
            arg->kind = wrapper_kind + 1;
            arg->value = handle;
            return 1;
        }
    }
    PyErr_SetString(PyExc_TypeError, "unknown variant type");
    return 0;
}

}  // namespace tovrin
