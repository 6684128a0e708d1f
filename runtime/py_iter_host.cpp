/*
 * Creates the enumerator's delegate host on the first get_instance() call and binds its managed
 * entry points by name. Binding problems are not raised: they are kept in m_not_valid and
 * m_error_msg for a later check.
 */
#include "runtime/py_iter_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

const PyHost_ph_Iter* PyHost_ph_Iter::get_instance() {
    static const PyHost_ph_Iter instance;
    return &instance;
}

PyHost_ph_Iter::PyHost_ph_Iter() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, "Tovrin.WrpGen.Interop.SiApiEnumerator");
    binder.bind("MoveNext", m_MoveNext);
    binder.bind("btp_IsAssignable", m_btp_IsAssignable);
    binder.bind("btp_TypeOf", m_btp_TypeOf);
    binder.bind("btp_CastTo", m_btp_CastTo);
    binder.bind("btp_CastAs", m_btp_CastAs);
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
