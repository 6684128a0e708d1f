/*
 * Builds the one ObjectHost on first use: it takes the assembly name from ExchangeHost, then binds
 * the managed methods by name to function pointers. The outcome of the binding is kept as a flag
 * and a text that callers read from the shared instance.
 */
#include "host/object_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

const ObjectHost* ObjectHost::get_instance() {
    // C++ runs this initialization once even when threads race for it.
    static const ObjectHost instance;
    return &instance;
}

ObjectHost::ObjectHost() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, "Tovrin.WrpGen.Interop.ObjectHost");
    binder.bind("ToStringOfObj", m_to_string_of_obj);
    binder.bind("ToStringOfStc", m_to_string_of_stc);
    binder.bind("GetHashOfObj", m_get_hash_of_obj);
    binder.bind("GetHashOfStc", m_get_hash_of_stc);
    binder.bind("IsEqualsOfObj", m_is_equals_of_obj);
    binder.bind("IsEqualsOfStc", m_is_equals_of_stc);
    binder.bind("IsTypeOf", m_is_type_of);
    binder.bind("GetTypeName", m_get_type_name);
    binder.bind("GetObjType", m_get_obj_type);
    binder.bind("GetStcType", m_get_stc_type);
    binder.bind("Dispose", m_dispose);
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
