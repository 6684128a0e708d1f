// The delegate host of the collection kind: the members of a managed counted
// collection that `_IColWrapper` (and every list-like wrapper, for its length
// and membership) reaches through "Tovrin.WrpGen.Interop.SiApiCntCollection".
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

#include "runtime/py_interop_host.h"

namespace tovrin {

// The raw slots are public for the sequence protocols shared with the other
// list-like kinds. Bind order is also slot order.
struct PyICollectionMembers {
    int32_t (*m_SqLength)(void* handle) = nullptr;
    int32_t (*m_SqContains)(void* handle, const VariantArg* value) = nullptr;
    int32_t (*m_CountOf)(void* handle, const VariantArg* value) = nullptr;
    void* (*m_CreateInstanceFromPyList)(PyObject* list) = nullptr;
    void* (*m_CreateInstanceFromPyIterable)(PyObject* iterable) = nullptr;
    int32_t (*m_btp_IsAssignable)(const VariantArg* arg) = nullptr;
    int32_t (*m_btp_TypeOf)(void** out) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg* arg, void** out) = nullptr;

    void bind(DelegateBinder& b) {
        b.bind("SqLength", m_SqLength);
        b.bind("SqContains", m_SqContains);
        b.bind("CountOf", m_CountOf);
        b.bind("CreateInstanceFromPyList", m_CreateInstanceFromPyList);
        b.bind("CreateInstanceFromPyIterable", m_CreateInstanceFromPyIterable);
        bind_interface_cast_members(b, *this);
    }

    // Thin calls without checks: every caller has tested the kind's validity.
    int32_t sq_length(void* handle) const { return m_SqLength(handle); }
    int32_t sq_contains(void* handle, const VariantArg* value) const { return m_SqContains(handle, value); }
    int32_t count_of(void* handle, const VariantArg* value) const { return m_CountOf(handle, value); }
    void* create_instance_from_py_list(PyObject* list) const { return m_CreateInstanceFromPyList(list); }
    void* create_instance_from_py_iterable(PyObject* iterable) const {
        return m_CreateInstanceFromPyIterable(iterable);
    }
};

class PyHost_ph_ICol final : public PyInteropHost<PyHost_ph_ICol, PyICollectionMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiCntCollection";

private:
    friend class PyInteropHost<PyHost_ph_ICol, PyICollectionMembers>;
    PyHost_ph_ICol() = default;
};

// True when the collection host could not be bound; its binding message is
// then copied into `message`. Tests this host only.
bool wrpPye_is_not_valid_icollection(std::string& message) noexcept;

}  // namespace tovrin
