/*
 * Holds the one instance that binds the managed cast members of the disposable kind. It is built
 * on the first get_instance() call, and a failed bind is kept as a flag and a message for later
 * checks.
 */
#include "runtime/py_idisposable_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

const PyHost_ph_Disposable* PyHost_ph_Disposable::get_instance() {
    static const PyHost_ph_Disposable instance;
    return &instance;
}

PyHost_ph_Disposable::PyHost_ph_Disposable() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, "Tovrin.WrpGen.Interop.SiApiDisposable");
    binder.bind("btp_IsAssignable", m_btp_IsAssignable);
    binder.bind("btp_TypeOf", m_btp_TypeOf);
    binder.bind("btp_CastTo", m_btp_CastTo);
    binder.bind("btp_CastAs", m_btp_CastAs);
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
