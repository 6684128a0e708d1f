// The delegate host of the disposable kind (`_IDisposableWrapper`). Disposal
// itself goes through the object host: this host binds the cast members only.
#pragma once

#include <cstdint>

#include "runtime/py_interop_host.h"

namespace tovrin {

struct PyDisposableMembers {
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;

    void bind(DelegateBinder& b) {
        bind_interface_cast_members(b, *this);
    }
};

class PyHost_ph_Disposable final : public PyInteropHost<PyHost_ph_Disposable, PyDisposableMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiDisposable";

private:
    friend class PyInteropHost<PyHost_ph_Disposable, PyDisposableMembers>;
    PyHost_ph_Disposable() = default;
};

}  // namespace tovrin
