// The delegate host of the disposable kind (`_IDisposableWrapper`). Disposal
// itself goes through the object host: this host binds the cast members only.
#pragma once

#include <cstdint>
#include <string>

namespace tovrin {

struct VariantArg;

class PyHost_ph_Disposable {
public:
    static const PyHost_ph_Disposable* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // Thin calls: every caller checks the kind's validity first.
    int32_t btp_IsAssignable(const VariantArg* arg) const { return m_btp_IsAssignable(arg); }
    int32_t btp_TypeOf(void** out) const { return m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* arg, void** out) const { return m_btp_CastTo(arg, out); }
    int32_t btp_CastAs(const VariantArg* arg, void** out) const { return m_btp_CastAs(arg, out); }

private:
    PyHost_ph_Disposable();

    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;
    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
