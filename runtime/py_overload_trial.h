// What the members of generated wrapper types share beyond conversion: the
// overload trial of methods and constructors, the handle a constructor
// stores, the refusal to delete a property and the installation of members
// in a type's dictionary at start-up.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// One overload of a member: parses with its own keywords and converters and,
// when that succeeds, sets `parsed` and returns the call's outcome. On a parse
// failure `parsed` stays false and the parser's error is pending.
using PyOverloadFn = PyObject* (*)(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed);
using PyCtorFn = int (*)(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed);

constexpr int kMaxOverloads = 32;

// The first overload whose arguments parse decides the outcome; when none
// does, TypeError with the list of the parse failures' texts. Only a mismatch
// (TypeError, ValueError, OverflowError, IndexError, BufferError) moves on to
// the next overload. Not noexcept: the generated entry points that call it
// turn a C++ exception of an overload into a Python error.
PyObject* fn_run_overload_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyOverloadFn* overloads,
                                int count);
int fn_run_ctor_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyCtorFn* ctors, int count);

// A delegate that reported failure must have left a Python error; when it did
// not, SystemError names the member. Always null.
PyObject* fn_delegate_failed(const char* member) noexcept;

// Stores a constructed handle. A second __init__ replaces the handle the
// object held (released); when the constructor failed the object keeps it and
// whatever the failed call returned goes back. 0, or -1 with the error pending.
int fn_store_ctor_handle(PyObject* self, void* handle, const char* member) noexcept;

// A writable property is never deleted; no setter receives a missing value.
int fn_refuse_property_delete(PyObject* self, const char* name) noexcept;

// A delegate's boolean status: only its low byte carries the answer.
inline bool fn_low_byte(int32_t status) { return (static_cast<uint32_t>(status) & 0xFFu) != 0; }

// Stores a descriptor (a new reference, or null with an error) in the type's
// dictionary; 0, or -1 with ImportError code -1020 naming type and member.
int fn_install_type_member(PyTypeObject* owner, const char* name, PyObject* descriptor) noexcept;

}  // namespace tovrin
