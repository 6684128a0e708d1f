/*
 * Binds the managed delegates of the read-only collection base by name and keeps the outcome in
 * the host object.
 */
#include "runtime/py_rocolbase_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

const PyHost_ph_RoColBase* PyHost_ph_RoColBase::get_instance() {
    // Constructed on the first call, so the binding runs once and later calls return the same
    // object.
    static const PyHost_ph_RoColBase instance;
    return &instance;
}

PyHost_ph_RoColBase::PyHost_ph_RoColBase() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, "Tovrin.WrpGen.Interop.SiApiReadOnlyCollectionBase");
    binder.bind("CreateInstanceFromPyList", m_create_instance_from_py_list);
    binder.bind("CreateInstanceFromPySequence", m_create_instance_from_py_sequence);
    binder.bind("btp_IsAssignable", m_btp_IsAssignable);
    binder.bind("btp_TypeOf", m_btp_TypeOf);
    binder.bind("btp_CastTo", m_btp_CastTo);
    binder.bind("btp_ReInterpretObj", m_btp_ReInterpretObj);
    binder.bind("btp_CastAs", m_btp_CastAs);
    // The result covers all seven binds together; the flag and the message are stored for later
    // queries.
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
