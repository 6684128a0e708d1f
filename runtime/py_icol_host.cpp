/*
 * Binds the managed collection members to function pointers once and remembers whether that
 * worked. The first get_instance() call constructs the host; its constructor resolves the members
 * by name, then stores the binder's verdict and message, which wrpPye_is_not_valid_icollection
 * later reports.
 */
#include "runtime/py_icol_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

namespace {
constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiCntCollection";
}

PyHost_ph_ICol::PyHost_ph_ICol() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, kManagedType);
    // Binding stops at the first member that is missing; the order is the
    // managed type's contract.
    binder.bind("SqLength", m_SqLength);
    binder.bind("SqContains", m_SqContains);
    binder.bind("CountOf", m_CountOf);
    binder.bind("CreateInstanceFromPyList", m_CreateInstanceFromPyList);
    binder.bind("CreateInstanceFromPyIterable", m_CreateInstanceFromPyIterable);
    binder.bind("btp_IsAssignable", m_btp_IsAssignable);
    binder.bind("btp_TypeOf", m_btp_TypeOf);
    binder.bind("btp_CastTo", m_btp_CastTo);
    binder.bind("btp_CastAs", m_btp_CastAs);
    // Read after the last bind, so that the verdict covers them all.
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

const PyHost_ph_ICol* PyHost_ph_ICol::get_instance() noexcept {
    static const PyHost_ph_ICol instance;
    return &instance;
}

bool wrpPye_is_not_valid_icollection(std::string& message) noexcept {
    const PyHost_ph_ICol* host = PyHost_ph_ICol::get_instance();
    if (!host->is_not_valid()) return false;
    // `message` is written only on failure; otherwise the caller's text stays as it was.
    message = host->error_msg();
    return true;
}

}  // namespace tovrin
