/*
 * Assembles the `_wrpgen` package module and holds the non-template half of what the interop
 * wrapper kinds share. A kind's validity state, built from its own host and its dependencies, is
 * checked before an object is created or a managed cast runs. The cast templates then call a
 * delegate and pass its status and out handle to the outcome functions here, which either wrap the
 * handle or release it. The two function pointers start null and must be filled at start-up before
 * casts can give results.
 */
#include "runtime/py_common_wrappers.h"

#include "host/exchange_host.h"
#include "runtime/py_exception_chaining.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_import_once.h"
#include "runtime/py_interop_wrappers.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

PyObject* (*PyShCastOpResult_New)(int32_t success, PyObject* item) = nullptr;
int (*wrpPyl_trancaps_py_to_clr_359C4ED8_Object)(PyObject* object, void** handle) = nullptr;

// ---- the package module ----------------------------------------------------

namespace {

// The name stays null until the builder fills it, because it is computed at run time. The size of
// -1 tells Python that the module keeps its state in globals and does not support
// sub-interpreters.
PyModuleDef wrpgen_definition = {
    PyModuleDef_HEAD_INIT, nullptr, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

TOVRIN_IMPORT_ONCE
PyObject* wrpPye_mlit_FFFFFFFF_common_wrappers(PyObject* parent) noexcept {
    static const char* const wrpgen_name = module_type_name("_wrpgen");
    wrpgen_definition.m_name = wrpgen_name;
    PyObject* wrpgen = PyModule_Create2(&wrpgen_definition, 1013);
    if (wrpgen == nullptr) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, wrpgen_name);
    const char* parent_name = PyModule_GetName(parent);
    // PyModule_AddObject takes over the reference only when it succeeds, so the failure branch
    // still owns `wrpgen` and must release it. A null parent name skips the attachment and ends in
    // the same branch.
    if (parent_name == nullptr || PyModule_AddObject(parent, "_wrpgen", wrpgen) < 0) {
        PyShlErr_ModuleInitializationInternalError(kCodeAddSubModule, parent_name ? parent_name : "?", wrpgen_name);
        Py_DECREF(wrpgen);
        return nullptr;
    }
    // From here on `_wrpgen` belongs to the parent: a failure releases only the
    // sub-module that is not attached yet.
    PyObject* interop = wrpPye_mlit_FFFFFFFF_interop_wrappers();
    if (interop == nullptr) return nullptr;
    if (PyModule_AddObject(wrpgen, "_interop", interop) < 0) {
        PyShlErr_ModuleInitializationInternalError(kCodeAddSubModule, wrpgen_name, PyModule_GetName(interop));
        Py_DECREF(interop);
        return nullptr;
    }
    // The builder is declared weak, so its address is null in a module that defines none; calling
    // it untested would jump to null.
    if (wrpPygn_mlit_FFFFFFFF_generic_wrappers == nullptr) {
        PyErr_SetString(PyExc_SystemError, "the module has no generic builder");
        return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, wrpgen_name);
    }
    PyObject* generic = wrpPygn_mlit_FFFFFFFF_generic_wrappers();
    if (generic == nullptr) return nullptr;
    if (PyModule_AddObject(wrpgen, "_generic", generic) < 0) {
        const char* generic_name = PyModule_GetName(generic);
        PyShlErr_ModuleInitializationInternalError(kCodeAddSubModule, wrpgen_name, generic_name ? generic_name : "?");
        Py_DECREF(generic);
        return nullptr;
    }
    return wrpgen;
}

// ---- validity state ------------------------------------------------------------

PyHostState wrpPye_build_host_state(PyOwnHostTest own, std::initializer_list<PyOwnHostTest> dependencies) {
    PyHostState state;
    if (own(state.message)) {
        state.not_valid = 1;
        return state;
    }
    // Stops at the first failure, so the message and the flags describe the same host. With three
    // dependencies of which the second fails, not_valid and inherited both become 1 and the third
    // is never asked. A failure of the own host has already returned above with inherited still 0.
    for (PyOwnHostTest dependency : dependencies) {
        if (dependency(state.message)) {
            state.not_valid = 1;
            state.inherited = 1;
            break;
        }
    }
    return state;
}

bool wrpPye_raise_host_state(const PyHostState& state) noexcept {
    if (!state.not_valid) return false;
    // The host's own message is raised first because the general one is chained on top of it.
    PyErr_SetString(PyExc_TypeError, state.message.c_str());
    if (state.inherited) PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return true;
}

bool wrpPye_read_host_state(const PyHostState& state, std::string& message) noexcept {
    if (!state.not_valid) return false;
    try {
        message = state.message;
    } catch (...) {
        // Out of memory while copying a message: the answer still stands.
    }
    return true;
}

// Allocates through the type passed in, so a Python subclass gets its own size. The state is
// checked before allocation, which means a refused kind leaves no half-made object to release.
PyObject* wrpPye_new_interop_object(PyTypeObject* type, const PyHostState& state) noexcept {
    if (wrpPye_raise_host_state(state)) return nullptr;
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) return nullptr;
    reinterpret_cast<PyClrObject*>(object)->handle = nullptr;
    return object;
}

// ---- the cast protocol -----------------------------------------------------------

void fn_release_clr_handle(void* handle) noexcept {
    if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
}

// An unsuccessful result drops `item` whatever was passed. The caller keeps its own reference to
// `item` and releases it after this returns.
PyObject* wrpPye_cast_result(bool success, PyObject* item) noexcept {
    if (PyShCastOpResult_New == nullptr) {
        PyErr_SetString(PyExc_SystemError, "the cast results of tovrin.sweepa are not imported");
        return nullptr;
    }
    return PyShCastOpResult_New(success ? 1 : 0, success ? item : nullptr);
}

// Both early exits release the handle, since no Python object will own it. For example, status 1
// with an error pending still returns null.
PyObject* wrpPye_type_result(int32_t status, void* type_handle) noexcept {
    // A status with an error pending is a failure, whatever its value.
    (void)status;
    if (PyErr_Occurred()) {
        fn_release_clr_handle(type_handle);
        return nullptr;
    }
    if (wrpPyl_convcaps_clr_to_py_C08ECFAB_Type == nullptr) {
        fn_release_clr_handle(type_handle);
        PyErr_SetString(PyExc_SystemError, "the Type conversion of tovrin.mirrox is not imported");
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(type_handle);
}

// Status 0 without an error is an ordinary refusal and gives an unsuccessful result object. Status
// 0 or -1 with an error pending gives null and leaves that error for the caller.
PyObject* wrpPye_cast_outcome(int32_t status, void* out, PyTypeObject* type) noexcept {
    if (status == 0 || (status == -1 && PyErr_Occurred())) {
        // The managed side hands nothing over with a failed cast; a handle it
        // wrote anyway must not stay live.
        fn_release_clr_handle(out);
        if (status == 0 && !PyErr_Occurred()) return wrpPye_cast_result(false, nullptr);
        return nullptr;
    }
    // Holds the new wrapper's reference until the function returns, so it is dropped whether or
    // not the result object could be made.
    PyRef item(fn_conv_clr_clsobj_to_py_clsobj(out, type));
    if (!item) return nullptr;
    return wrpPye_cast_result(true, item.get());
}

PyObject* wrpPye_cast_outcome_with(int32_t status, void* out, PyHandleWrap wrap) noexcept {
    // Refusal and failure share the release; the pending error then tells them apart.
    if (PyErr_Occurred() || status == 0) {
        fn_release_clr_handle(out);
        return PyErr_Occurred() ? nullptr : wrpPye_cast_result(false, nullptr);
    }
    PyRef item(wrap(out));
    if (!item) return nullptr;
    return wrpPye_cast_result(true, item.get());
}

PyObject* wrpPye_reinterpret_outcome(int32_t status, void* out, PyHandleWrap wrap) noexcept {
    (void)status;  // 0 means failure only together with an error
    if (PyErr_Occurred()) {
        fn_release_clr_handle(out);
        return nullptr;
    }
    return wrap(out);
}

PyObject* wrpPye_reinterpret_refused(PyObject* object, PyTypeObject* type) noexcept {
    PyErr_Format(PyExc_TypeError, "cannot convert from  '%.100s' to '%.100s'", Py_TYPE(object)->tp_name,
                 type->tp_name);
    return nullptr;
}

// A start-up slot that is still null takes the same path as a refused object, so the caller sees
// one kind of TypeError in both cases.
bool wrpPye_reinterpret_handle(PyObject* object, void** handle) noexcept {
    // Reinterpretation starts from a plain managed Object only: the error of
    // the extraction is replaced, not chained.
    if (wrpPyl_trancaps_py_to_clr_359C4ED8_Object != nullptr &&
        wrpPyl_trancaps_py_to_clr_359C4ED8_Object(object, handle) == 1) {
        return true;
    }
    PyErr_Clear();
    PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                 Py_TYPE(object)->tp_name);
    return false;
}

// Goes from cheap checks to costly ones. The validity state is raised only when the managed side
// has to be asked, so None and exact instances pass even for a kind whose host failed. The handle
// stored in `arg` is the object's own, with no reference taken, so the object must outlive the use
// of `arg`.
int wrpPye_conv_py_to_clr_interop_kind(PyObject* object, VariantArg* arg, PyTypeObject* type,
                                       const PyHostState& state, int32_t (*is_assignable)(const VariantArg*),
                                       int (*fallback)(PyObject*), const char* message) noexcept {
    // The kinds of these converters: 0 a class handle (null for None), 1 a
    // structure handle, 2 the Python object itself.
    if (object == Py_None) {
        arg->kind = 0;
        arg->value = nullptr;
        return 1;
    }
    // Compares for the exact type; an instance of a subclass goes on to the steps below.
    if (Py_TYPE(object) == type) {
        arg->kind = 0;
        arg->value = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
    if (fn_take_marked_instance(object, type, arg)) return 1;
    VariantArg wrapper{};
    // Converts into a local, so `arg` is not overwritten by a wrapper that turns out not to be
    // assignable. Such a wrapper ends in the TypeError and is never offered to `fallback`, which
    // sees only objects that failed this conversion.
    if (fn_conv_py_obj_to_clr_gen_not_null_handle(object, &wrapper)) {
        if (wrpPye_raise_host_state(state)) return 0;
        int32_t answer = is_assignable(&wrapper);
        if (PyErr_Occurred()) return 0;
        if (answer != 0) {
            *arg = wrapper;
            return 1;
        }
    } else if (fallback != nullptr && fallback(object)) {
        arg->kind = 2;
        arg->value = object;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, message, Py_TYPE(object)->tp_name);
    return 0;
}

TOVRIN_IMPORT_ONCE
void wrpPye_fill_interop_type_slots(PyTypeObject* type) noexcept {
    type->tp_dealloc = wrapClrObject_tp_dealloc;
    // Set together with the comparison slot: Python makes a type unhashable when it defines
    // comparison but leaves the hash slot empty.
    type->tp_hash = wrapClrObject_hash;
    type->tp_richcompare = wrapClrObject_tp_richcompare;
    type->tp_init = wrapClrObject_tp_init_fault;
}

}  // namespace tovrin
