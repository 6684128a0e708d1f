// Arguments whose converter may have to make a Python object first.
#pragma once

#include <Python.h>

#include "runtime/py_ref.h"

namespace tovrin {

// Holds the managed value passed to a call together with the temporary Python
// object it was taken from. The handle inside the temporary is valid only while
// the temporary lives, so the holder must outlive the managed call: declare it
// in the calling scope, before the call. (The reflection module's Type
// converter turns a wrapper class into its Type object this way.)
class PyInterimArgBuilder {
public:
    PyInterimArgBuilder() = default;
    PyInterimArgBuilder(const PyInterimArgBuilder&) = delete;
    PyInterimArgBuilder& operator=(const PyInterimArgBuilder&) = delete;

    void* value() const { return m_value; }
    void** value_ptr() { return &m_value; }
    void set_value(void* value) { m_value = value; }

    PyObject* temporary() const { return m_temporary.get(); }
    // Takes a new reference over; a temporary held before is released.
    void set_temporary(PyObject* owned) { m_temporary.reset(owned); }

private:
    void* m_value = nullptr;
    PyRef m_temporary;
};

}  // namespace tovrin
