// The oldest CPython C API the hand-written and generated sources are written
// for, and the shims that keep newer calls out of the builds below it.
//
// That API is CPython 3.5's. The document module is built from one source for
// every supported CPython version, 3.5 and 3.7 to 3.11, and a test build also
// builds the other modules for each of those interpreters it finds, because
// the document module imports them. So no source may use a C API call, macro,
// flag or field layout newer than 3.5's unless it sits behind a PY_VERSION_HEX
// check here, with a fallback that behaves the same. Call sites keep the newer
// names; below the version that brought them, this header supplies them.
//
// No 3.5 headers are at hand on the build machines; the test build compiles
// every module for CPython 3.6 (warnings as errors) when pyenv has it, as the
// nearest mechanical check. What 3.6 has and 3.5 lacks has to be found by
// reading; those shims are marked "(3.6)" below so that nobody drops one
// because the 3.6 build compiles without it.
//
// Newer than 3.5 and not used today (a use needs its shim here first):
// everything of 3.6 (PyErr_SetImportErrorSubclass, PyErr_ResourceWarning,
// PyOS_FSPath, PyExc_ModuleNotFoundError, the datetime fold, empty keyword
// names for positional-only parameters in PyArg_ParseTupleAndKeywords),
// Py_SETREF and Py_XSETREF (3.5.2), PyImport_GetModule, PyThread_tss_*,
// PyContext*, PyTraceMalloc_*, PyDateTime_TimeZone_UTC and
// PyTimeZone_FromOffset (3.7), the vector call API (3.8, 3.9),
// PyObject_CallNoArgs, PyObject_CallOneArg, PyObject_CallMethodNoArgs,
// Py_IS_TYPE, Py_SET_TYPE, Py_SET_SIZE, PyModule_AddType (3.9), Py_NewRef,
// PyModule_AddObjectRef, PyDateTime_DATE_GET_TZINFO (3.10). PyUnicode_AsUTF8
// returns `char*` before 3.7: take it as `const char*`. The Python modules the
// runtime calls into (enum, decimal, uuid, datetime, traceback, weakref, io)
// are used only as 3.5 has them.
#pragma once

#include <Python.h>

#if PY_VERSION_HEX < 0x03050000
#error "tovrin is written for the C API of CPython 3.5 and later"
#endif

// Each fallback with a body is also compiled under a name of its own in
// tovrin::compat on every version, so that a test (tests/modules/compat_probe)
// compares it with the interpreter's own.

// ---- dictionaries -------------------------------------------------------------

// PyDict_GET_SIZE: 3.7 (before, only the function PyDict_Size). The field the
// 3.7 macro reads.
namespace tovrin {
namespace compat {
inline Py_ssize_t dict_get_size(PyObject* dict) { return reinterpret_cast<PyDictObject*>(dict)->ma_used; }
}  // namespace compat
}  // namespace tovrin

#ifndef PyDict_GET_SIZE
#define PyDict_GET_SIZE(mp) tovrin::compat::dict_get_size(mp)
#endif

// ---- rich comparison ----------------------------------------------------------

// Py_RETURN_RICHCOMPARE: 3.8. The answers of the 3.8 macro (an operator it
// does not know, which it declares unreachable, gives NotImplemented).
namespace tovrin {
namespace compat {
template <class A, class B>
PyObject* rich_compare(const A& a, const B& b, int op) {
    bool answer;
    switch (op) {
    case Py_EQ: answer = a == b; break;
    case Py_NE: answer = a != b; break;
    case Py_LT: answer = a < b; break;
    case Py_GT: answer = a > b; break;
    case Py_LE: answer = a <= b; break;
    case Py_GE: answer = a >= b; break;
    default: Py_RETURN_NOTIMPLEMENTED;
    }
    return PyBool_FromLong(answer);
}
}  // namespace compat
}  // namespace tovrin

#ifndef Py_RETURN_RICHCOMPARE
#define Py_RETURN_RICHCOMPARE(val1, val2, op) return tovrin::compat::rich_compare((val1), (val2), (op))
#endif

// ---- slices (3.6) -------------------------------------------------------------

// PySlice_Unpack and PySlice_AdjustIndices: 3.6.1, and 3.5.4 in the 3.5
// series (the releases whose sliceobject.h declares them). Below those, the
// same two steps, as tovrin::compat::slice_unpack and slice_adjust_indices
// (compiled everywhere, so that a test compares them with the interpreter's):
// the slice's fields read through their index conversion (Python code may
// run, before the length is known), then clipped to a length.
namespace tovrin {
namespace compat {

// One field of a slice that is not None: its index value, clamped to
// Py_ssize_t. 1, or 0 with TypeError (or the index conversion's error).
inline int slice_index(PyObject* value, Py_ssize_t* out) {
    if (!PyIndex_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "slice indices must be integers or None or have an __index__ method");
        return 0;
    }
    Py_ssize_t x = PyNumber_AsSsize_t(value, nullptr);
    if (x == -1 && PyErr_Occurred()) return 0;
    *out = x;
    return 1;
}

inline int slice_unpack(PyObject* slice, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t* step) {
    auto* r = reinterpret_cast<PySliceObject*>(slice);
    if (r->step == Py_None) {
        *step = 1;
    } else {
        if (!slice_index(r->step, step)) return -1;
        if (*step == 0) {
            PyErr_SetString(PyExc_ValueError, "slice step cannot be zero");
            return -1;
        }
        // Kept negatable: a reversal may compute -step.
        if (*step < -PY_SSIZE_T_MAX) *step = -PY_SSIZE_T_MAX;
    }
    if (r->start == Py_None) {
        *start = *step < 0 ? PY_SSIZE_T_MAX : 0;
    } else if (!slice_index(r->start, start)) {
        return -1;
    }
    if (r->stop == Py_None) {
        *stop = *step < 0 ? PY_SSIZE_T_MIN : PY_SSIZE_T_MAX;
    } else if (!slice_index(r->stop, stop)) {
        return -1;
    }
    return 0;
}

inline Py_ssize_t slice_adjust_indices(Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t step) {
    auto clip = [length, step](Py_ssize_t* index) {
        if (*index < 0) {
            *index += length;
            if (*index < 0) *index = step < 0 ? -1 : 0;
        } else if (*index >= length) {
            *index = step < 0 ? length - 1 : length;
        }
    };
    clip(start);
    clip(stop);
    if (step < 0) return *stop < *start ? (*start - *stop - 1) / (-step) + 1 : 0;
    return *start < *stop ? (*stop - *start - 1) / step + 1 : 0;
}

}  // namespace compat
}  // namespace tovrin

#if PY_VERSION_HEX < 0x03050400 || (PY_VERSION_HEX >= 0x03060000 && PY_VERSION_HEX < 0x03060100)
inline int PySlice_Unpack(PyObject* slice, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t* step) {
    return tovrin::compat::slice_unpack(slice, start, stop, step);
}
inline Py_ssize_t PySlice_AdjustIndices(Py_ssize_t length, Py_ssize_t* start, Py_ssize_t* stop, Py_ssize_t step) {
    return tovrin::compat::slice_adjust_indices(length, start, stop, step);
}
#endif

// ---- definition tables ----------------------------------------------------------

namespace tovrin {

// The name and doc fields of PyGetSetDef and PyMemberDef are `char*` before
// 3.7 and `const char*` from then on; CPython never writes through them. A
// string constant goes into those fields through this.
#if PY_VERSION_HEX < 0x03070000
constexpr char* py_def_text(const char* text) { return const_cast<char*>(text); }
#else
constexpr const char* py_def_text(const char* text) { return text; }
#endif

}  // namespace tovrin

// ---- methods with parameters ------------------------------------------------------

// Generated methods with parameters take CPython's vector call with keywords
// (METH_FASTCALL | METH_KEYWORDS: the positional values, their count and a
// tuple of the keyword names whose values follow them) from 3.7, where that
// convention has this meaning. 3.5 has no METH_FASTCALL and 3.6's means
// something else, so below 3.7 the same functions take the tuple and the
// dictionary (METH_VARARGS | METH_KEYWORDS). Either way the function builds
// its PyCallArgs from TOVRIN_METH_CALL_ARGS and reads only that:
//
//   PyObject* fn(PyObject* self, TOVRIN_METH_CALL_PARAMS) noexcept {
//       PyCallArgs call(TOVRIN_METH_CALL_ARGS);
//   ...
//   {"name", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)), TOVRIN_METH_CALL_FLAGS, nullptr},
#if PY_VERSION_HEX >= 0x03070000
#define TOVRIN_METH_CALL_FLAGS (METH_FASTCALL | METH_KEYWORDS)
#define TOVRIN_METH_CALL_PARAMS PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames
#define TOVRIN_METH_CALL_ARGS args, nargs, kwnames
#else
#define TOVRIN_METH_CALL_FLAGS (METH_VARARGS | METH_KEYWORDS)
#define TOVRIN_METH_CALL_PARAMS PyObject *args, PyObject *kwargs
#define TOVRIN_METH_CALL_ARGS args, kwargs
#endif

// ---- the interpreter lock ----------------------------------------------------------

namespace tovrin {

// From 3.7 the interpreter creates its lock at start-up. Before, it exists
// only once something called PyEval_InitThreads (starting a Python thread
// does); until then releasing it releases nothing, and a thread Python does
// not know that enters through PyGILState_Ensure creates and takes it while
// the main thread may be running Python code. The module that hands the
// managed side the lock callbacks creates it first, so the lock behaves as
// from 3.7. (PyEval_InitThreads is deprecated from 3.9 and is not called
// there.)
inline void py_ensure_interpreter_lock() {
#if PY_VERSION_HEX < 0x03070000
    PyEval_InitThreads();
#endif
}

}  // namespace tovrin
