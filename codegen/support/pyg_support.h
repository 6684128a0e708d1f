// The names the generated wrapper types call, bound to the runtime's one
// implementation of each piece: the validity state, the creation slot, the
// overload trial, the cast protocol and the class converters all live in
// runtime/ and serve the built-in interop kinds as well. What remains here is
// only what the templates add on top (short names, the handle-wrapping form
// of the cast results, the release of a by-kind collection record).
#pragma once

#include <Python.h>

#include <cstdint>
#include <new>
#include <string>

#include "runtime/py_class_conv.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_compat.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_get_type_meth.h"
#include "runtime/py_interim_arg_builder.h"
#include "runtime/py_overload_trial.h"
#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"

namespace tovrin {
namespace gen {

// ---- the boundary -----------------------------------------------------------------

// Every entry point CPython calls runs its body through this: no C++
// exception crosses into the interpreter. Running out of memory becomes
// MemoryError, anything else SystemError naming the member.
template <class R, class Body>
R pyg_guarded(const char* member, R failure, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        PyErr_Format(PyExc_SystemError, "%s failed with a C++ exception", member);
    }
    return failure;
}

// ---- validity --------------------------------------------------------------------

template <class Host>
bool pyg_host_failed(std::string& message) {
    return wrpPye_own_host_failed<Host>(message);
}
inline bool pyg_invalidate(const PyHostState& state) noexcept { return wrpPye_raise_host_state(state); }
inline PyObject* pyg_tp_new(PyTypeObject* type, const PyHostState& state) noexcept {
    return wrpPye_new_interop_object(type, state);
}

// ---- calls and results -------------------------------------------------------------

inline PyObject* pyg_no_result(const char* member) noexcept { return fn_delegate_failed(member); }
inline void pyg_release_handle(void* handle) noexcept { fn_release_clr_handle(handle); }
// A System.Type element as the reflection module's `Type`, through the
// converter start-up took from its capsule.
inline PyObject* pyg_type_item(void* handle) noexcept {
    if (wrpPyl_convcaps_clr_to_py_C08ECFAB_Type == nullptr) {
        fn_release_clr_handle(handle);
        PyErr_SetString(PyExc_SystemError, "the reflection module's Type conversion is not available");
        return nullptr;
    }
    return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(handle);
}
// Kind 2 lends a Python object; the other kinds hand a managed handle over.
inline void pyg_release_collection_arg(const PyCollectionArg& arg) noexcept {
    if (arg.kind != 2) fn_release_clr_handle(arg.value);
}

using tovrin::kMaxOverloads;
using tovrin::PyCtorFn;
using tovrin::PyOverloadFn;
using tovrin::PyCallArgs;
using tovrin::PyTrial;
inline bool pyg_converter_failed(const char* member) noexcept { return fn_converter_failed(member); }
inline PyObject* pyg_run_overloads(PyObject* self, PyCallArgs& call, const PyOverloadFn* overloads, int count) {
    return fn_run_overload_trial(self, call, overloads, count);
}
inline int pyg_run_ctors(PyObject* self, PyObject* args, PyObject* kwargs, const PyCtorFn* ctors,
                         int count) {
    return fn_run_ctor_trial(self, args, kwargs, ctors, count);
}
inline int pyg_store_ctor_handle(PyObject* self, void* handle, const char* member) noexcept {
    return fn_store_ctor_handle(self, handle, member);
}
inline int pyg_refuse_delete(PyObject* self, const char* name) noexcept {
    return fn_refuse_property_delete(self, name);
}
inline bool pyg_low_byte(int32_t status) { return fn_low_byte(status); }

// ---- the cast protocol -------------------------------------------------------------

// The cast-result constructor and the strict Object extraction are the
// runtime's module-wide pointers, filled once at start-up.
using tovrin::PyShCastOpResult_New;
inline int (*&pyg_object_strict_converter)(PyObject*, void**) = wrpPyl_trancaps_py_to_clr_359C4ED8_Object;
using PyResultBuilder = PyHandleWrap;

inline PyObject* pyg_type_of_result(int32_t status, void* out) noexcept { return wrpPye_type_result(status, out); }
inline PyObject* pyg_cast_result(int32_t status, void* out, PyResultBuilder wrap) noexcept {
    return wrpPye_cast_outcome_with(status, out, wrap);
}
inline PyObject* pyg_unsuccessful_cast() noexcept { return wrpPye_cast_result(false, nullptr); }
// An interface's `_cast_as`: a negative status is a failure even when the
// managed side left no error, never a successful cast.
inline PyObject* pyg_interface_cast_as_result(int32_t status, void* out, PyResultBuilder wrap,
                                              const char* member) noexcept {
    if (status < 0 && !PyErr_Occurred()) {
        fn_release_clr_handle(out);
        return fn_delegate_failed(member);
    }
    return wrpPye_cast_outcome_with(status, out, wrap);
}
inline PyObject* pyg_reinterpret_result(int32_t status, void* out, PyResultBuilder wrap) noexcept {
    return wrpPye_reinterpret_outcome(status, out, wrap);
}
inline bool pyg_reinterpret_source(PyObject* object, void** handle) noexcept {
    return wrpPye_reinterpret_handle(object, handle);
}

// ---- converters of class types ----------------------------------------------------

using tovrin::PyClassConvInfo;
inline int pyg_conv_handle(PyObject* object, void** handle, const PyClassConvInfo& info) noexcept {
    return fn_conv_py_to_clr_class_handle(object, handle, info);
}
inline int pyg_conv_type_of(PyObject* object, PyInterimArgBuilder* target, const PyClassConvInfo& info) noexcept {
    return fn_conv_py_to_clr_class_type_of(object, target, info);
}
inline int pyg_conv_as_uni_enum(PyObject* object, PyInterimArgBuilder* target,
                                const PyClassConvInfo& info) noexcept {
    return fn_conv_py_to_clr_class_uni_enum(object, target, info);
}
inline int pyg_conv_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept {
    return fn_conv_py_to_clr_class_variant(object, arg, info);
}
inline int pyg_conv_struct(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept {
    return fn_conv_py_to_clr_struct_variant(object, arg, info);
}
inline int pyg_tran_strict(PyObject* object, void** handle, PyTypeObject* type, const char* name) noexcept {
    return fn_tran_py_to_clr_class_strict(object, handle, type, name);
}

// ---- start-up -------------------------------------------------------------------------

inline int pyg_install_member(PyTypeObject* owner, const char* name, PyObject* descriptor) noexcept {
    return fn_install_type_member(owner, name, descriptor);
}

}  // namespace gen
}  // namespace tovrin
