// The delegate host of the collection-base kind: the managed
// "Tovrin.WrpGen.Interop.SiApiCollectionBase" of the module's wrapper assembly. It
// answers only the cast protocol; the sequence operations of the kind run
// through the list and collection hosts.
#pragma once

#include <Python.h>

#include <cstdint>
#include <string>

namespace tovrin {

struct VariantArg;

class PyHost_ph_ColBase {
public:
    static const PyHost_ph_ColBase* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // Thin calls: every caller has checked the kind's validity first.
    int32_t btp_IsAssignable(void* h) const { return m_btp_IsAssignable(h); }
    void* create_instance_from_py_list(PyObject* o) const { return m_create_instance_from_py_list(o); }
    void* create_instance_from_py_sequence(PyObject* o) const { return m_create_instance_from_py_sequence(o); }
    int32_t btp_TypeOf(void** out) const { return m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* v, void** out) const { return m_btp_CastTo(v, out); }
    int32_t btp_ReInterpretObj(void* h, void** out) const { return m_btp_ReInterpretObj(h, out); }
    int32_t btp_CastAs(const VariantArg* v, void** out) const { return m_btp_CastAs(v, out); }

private:
    PyHost_ph_ColBase();

    // Slot order: "btp_IsAssignable" comes first although it is bound third.
    int32_t (*m_btp_IsAssignable)(void*) = nullptr;
    void* (*m_create_instance_from_py_list)(PyObject*) = nullptr;
    void* (*m_create_instance_from_py_sequence)(PyObject*) = nullptr;
    int32_t (*m_btp_TypeOf)(void**) = nullptr;
    int32_t (*m_btp_CastTo)(const VariantArg*, void**) = nullptr;
    int32_t (*m_btp_ReInterpretObj)(void*, void**) = nullptr;
    int32_t (*m_btp_CastAs)(const VariantArg*, void**) = nullptr;

    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
