// The delegate host of the enumerable kind (`_IterableWrapper`).
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "runtime/py_genesis_conv.h"

namespace tovrin {

struct VariantArg;

class PyHost_ph_Iterable {
public:
    static const PyHost_ph_Iterable* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // Negative on failure (the managed exception then pending); otherwise
    // `out` holds the enumerator handle, owned by the caller, and its type key.
    int32_t GetEnumerator(void* handle, PyObjectOutArg* out) const { return m_GetEnumerator(handle, out); }
    // Bound with the kind (its absence makes the kind unusable); nothing native calls it.
    void* CreateInstanceFromPyIterable(PyObject* iterable) const { return m_CreateInstanceFromPyIterable(iterable); }
    int32_t btp_IsAssignable(const VariantArg* arg) const { return m_btp_IsAssignable(arg); }
    int32_t btp_TypeOf(void** out) const { return m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* arg, void** out) const { return m_btp_CastTo(arg, out); }
    int32_t btp_CastAs(const VariantArg* arg, void** out) const { return m_btp_CastAs(arg, out); }

private:
    PyHost_ph_Iterable();

    int32_t (*m_GetEnumerator)(void* handle, PyObjectOutArg* out) = nullptr;
    void* (*m_CreateInstanceFromPyIterable)(PyObject* iterable) = nullptr;
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;
    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
