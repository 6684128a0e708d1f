// What the members of generated wrapper types share beyond conversion: the
// overload trial of methods and constructors, the handle a constructor
// stores, the refusal to delete a property and the installation of members
// in a type's dictionary at start-up.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_compat.h"
#include "runtime/py_ref.h"

namespace tovrin {

// The arguments of one call, as CPython handed them over: a vector call's
// positional values followed by one value per keyword name, or the tuple and
// dictionary of tp_init, the custom method types and, below 3.7, of every
// method (a method's entry point builds it from TOVRIN_METH_CALL_ARGS, see
// runtime/py_compat.h). The argument parser's tuple-and-dictionary form is
// made only when a misfit has to be described.
class PyCallArgs {
public:
    PyCallArgs(PyObject* const* values, Py_ssize_t positional, PyObject* names) noexcept
        : values_(values), positional_(positional), names_(names) {}
    PyCallArgs(PyObject* args, PyObject* kwargs) noexcept
        : values_(&PyTuple_GET_ITEM(args, 0)), positional_(PyTuple_GET_SIZE(args)), kwargs_(kwargs), args_(args) {}
    PyCallArgs(const PyCallArgs&) = delete;
    PyCallArgs& operator=(const PyCallArgs&) = delete;

    // Whether the arguments fill exactly the `count` parameters named by
    // `keywords`: no more positional arguments than parameters, every
    // keyword a parameter not given by position, none missing. Fills
    // `given` (borrowed) in parameter order. Runs no Python code and raises
    // nothing; a misfit is left to the argument parser to describe.
    bool fit(const char* const* keywords, int count, PyObject** given) const noexcept;

    // The tuple and dictionary (null without keywords) the argument parser
    // reads, borrowed. False with an error set.
    bool parser_form(PyObject** args, PyObject** kwargs) noexcept;

private:
    PyObject* const* values_;
    Py_ssize_t positional_;
    PyObject* names_ = nullptr;   // a vector call's keyword names
    PyObject* kwargs_ = nullptr;  // the dictionary of a tuple-and-dictionary call
    PyObject* args_ = nullptr;    // its tuple, or the one made for the parser
    PyRef made_args_;
    PyRef made_kwargs_;
};

// How one overload of a member is tried. An overload parses with its own
// keywords and converters and, when that succeeds, sets `parsed` and returns
// the call's outcome. On a parse failure `parsed` stays false and the
// parser's error is pending, except in a probe: there an overload that
// cannot fit (its parameters do not match the call's shape, or an argument's
// type alone refuses it) may set `passed_over` instead and leave no error,
// so that a group resolved on a later overload builds no error it drops.
struct PyTrial {
    bool probe = false;
    bool parsed = false;
    bool passed_over = false;
};
using PyOverloadFn = PyObject* (*)(PyObject* self, PyCallArgs& call, PyTrial* trial);
using PyCtorFn = int (*)(PyObject* self, PyCallArgs& call, PyTrial* trial);

constexpr int kMaxOverloads = 32;

// The first overload whose arguments parse decides the outcome; when none
// does, TypeError with the list of the parse failures' texts (an overload
// passed over in the probe is tried again then, for its parser's own text). Only a mismatch
// (TypeError, ValueError, OverflowError, IndexError, BufferError) moves on to
// the next overload. Not noexcept: the generated entry points that call it
// turn a C++ exception of an overload into a Python error.
PyObject* fn_run_overload_trial(PyObject* self, PyCallArgs& call, const PyOverloadFn* overloads, int count);
PyObject* fn_run_overload_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyOverloadFn* overloads,
                                int count);
int fn_run_ctor_trial(PyObject* self, PyObject* args, PyObject* kwargs, const PyCtorFn* ctors, int count);

// A converter that failed without an error (the parser would describe it):
// SystemError naming the member. Always false.
bool fn_converter_failed(const char* member) noexcept;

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
