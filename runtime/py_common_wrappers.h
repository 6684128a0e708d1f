// The `_wrpgen` package module and what the built-in interop wrapper kinds
// share: their cached validity state, their creation slot and the cast
// protocol that every kind offers with one shape.
//
// A kind is described to the shared code by a small traits struct:
//
//   struct IterKind {
//       static PyTypeObject* type();                 // its Python type
//       static const PyHostState& state();           // its cached validity state
//       static const PyHost_ph_Iter* host();         // its delegate host (cast members below)
//       static constexpr bool kClassLike = false;    // class-like kinds take handles in
//                                                     // "btp_IsAssignable" and bind "btp_ReInterpretObj"
//   };
//
// and the kind's file then spells out its named functions with
// TOVRIN_INTEROP_CAST_FUNCTIONS(iter, IterKind) and puts
// TOVRIN_INTEROP_CAST_METHODS(iter) at the end of its method table.
#pragma once

#include <Python.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runtime/py_genesis_conv.h"
#include "runtime/py_get_type_meth.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

// ---- slots the module start-up fills ---------------------------------------

// Slot 0 of "tovrin.sweepa._C_APIF": the constructor of every cast result of
// this module. Null until the start-up imported the capsule.
extern PyObject* (*PyShCastOpResult_New)(int32_t success, PyObject* item);

// Slot 2 of "tovrin.mirrox._C_APIT_Object": the strict handle extraction of
// the reflection module's `Object` (1 with the handle, a null one for None;
// 0 with an error for anything else). The reflection module sets its own
// function; the other modules copy it from the capsule at start-up.
extern int (*wrpPyl_trancaps_py_to_clr_359C4ED8_Object)(PyObject* object, void** handle);

// ---- the package module ----------------------------------------------------

// Builds `_wrpgen` with `_interop` and `_generic` and attaches it to `parent`
// as "_wrpgen". Returns the module, owned by the parent (the caller does not
// release it), or null with an ImportError pending.
PyObject* wrpPye_mlit_FFFFFFFF_common_wrappers(PyObject* parent) noexcept;

// The module's generic builder: a new reference to `_generic`, or null with an
// ImportError. Each module that builds `_wrpgen` defines it; declared weak so
// that modules which never build `_wrpgen` link without one.
PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() noexcept __attribute__((weak));

// ---- validity state of a kind ---------------------------------------------

struct PyHostState {
    uint8_t not_valid = 0;
    uint8_t inherited = 0;  // the failure lies in a host the kind depends on
    std::string message;
};

// An own-host test (`wrpPye_is_not_valid_<kind>`): true when the host failed,
// with its message copied into the argument.
using PyOwnHostTest = bool (*)(std::string& message);

// The kind's own host first, then its dependencies in order; the first one
// that fails decides.
PyHostState wrpPye_build_host_state(PyOwnHostTest own, std::initializer_list<PyOwnHostTest> dependencies);

// Raises the state's TypeError (chained under "one or more refereced type is
// not initialized" for an inherited failure) and returns true; false, without
// touching the error state, for a usable kind.
bool wrpPye_raise_host_state(const PyHostState& state) noexcept;

// What an aggregate `wrpPye_is_not_valid_<kind>` answers from the state.
bool wrpPye_read_host_state(const PyHostState& state, std::string& message) noexcept;

// The creation slot's body: the validity check, then an empty wrapper whose
// handle the caller fills.
PyObject* wrpPye_new_interop_object(PyTypeObject* type, const PyHostState& state) noexcept;

// The own-host test of a host with `is_not_valid` and `error_msg`.
template <class Host>
bool wrpPye_own_host_failed(std::string& message) {
    const Host* host = Host::get_instance();
    if (!host->is_not_valid()) return false;
    message = host->error_msg();
    return true;
}

// ---- the cast protocol -------------------------------------------------------

PyObject* wrpPye_cast_result(bool success, PyObject* item) noexcept;
PyObject* wrpPye_type_result(int32_t status, void* type_handle) noexcept;
// "cannot convert from  '<argument type>' to '<T>'" of the interface-like kinds.
PyObject* wrpPye_reinterpret_refused(PyObject* object, PyTypeObject* type) noexcept;
// The argument check of the class-like kinds' `_reinterpret_obj`.
bool wrpPye_reinterpret_handle(PyObject* object, void** handle) noexcept;
// Releases a handle the native side will not wrap.
void fn_release_clr_handle(void* handle) noexcept;
// Wraps a cast's out handle as T itself; the cast result, or null.
PyObject* wrpPye_cast_outcome(int32_t status, void* out, PyTypeObject* type) noexcept;

// The same for kinds whose results another function builds (a new object, or
// null with the handle released). A status with an error pending is a
// failure whatever its value; 0 is an unsuccessful cast; anything else
// succeeds.
using PyHandleWrap = PyObject* (*)(void* handle);
PyObject* wrpPye_cast_outcome_with(int32_t status, void* out, PyHandleWrap wrap) noexcept;
// "btp_ReInterpretObj" of those kinds: an error pending fails, otherwise the
// out handle wrapped.
PyObject* wrpPye_reinterpret_outcome(int32_t status, void* out, PyHandleWrap wrap) noexcept;

template <class Kind>
struct PyInteropCasts {
    static PyObject* type_of(PyObject*, PyObject*) noexcept {
        if (wrpPye_raise_host_state(Kind::state())) return nullptr;
        void* out = nullptr;
        int32_t status = Kind::host()->btp_TypeOf(&out);
        return wrpPye_type_result(status, out);
    }

    // `_cast_to` takes None (a null object) as the managed cast does;
    // `_cast_as` takes only a wrapped object, so None gives no result.
    template <int32_t (*Delegate)(const VariantArg*, void**), bool kNoneAccepted>
    static PyObject* cast(PyObject*, PyObject* object) noexcept {
        if (wrpPye_raise_host_state(Kind::state())) return nullptr;
        VariantArg arg{};
        int converted = kNoneAccepted ? fn_conv_py_obj_to_clr_gen_handle(object, &arg)
                                      : fn_conv_py_obj_to_clr_gen_not_null_handle(object, &arg);
        if (!converted) return wrpPye_cast_result(false, nullptr);
        void* out = nullptr;
        int32_t status = Delegate(&arg, &out);
        return wrpPye_cast_outcome(status, out, Kind::type());
    }

    static int32_t call_cast_to(const VariantArg* arg, void** out) { return Kind::host()->btp_CastTo(arg, out); }
    static int32_t call_cast_as(const VariantArg* arg, void** out) { return Kind::host()->btp_CastAs(arg, out); }

    static PyObject* cast_to(PyObject* self, PyObject* object) noexcept {
        return cast<&call_cast_to, true>(self, object);
    }
    static PyObject* cast_as(PyObject* self, PyObject* object) noexcept {
        return cast<&call_cast_as, false>(self, object);
    }

    // A managed object never converts into an interop wrapper from its side.
    static PyObject* cast_from(PyObject*, PyObject*) noexcept { return wrpPye_cast_result(false, nullptr); }

    static PyObject* is_assignable(PyObject*, PyObject* object) noexcept {
        if (wrpPye_raise_host_state(Kind::state())) return nullptr;
        VariantArg arg{};
        if (!fn_conv_py_obj_to_clr_gen_not_null_handle(object, &arg)) Py_RETURN_FALSE;
        int32_t answer = 0;
        if constexpr (Kind::kClassLike) {
            answer = Kind::host()->btp_IsAssignable(arg.value);
        } else {
            answer = Kind::host()->btp_IsAssignable(&arg);
        }
        if (PyErr_Occurred()) return nullptr;
        return PyBool_FromLong(answer != 0);
    }

    static PyObject* reinterpret_obj(PyObject*, PyObject* object) noexcept {
        if constexpr (Kind::kClassLike) {
            if (wrpPye_raise_host_state(Kind::state())) return nullptr;
            void* handle = nullptr;
            if (!wrpPye_reinterpret_handle(object, &handle)) return nullptr;
            void* out = nullptr;
            if (Kind::host()->btp_ReInterpretObj(handle, &out) == 0 && PyErr_Occurred()) {
                // A failed call hands nothing over, but a handle written
                // before the failure must not stay live.
                if (out != nullptr) fn_release_clr_handle(out);
                return nullptr;
            }
            return fn_conv_clr_clsobj_to_py_clsobj(out, Kind::type());
        } else {
            return wrpPye_reinterpret_refused(object, Kind::type());
        }
    }
};

// The named cast functions of a kind (`wrpPye_bltp_<kind>_type_of` ...).
#define TOVRIN_INTEROP_CAST_FUNCTIONS(kind, Kind)                                                                \
    PyObject* wrpPye_bltp_##kind##_type_of(PyObject* s, PyObject* a) noexcept {                                  \
        return ::tovrin::PyInteropCasts<Kind>::type_of(s, a);                                                    \
    }                                                                                                            \
    PyObject* wrpPye_bltp_##kind##_cast_to(PyObject* s, PyObject* a) noexcept {                                  \
        return ::tovrin::PyInteropCasts<Kind>::cast_to(s, a);                                                    \
    }                                                                                                            \
    PyObject* wrpPye_bltp_##kind##_cast_from(PyObject* s, PyObject* a) noexcept {                                \
        return ::tovrin::PyInteropCasts<Kind>::cast_from(s, a);                                                  \
    }                                                                                                            \
    PyObject* wrpPygn_bltp_##kind##_is_assignable(PyObject* s, PyObject* a) noexcept {                           \
        return ::tovrin::PyInteropCasts<Kind>::is_assignable(s, a);                                              \
    }                                                                                                            \
    PyObject* wrpPye_bltp_##kind##_reinterpret_obj(PyObject* s, PyObject* a) noexcept {                          \
        return ::tovrin::PyInteropCasts<Kind>::reinterpret_obj(s, a);                                            \
    }                                                                                                            \
    PyObject* wrpPye_bltp_##kind##_cast_as(PyObject* s, PyObject* a) noexcept {                                  \
        return ::tovrin::PyInteropCasts<Kind>::cast_as(s, a);                                                    \
    }

// The cast members at the end of a kind's method table, in their fixed order.
#define TOVRIN_INTEROP_CAST_METHODS(kind)                                                                        \
    {"get_type", ::tovrin::wrapClrObject_get_type, METH_NOARGS, nullptr},                                        \
        {"_type_of", wrpPye_bltp_##kind##_type_of, METH_NOARGS | METH_STATIC, nullptr},                          \
        {"_cast_to", wrpPye_bltp_##kind##_cast_to, METH_O | METH_STATIC, nullptr},                               \
        {"_cast_from", wrpPye_bltp_##kind##_cast_from, METH_O, nullptr},                                         \
        {"_is_assignable", wrpPygn_bltp_##kind##_is_assignable, METH_O | METH_STATIC, nullptr},                  \
        {"_reinterpret_obj", wrpPye_bltp_##kind##_reinterpret_obj, METH_O | METH_STATIC, nullptr},               \
        {"_cast_as", wrpPye_bltp_##kind##_cast_as, METH_O | METH_STATIC, nullptr}

// ---- argument converters of the interface-like kinds -------------------------

// The converter steps that the disposable, enumerator and enumerable kinds
// share: None; exactly `type`; a wrapper of this module that lists `type` in
// its additional interfaces; any wrapper the managed side calls assignable
// (after the kind's validity check); else the kind's Python fallback (kind 2,
// the object borrowed) when it has one; else TypeError `message` % type name.
// 1 on success, 0 with an error.
int wrpPye_conv_py_to_clr_interop_kind(PyObject* object, VariantArg* arg, PyTypeObject* type,
                                       const PyHostState& state, int32_t (*is_assignable)(const VariantArg*),
                                       int (*fallback)(PyObject*), const char* message) noexcept;

// The type slots every interop wrapper type but the buffer view shares; the
// kind's file adds its creation slot, methods and protocols.
void wrpPye_fill_interop_type_slots(PyTypeObject* type) noexcept;

}  // namespace tovrin
