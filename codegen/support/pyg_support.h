// What every generated wrapper type shares: the validity record, the overload
// trial, result and handle helpers, the cast-protocol steps and the argument
// converters of class types. Generated files call these; nothing here knows a
// particular type.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "runtime/py_genesis_conv.h"
#include "runtime/py_interim_arg_builder.h"
#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"

namespace tovrin {
namespace gen {

// ---- validity -------------------------------------------------------------------

// Whether a type can be used, computed once from its own host and the types it
// depends on; `inherited` when the failure lies in a dependency.
struct PyHostState {
    bool not_valid = false;
    bool inherited = false;
    std::string message;
};

template <class Host>
bool pyg_host_failed(std::string& message) {
    const Host* host = Host::get_instance();
    if (!host->is_not_valid()) return false;
    message = host->error_msg();
    return true;
}

// True when the type cannot be used, with its TypeError raised.
bool pyg_invalidate(const PyHostState& state) noexcept;

// A wrapper of an unusable type is never made: the creation slot checks first.
PyObject* pyg_tp_new(PyTypeObject* type, const PyHostState& state) noexcept;

// ---- calls and results ------------------------------------------------------------

// The cast-result constructor taken from "tovrin.sweepa._C_APIF" at start-up.
extern PyObject* (*PyShCastOpResult_New)(int32_t success, PyObject* item);

// A managed member that left nothing and reported no error.
PyObject* pyg_no_result(const char* member) noexcept;
// Handles and records of a call whose error is pending are not wrapped: they go back.
void pyg_release_handle(void* handle) noexcept;
void pyg_release_collection_arg(const PyCollectionArg& arg) noexcept;

// One overload of a member: parses with its own keywords and converters and,
// when that succeeds, sets `parsed` and returns the call's outcome. On a parse
// failure `parsed` stays false and the parser's error is pending.
using PyOverloadFn = PyObject* (*)(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed);
using PyCtorFn = int (*)(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed);

constexpr int kMaxOverloads = 32;

// The overload trial: the first overload whose arguments parse decides the
// outcome; when none does, TypeError with the list of the failure texts.
PyObject* pyg_run_overloads(PyObject* self, PyObject* args, PyObject* kwargs, const PyOverloadFn* overloads,
                            int count) noexcept;
int pyg_run_ctors(PyObject* self, PyObject* args, PyObject* kwargs, const PyCtorFn* ctors, int count) noexcept;

// Stores a constructed handle. A second __init__ replaces the handle the
// object held (released); when the constructor failed the object keeps it and
// whatever the failed call returned goes back. 0, or -1 with the error pending.
int pyg_store_ctor_handle(PyObject* self, void* handle, const char* member) noexcept;

// A writable property is never deleted; no setter receives a missing value.
int pyg_refuse_delete(PyObject* self, const char* name) noexcept;

// A delegate's status read as a one-byte boolean.
inline bool pyg_low_byte(int32_t status) { return (static_cast<uint32_t>(status) & 0xFFu) != 0; }

// ---- the cast protocol ---------------------------------------------------------------

using PyResultBuilder = PyObject* (*)(void* handle);

// The result of "btp_TypeOf" as a Type object.
PyObject* pyg_type_of_result(int32_t status, void* out) noexcept;
// "btp_CastTo"/"btp_CastAs": -1 with an error fails, 0 is an unsuccessful
// result, any other status wraps `out` as the cast's item.
PyObject* pyg_cast_result(int32_t status, void* out, PyResultBuilder wrap) noexcept;
PyObject* pyg_unsuccessful_cast() noexcept;
// "btp_ReInterpretObj": 0 with an error fails; otherwise the wrapped handle.
PyObject* pyg_reinterpret_result(int32_t status, void* out, PyResultBuilder wrap) noexcept;
// The argument check of every _reinterpret_obj: None or exactly an Object.
bool pyg_reinterpret_source(PyObject* object, void** handle) noexcept;
// Set by the module that owns Object (directly) or imports its capsule.
extern int (*pyg_object_strict_converter)(PyObject* object, void** handle);

// ---- converters of class types ----------------------------------------------------

// What a class converter needs of its type.
struct PyClassConvInfo {
    PyTypeObject* type;
    const char* name;              // <C> for "can't build <C> value from '%s'"
    bool (*invalidate)();          // true with the validity error raised
    int32_t (*is_assignable)(void* handle);
    int32_t (*is_assignable_variant)(const VariantArg* arg);  // for variant converters
};

// None, the type or a subtype, or an assignable class wrapper: a handle.
int pyg_conv_handle(PyObject* object, void** handle, const PyClassConvInfo& info) noexcept;
// As pyg_conv_handle; a class that carries the castable mark first becomes
// its _type_of() (the Type converter).
int pyg_conv_type_of(PyObject* object, PyInterimArgBuilder* target, const PyClassConvInfo& info) noexcept;
// As pyg_conv_handle; an instance whose type carries the mark Ellipsis first
// becomes its _as_uni_enum() (the Enum converter).
int pyg_conv_as_uni_enum(PyObject* object, PyInterimArgBuilder* target, const PyClassConvInfo& info) noexcept;
// None, the type or a subtype, or any class or structure wrapper the managed
// side finds assignable: a VariantArg (the Object converter).
int pyg_conv_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept;
// None, or exactly the type: its handle (the strict capsule converters).
int pyg_tran_strict(PyObject* object, void** handle, PyTypeObject* type, const char* name) noexcept;

// ---- start-up ---------------------------------------------------------------------------

// Stores a descriptor (a new reference, or null with an error) in the type's
// dictionary; 0, or -1 with ImportError code -1020 naming type and member.
int pyg_install_member(PyTypeObject* owner, const char* name, PyObject* descriptor) noexcept;

}  // namespace gen
}  // namespace tovrin
