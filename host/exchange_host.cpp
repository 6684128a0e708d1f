#include "host/exchange_host.h"

#include "host/delegate_host.h"

namespace tovrin {

namespace {
constexpr const char kExchangeHostType[] = "Tovrin.WrpGen.Interop.ExchangeHost";
}

ExchangeHost* ExchangeHost::get_instance() {
    static ExchangeHost instance;
    return &instance;
}

bool ExchangeHost::initialize(const char* assembly) {
    m_assembly_name = assembly;
    DelegateBinder binder(assembly, kExchangeHostType);
    // The unraisable-str builder binds before the str builder although its
    // slot comes after it. After the first failure the later binds do nothing,
    // so the message names the first member in binding order.
    binder.bind("GetTypeName", m_get_type_name);
    binder.bind("SetExceptionCallback", m_set_exception_callback);
    binder.bind("SetCatchAndClearErrorCallback", m_set_catch_and_clear_error_callback);
    binder.bind("SetU16StrBuilderCallback", m_set_u16_bytes_builder_callback);
    binder.bind("SetPyUnraisableStrBuilderCallback", m_set_py_unraisable_str_builder);
    binder.bind("SetPyStrBuilderCallback", m_set_py_str_builder_callback);
    binder.bind("SetPyBytesBuilderCallback", m_set_py_bytes_builder_callback);
    binder.bind("SetPyObjApiCallbacks", m_set_py_obj_api_callbacks);
    binder.bind("SetPyStaticCallbacks", m_set_py_static_callbacks);
    binder.bind("SetPyGenericCallbacks", m_set_py_generic_callbacks);
    binder.bind("FreePendingArgs", m_free_pending_args);
    binder.bind("FreeInstance", m_free_instance);
    binder.bind("FreeInstance", m_free_struct);
    binder.bind("InitServices", m_init_services);
    binder.bind("BoxStcTarget", m_box_stc_target);
    m_error_msg = binder.take_error_msg();
    return m_error_msg.empty();
}

std::unique_ptr<std::u16string> ExchangeHost::get_type_name(void* handle) const {
    // The holder was allocated by this module's own UTF-16 buffer builder.
    return std::unique_ptr<std::u16string>(static_cast<std::u16string*>(m_get_type_name(handle)));
}

}  // namespace tovrin
