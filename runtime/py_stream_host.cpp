/*
 * Builds the table of managed stream entry points once and keeps it in a function-local static.
 * The constructor binds each member name to its function pointer, then stores the outcome as a
 * flag and a message, so callers must look at the flag before they call through a pointer.
 */
#include "runtime/py_stream_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

const PyHost_ph_Stream* PyHost_ph_Stream::get_instance() {
    static const PyHost_ph_Stream instance;
    return &instance;
}

PyHost_ph_Stream::PyHost_ph_Stream() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, "Tovrin.WrpGen.Interop.SiApiStream");
    binder.bind("CanRead", m_CanRead);
    binder.bind("CanSeek", m_CanSeek);
    binder.bind("CanWrite", m_CanWrite);
    binder.bind("Length", m_Length);
    binder.bind("Position", m_Position);
    binder.bind("Close", m_Close);
    binder.bind("Flush", m_Flush);
    binder.bind("Read", m_Read);
    binder.bind("Seek", m_Seek);
    binder.bind("SetLength", m_SetLength);
    binder.bind("Write", m_Write);
    binder.bind("btp_IsAssignable", m_btp_IsAssignable);
    binder.bind("btp_TypeOf", m_btp_TypeOf);
    binder.bind("btp_CastTo", m_btp_CastTo);
    binder.bind("btp_ReInterpretObj", m_btp_ReInterpretObj);
    binder.bind("btp_CastAs", m_btp_CastAs);
    // Asked after the last bind, so one flag covers the whole batch.
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
