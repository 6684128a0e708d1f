// The delegate host of the collection kind: the members of a managed counted
// collection that `_IColWrapper` (and every list-like wrapper, for its length
// and membership) reaches through "Tovrin.WrpGen.Interop.SiApiCntCollection".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

namespace tovrin {

struct VariantArg;

class PyHost_ph_ICol {
public:
    // Built and bound on first use: the runtime is running by then.
    static const PyHost_ph_ICol* get_instance() noexcept;

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // Thin calls without checks: every caller has tested the kind's validity.
    int32_t sq_length(void* handle) const { return m_SqLength(handle); }
    int32_t sq_contains(void* handle, const VariantArg* value) const { return m_SqContains(handle, value); }
    int32_t count_of(void* handle, const VariantArg* value) const { return m_CountOf(handle, value); }
    void* create_instance_from_py_list(PyObject* list) const { return m_CreateInstanceFromPyList(list); }
    void* create_instance_from_py_iterable(PyObject* iterable) const {
        return m_CreateInstanceFromPyIterable(iterable);
    }
    int32_t btp_IsAssignable(const VariantArg* arg) const { return m_btp_IsAssignable(arg); }
    int32_t btp_TypeOf(void** out) const { return m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* arg, void** out) const { return m_btp_CastTo(arg, out); }
    int32_t btp_CastAs(const VariantArg* arg, void** out) const { return m_btp_CastAs(arg, out); }

    // The raw slots, for the sequence protocols shared with the other
    // list-like kinds.
    int32_t (*m_SqLength)(void* handle) = nullptr;
    int32_t (*m_SqContains)(void* handle, const VariantArg* value) = nullptr;
    int32_t (*m_CountOf)(void* handle, const VariantArg* value) = nullptr;
    void* (*m_CreateInstanceFromPyList)(PyObject* list) = nullptr;
    void* (*m_CreateInstanceFromPyIterable)(PyObject* iterable) = nullptr;
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;

private:
    PyHost_ph_ICol();

    const char* m_assembly_name = nullptr;
    bool m_not_valid = false;
    std::string m_error_msg;
};

// True when the collection host could not be bound; its binding message is
// then copied into `message`. Tests this host only.
bool wrpPye_is_not_valid_icollection(std::string& message) noexcept;

}  // namespace tovrin
