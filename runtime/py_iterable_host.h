// The delegate host of the enumerable kind (`_IterableWrapper`).
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_genesis_conv.h"
#include "runtime/py_interop_host.h"

namespace tovrin {

struct PyIterableMembers {
    int32_t (*m_GetEnumerator)(void* handle, PyObjectOutArg* out) = nullptr;
    void* (*m_CreateInstanceFromPyIterable)(PyObject* iterable) = nullptr;
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;

    void bind(DelegateBinder& b) {
        b.bind("GetEnumerator", m_GetEnumerator);
        b.bind("CreateInstanceFromPyIterable", m_CreateInstanceFromPyIterable);
        bind_interface_cast_members(b, *this);
    }

    // Negative on failure (the managed exception then pending); otherwise
    // `out` holds the enumerator handle, owned by the caller, and its type key.
    int32_t GetEnumerator(void* handle, PyObjectOutArg* out) const { return m_GetEnumerator(handle, out); }
    // Bound with the kind (its absence makes the kind unusable); nothing native calls it.
    void* CreateInstanceFromPyIterable(PyObject* iterable) const { return m_CreateInstanceFromPyIterable(iterable); }
};

class PyHost_ph_Iterable final : public PyInteropHost<PyHost_ph_Iterable, PyIterableMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiEnumerable";

private:
    friend class PyInteropHost<PyHost_ph_Iterable, PyIterableMembers>;
    PyHost_ph_Iterable() = default;
};

}  // namespace tovrin
