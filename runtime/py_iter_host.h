// The delegate host of the enumerator kind (`_IterWrapper`).
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

namespace tovrin {

struct VariantArg;

class PyHost_ph_Iter {
public:
    static const PyHost_ph_Iter* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // 0 with a new reference to the next item in `item`, 1 at the end, any
    // other status on failure (the managed exception then pending).
    int32_t MoveNext(void* handle, PyObject** item) const { return m_MoveNext(handle, item); }
    int32_t btp_IsAssignable(const VariantArg* arg) const { return m_btp_IsAssignable(arg); }
    int32_t btp_TypeOf(void** out) const { return m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* arg, void** out) const { return m_btp_CastTo(arg, out); }
    int32_t btp_CastAs(const VariantArg* arg, void** out) const { return m_btp_CastAs(arg, out); }

private:
    PyHost_ph_Iter();

    int32_t (*m_MoveNext)(void* handle, PyObject** item) = nullptr;
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;
    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
