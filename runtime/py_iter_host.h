// The delegate host of the enumerator kind (`_IterWrapper`).
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_interop_host.h"

namespace tovrin {

struct PyIterMembers {
    int32_t (*m_MoveNext)(void* handle, PyObject** item) = nullptr;
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;

    void bind(DelegateBinder& b) {
        b.bind("MoveNext", m_MoveNext);
        bind_interface_cast_members(b, *this);
    }

    // 0 with a new reference to the next item in `item`, 1 at the end, any
    // other status on failure (the managed exception then pending).
    int32_t MoveNext(void* handle, PyObject** item) const { return m_MoveNext(handle, item); }
};

class PyHost_ph_Iter final : public PyInteropHost<PyHost_ph_Iter, PyIterMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiEnumerator";

private:
    friend class PyInteropHost<PyHost_ph_Iter, PyIterMembers>;
    PyHost_ph_Iter() = default;
};

}  // namespace tovrin
