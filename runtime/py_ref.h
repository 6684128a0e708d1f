// Owned Python references for hand-written runtime code.
#pragma once

#include <Python.h>

#include <utility>

namespace tovrin {

// Holds one strong reference and drops it on destruction.
class PyRef {
public:
    PyRef() = default;
    // Takes over the caller's reference without raising the count; a borrowed pointer must come in
    // through `borrow`, or the destructor drops a reference it does not own.
    explicit PyRef(PyObject* owned) : m_obj(owned) {}
    static PyRef borrow(PyObject* obj) {
        Py_XINCREF(obj);
        return PyRef(obj);
    }
    PyRef(const PyRef&) = delete;
    PyRef& operator=(const PyRef&) = delete;
    PyRef(PyRef&& other) noexcept : m_obj(other.release()) {}
    PyRef& operator=(PyRef&& other) noexcept {
        // `release` empties `other` before `reset` stores the pointer, so moving an object onto
        // itself keeps its reference.
        reset(other.release());
        return *this;
    }
    ~PyRef() { Py_XDECREF(m_obj); }

    PyObject* get() const { return m_obj; }
    explicit operator bool() const { return m_obj != nullptr; }
    PyObject* release() { return std::exchange(m_obj, nullptr); }
    void reset(PyObject* owned = nullptr) {
        // The new pointer is in place before the old one is dropped, since the drop can run Python
        // code that reaches this holder again.
        PyObject* old = std::exchange(m_obj, owned);
        Py_XDECREF(old);
    }

private:
    PyObject* m_obj = nullptr;
};

// The pending error, taken off the interpreter (normalised) until restored.
struct PyErrorState {
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;

    // The struct has no destructor: a fetched state must end in `restore` or `clear`, or its
    // references leak.
    static PyErrorState fetch_normalized() {
        PyErrorState state;
        PyErr_Fetch(&state.type, &state.value, &state.traceback);
        PyErr_NormalizeException(&state.type, &state.value, &state.traceback);
        return state;
    }
    void restore() {
        PyErr_Restore(type, value, traceback);
        // PyErr_Restore took over the three references, so a later `clear` must find nothing to
        // drop.
        type = value = traceback = nullptr;
    }
    void clear() {
        Py_CLEAR(type);
        Py_CLEAR(value);
        Py_CLEAR(traceback);
    }
};

}  // namespace tovrin
