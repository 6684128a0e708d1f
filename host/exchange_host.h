// The exchange host: the managed "Tovrin.WrpGen.Interop.ExchangeHost" of the
// module's wrapper assembly. It names managed types, receives the native
// callbacks at start-up and releases handles. It is bound by initialize(), not
// by its constructor, because the assembly is only known at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tovrin {

class ExchangeHost {
public:
    static ExchangeHost* get_instance();

    // Binds all members in the assembly; true when every one is bound.
    bool initialize(const char* assembly);
    const char* get_assembly_name() const { return m_assembly_name; }
    const std::string& error_msg() const { return m_error_msg; }

    // Full managed type name of the object, built by the UTF-16 buffer builder
    // callback; null when the managed side built none.
    std::unique_ptr<std::u16string> get_type_name(void* handle) const;

    void set_exception_callback(void* fn) const { m_set_exception_callback(fn); }
    void set_catch_and_clear_error_callback(void* fn) const { m_set_catch_and_clear_error_callback(fn); }
    void set_u16_bytes_builder_callback(void* fn) const { m_set_u16_bytes_builder_callback(fn); }
    void set_py_str_builder_callback(void* fn) const { m_set_py_str_builder_callback(fn); }
    void set_py_unraisable_str_builder(void* fn) const { m_set_py_unraisable_str_builder(fn); }
    void set_py_bytes_builder_callback(void* fn) const { m_set_py_bytes_builder_callback(fn); }
    void set_py_obj_api_callbacks(void** table) const { m_set_py_obj_api_callbacks(table); }
    void set_py_static_callbacks(void*** tables) const { m_set_py_static_callbacks(tables); }
    void set_py_generic_callbacks(void*** tables) const { m_set_py_generic_callbacks(tables); }
    void free_pending_args(void* args, int32_t count) const { m_free_pending_args(args, count); }
    void free_instance(void* handle) const { m_free_instance(handle); }
    void free_struct(void* handle) const { m_free_struct(handle); }
    void init_services() const { m_init_services(); }
    void* box_stc_target(void* handle) const { return m_box_stc_target(handle); }

private:
    using SetCallbackFn = void (*)(void*);
    using SetTableFn = void (*)(void**);
    using SetTablesFn = void (*)(void***);
    using HandleFn = void (*)(void*);

    ExchangeHost() = default;

    void* (*m_get_type_name)(void*) = nullptr;
    SetCallbackFn m_set_exception_callback = nullptr;
    SetCallbackFn m_set_catch_and_clear_error_callback = nullptr;
    SetCallbackFn m_set_u16_bytes_builder_callback = nullptr;
    SetCallbackFn m_set_py_str_builder_callback = nullptr;
    SetCallbackFn m_set_py_unraisable_str_builder = nullptr;
    SetCallbackFn m_set_py_bytes_builder_callback = nullptr;
    SetTableFn m_set_py_obj_api_callbacks = nullptr;
    SetTablesFn m_set_py_static_callbacks = nullptr;
    SetTablesFn m_set_py_generic_callbacks = nullptr;
    void (*m_free_pending_args)(void*, int32_t) = nullptr;
    HandleFn m_free_instance = nullptr;
    HandleFn m_free_struct = nullptr;
    void (*m_init_services)() = nullptr;
    void* (*m_box_stc_target)(void*) = nullptr;
    const char* m_assembly_name = nullptr;
    std::string m_error_msg;
};

}  // namespace tovrin
