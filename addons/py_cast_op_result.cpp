/*
 * Implements the result object of a cast: a success flag paired with an item, both read-only from
 * Python. PyShAddOn_Init adds the type to the module, then publishes a two-slot capsule with the
 * constructor and the type test. Construction, type test and comparison all go through
 * cast_op_result_type(), so they agree on one type object.
 */
#include "addons/py_cast_op_result.h"

#include "runtime/py_compat.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

constexpr const char kCapsuleName[] = "tovrin.sweepa._C_APIF";

PyShCastOpResult* as_result(PyObject* object) { return reinterpret_cast<PyShCastOpResult*>(object); }

void wrpPye_tybm_dealloc(PyObject* self) {
    // Untracked first, so a collection set off by the releases below cannot traverse a
    // half-released object.
    PyObject_GC_UnTrack(self);
    Py_XDECREF(as_result(self)->success);
    Py_XDECREF(as_result(self)->item);
    PyObject_GC_Del(self);
}

int wrpPye_tybm_tp_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(as_result(self)->success);
    Py_VISIT(as_result(self)->item);
    return 0;
}

// Both fields feed the hash as both feed ==, and an unhashable item makes the result unhashable.
// Since -1 signals an error, a combined -1 becomes -2: field hashes 5 and -6 XOR to -1, so -2 is
// returned.
Py_hash_t wrpPye_tybm_tp_hash(PyObject* self) {
    Py_hash_t success_hash = PyObject_Hash(as_result(self)->success);
    if (success_hash == -1) return -1;
    Py_hash_t item_hash = PyObject_Hash(as_result(self)->item);
    if (item_hash == -1) return -1;
    Py_hash_t combined = success_hash ^ item_hash;
    return combined == -1 ? -2 : combined;
}

PyObject* wrpPye_tybm_tp_str(PyObject* self) {
    return PyUnicode_FromFormat("%S:%S", as_result(self)->success, as_result(self)->item);
}

PyTypeObject* cast_op_result_type();

PyObject* wrpPye_tybm_tp_richcompare(PyObject* self, PyObject* other, int op) {
    PyTypeObject* type = cast_op_result_type();
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(self) != type || Py_TYPE(other) != type) {
        Py_RETURN_NOTIMPLEMENTED;
    }
    // The flags are compared with the caller's own operator, so 1 under != already means they
    // differ. For (True, 3) != (True, 4) the flags give 0 and the items decide: True.
    int flags = PyObject_RichCompareBool(as_result(self)->success, as_result(other)->success, op);
    if (flags < 0) return nullptr;
    // ==: different flags are unequal; !=: different flags differ.
    if (op == Py_EQ && !flags) Py_RETURN_FALSE;
    if (op == Py_NE && flags) Py_RETURN_TRUE;
    return PyObject_RichCompare(as_result(self)->item, as_result(other)->item, op);
}

PyObject* wrpPye_bltp_success_getter(PyObject* self, void*) {
    Py_INCREF(as_result(self)->success);
    return as_result(self)->success;
}

PyObject* wrpPye_bltp_item_getter(PyObject* self, void*) {
    Py_INCREF(as_result(self)->item);
    return as_result(self)->item;
}

PyGetSetDef cast_op_result_getset[] = {
    {py_def_text("success"), wrpPye_bltp_success_getter, nullptr,
     py_def_text("represents the success of a 'cast' operation"), nullptr},
    {py_def_text("item"), wrpPye_bltp_item_getter, nullptr, py_def_text("resulting object of a 'cast' operation"),
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_cast_op_result_type() {
    PyTypeObject type = new_static_type("tovrin.sweepa._CastOpResultType", sizeof(PyShCastOpResult));
    type.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC;
    type.tp_doc = "Representation of a 'cast' operation result";
    type.tp_dealloc = wrpPye_tybm_dealloc;
    type.tp_traverse = wrpPye_tybm_tp_traverse;
    type.tp_hash = wrpPye_tybm_tp_hash;
    type.tp_str = wrpPye_tybm_tp_str;
    type.tp_richcompare = wrpPye_tybm_tp_richcompare;
    type.tp_getset = cast_op_result_getset;
    return type;
}

PyTypeObject* cast_op_result_type() {
    static PyTypeObject type = make_cast_op_result_type();
    return &type;
}

// Lives for the process: the capsule has no destructor.
void* capsule_table[2];

}  // namespace

// Returns a new reference and takes its own on the item. A failed cast drops the item, giving
// (False, None); success with a null item gives (True, None), so neither field is ever null.
PyObject* PyShCastOpResult_New(int32_t success, PyObject* item) noexcept {
    PyShCastOpResult* self = PyObject_GC_New(PyShCastOpResult, cast_op_result_type());
    if (self == nullptr) return nullptr;
    PyObject* flag = success ? Py_True : Py_False;
    PyObject* value = success && item != nullptr ? item : Py_None;
    Py_INCREF(flag);
    Py_INCREF(value);
    self->success = flag;
    self->item = value;
    // Tracked only once both fields are set, because the collector may traverse the object from
    // here on.
    PyObject_GC_Track(self);
    return reinterpret_cast<PyObject*>(self);
}

int32_t PyShCastOpResult_IsType(PyObject* object) noexcept {
    return object != nullptr && Py_TYPE(object) == cast_op_result_type() ? 1 : 0;
}

int PyShAddOn_Init(PyObject* module) {
    if (PyShModule_AddType(module, cast_op_result_type(), "_CastOpResultType") < 0) return -1;

    // The slot order is a contract with importing modules: tovrin.kernova reads the type test from
    // slot 1.
    capsule_table[0] = reinterpret_cast<void*>(&PyShCastOpResult_New);
    capsule_table[1] = reinterpret_cast<void*>(&PyShCastOpResult_IsType);
    PyObject* capsule = PyCapsule_New(capsule_table, kCapsuleName, nullptr);
    if (capsule == nullptr || PyModule_AddObject(module, "_C_APIF", capsule) < 0) {
        // PyModule_AddObject takes over the reference only on success, so after a failure it is
        // still ours to release.
        Py_XDECREF(capsule);
        PyShlErr_ModuleInitializationInternalError(kCodeAddCapsule, PyModule_GetDef(module)->m_name, kCapsuleName);
        return -1;
    }
    return 0;
}

}  // namespace tovrin
