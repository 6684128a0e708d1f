// The object host: "Tovrin.WrpGen.Interop.ObjectHost", the managed operations
// that every wrapper object relies on (string form, hash, equality, type
// queries, disposal). Python objects cross as opaque pointers here; the
// runtime layer gives them their Python meaning.
#pragma once

#include <cstdint>
#include <string>

namespace tovrin {

// Only pointers to it pass through this header, so a forward declaration is enough.
struct VariantArg;

// A table of native function pointers with one thin forwarding method per operation. The obj and
// stc variants of an operation go to separate managed methods. No forwarder tests its pointer
// before the call, so check is_not_valid() first.
class ObjectHost {
public:
    // Built on the first call and never null; a failed binding shows in is_not_valid(), not in the
    // returned pointer.
    static const ObjectHost* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    int32_t to_string_of_obj(void* handle, void** out) const { return m_to_string_of_obj(handle, out); }
    int32_t to_string_of_stc(void* handle, void** out) const { return m_to_string_of_stc(handle, out); }
    int32_t get_hash_code_of_obj(void* handle) const { return m_get_hash_of_obj(handle); }
    int32_t get_hash_code_of_stc(void* handle) const { return m_get_hash_of_stc(handle); }
    // The managed side answers with one byte, and any nonzero value counts as true.
    bool equals_of_obj(void* handle, const VariantArg* other) const { return m_is_equals_of_obj(handle, other) != 0; }
    bool equals_of_stc(void* handle, const VariantArg* other) const { return m_is_equals_of_stc(handle, other) != 0; }
    // Hands back the raw integer, unlike the equality calls; interpreting it is left to the
    // caller.
    int32_t is_type_of(void* type_handle, const VariantArg* object) const { return m_is_type_of(type_handle, object); }
    int32_t get_type_name(const VariantArg* object, void** out) const { return m_get_type_name(object, out); }
    int32_t get_obj_type(void* handle, void** out) const { return m_get_obj_type(handle, out); }
    int32_t get_stc_type(void* handle, void** out) const { return m_get_stc_type(handle, out); }
    void dispose(void* handle) const { m_dispose(handle); }

private:
    // Private, so that get_instance() is the one place that builds the object.
    ObjectHost();

    using ToStringFn = int32_t (*)(void*, void**);
    using HashFn = int32_t (*)(void*);
    using EqualsFn = uint8_t (*)(void*, const VariantArg*);
    using TypeFn = int32_t (*)(void*, void**);

    // These pointers start null and are bound in the constructor; nothing here rebinds them later.
    ToStringFn m_to_string_of_obj = nullptr;
    ToStringFn m_to_string_of_stc = nullptr;
    HashFn m_get_hash_of_obj = nullptr;
    HashFn m_get_hash_of_stc = nullptr;
    EqualsFn m_is_equals_of_obj = nullptr;
    EqualsFn m_is_equals_of_stc = nullptr;
    int32_t (*m_is_type_of)(void*, const VariantArg*) = nullptr;
    int32_t (*m_get_type_name)(const VariantArg*, void**) = nullptr;
    TypeFn m_get_obj_type = nullptr;
    TypeFn m_get_stc_type = nullptr;
    void (*m_dispose)(void*) = nullptr;
    // Held as a pointer, not a copy, so the text must stay alive while it is used.
    const char* m_assembly_name = nullptr;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
