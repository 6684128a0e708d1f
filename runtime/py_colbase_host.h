// The delegate host of the collection-base kind: the managed
// "Tovrin.WrpGen.Interop.SiApiCollectionBase" of the module's wrapper assembly. It
// answers only the cast protocol; the sequence operations of the kind run
// through the list and collection hosts. The read-only collection base has
// the same members.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_interop_host.h"

namespace tovrin {

struct PyCollectionBaseMembers {
    // Slot order: "btp_IsAssignable" comes first although it is bound third.
    int32_t (*m_btp_IsAssignable)(void*) = nullptr;
    void* (*m_create_instance_from_py_list)(PyObject*) = nullptr;
    void* (*m_create_instance_from_py_sequence)(PyObject*) = nullptr;
    int32_t (*m_btp_TypeOf)(void**) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg*, void**) = nullptr;
    int32_t (*m_btp_ReInterpretObj)(void*, void**) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg*, void**) = nullptr;

    void bind(DelegateBinder& b) {
        b.bind("CreateInstanceFromPyList", m_create_instance_from_py_list);
        b.bind("CreateInstanceFromPySequence", m_create_instance_from_py_sequence);
        bind_class_cast_members(b, *this);
    }

    void* create_instance_from_py_list(PyObject* o) const { return m_create_instance_from_py_list(o); }
    void* create_instance_from_py_sequence(PyObject* o) const { return m_create_instance_from_py_sequence(o); }
};

class PyHost_ph_ColBase final : public PyInteropHost<PyHost_ph_ColBase, PyCollectionBaseMembers> {
public:
    static constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiCollectionBase";

private:
    friend class PyInteropHost<PyHost_ph_ColBase, PyCollectionBaseMembers>;
    PyHost_ph_ColBase() = default;
};

}  // namespace tovrin
