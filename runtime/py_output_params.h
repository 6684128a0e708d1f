// By-reference (out and ref) parameters, carried by a Python list: item 0 goes
// in, the managed side's output value comes back as item 0.
#pragma once

#include <Python.h>

#include <cstddef>

#include "runtime/py_nullable_conv.h"
#include "runtime/py_ref.h"

namespace tovrin {

// The argument record of a by-reference parameter. The target keeps what the
// caller initialised it to (for a variant: kind 0, null value) unless item 0
// carries a value, which the element converter then writes there.
struct PyParamByRef {
    PyParamByRef(PyArgConverter element_converter, void* element_target)
        : converter(element_converter), target(element_target) {}

    PyObject* list = nullptr;  // borrowed: the call's argument
    PyArgConverter converter;
    void* target;
    // Item 0 as converted. A converter may leave a borrowed pointer to it in
    // the target (a variant does), and other argument converters run Python
    // code that could take it out of the list before the managed call; the
    // record keeps it alive for as long as the call's arguments live.
    PyRef item;
};

// 1, or 0 with an error set (TypeError for anything but an exact list).
int fn_conv_py_parbyref_to_clr_parbyref(PyObject* object, PyParamByRef* arg) noexcept;

// Stores the output value (a new reference) as item 0 of the list, or appends
// it to an empty list. 0 when the list took the value over (the caller's
// reference is consumed); -1 with an error set, and the caller still owns the
// reference, whichever way the store failed.
int fn_push_parbyref_outvalue(PyObject* list, PyObject* value) noexcept;

// Scope guard for the Python objects a managed call hands back through out
// slots: the call writes new references into the slots, the caller marks
// those it passed on (from the first slot up), and whatever was not passed on
// is released when the guard goes, on every path.
template <std::size_t N>
class PyTrPyObjStack {
public:
    PyTrPyObjStack() = default;
    PyTrPyObjStack(const PyTrPyObjStack&) = delete;
    PyTrPyObjStack& operator=(const PyTrPyObjStack&) = delete;
    ~PyTrPyObjStack() {
        for (std::size_t i = m_handed_over; i < N; ++i) Py_XDECREF(m_slots[i]);
    }

    PyObject** operator[](std::size_t i) { return &m_slots[i]; }
    PyObject** get_buffer() { return m_slots; }
    PyTrPyObjStack& operator++() {
        if (m_handed_over < N) ++m_handed_over;
        return *this;
    }

private:
    PyObject* m_slots[N] = {};
    std::size_t m_handed_over = 0;
};

}  // namespace tovrin
