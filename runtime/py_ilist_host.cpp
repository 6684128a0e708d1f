/*
 * Fills the managed list's delegate slots by name and reports whether that worked. The binds go
 * through one binder, and its verdict and message are read only after the last of them, so they
 * cover the whole set. The host is a function-local static: the first call that reaches it, the
 * validity test included, runs the binding, and later calls reuse the stored outcome.
 */
#include "runtime/py_ilist_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

namespace {
constexpr const char* kManagedType = "Tovrin.WrpGen.Interop.SiApiCntList";
}

PyHost_ph_IList::PyHost_ph_IList() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, kManagedType);
    binder.bind("SqGetItem", m_SqGetItem);
    binder.bind("SqGetItemNoCheck", m_SqGetItemNoCheck);
    binder.bind("SqSetItem", m_SqSetItem);
    binder.bind("SqSetItemNoCheck", m_SqSetItemNoCheck);
    binder.bind("Add", m_Add);
    binder.bind("Insert", m_Insert);
    binder.bind("Remove", m_Remove);
    binder.bind("RemoveAt", m_RemoveAt);
    binder.bind("Pop", m_Pop);
    binder.bind("Clear", m_Clear);
    binder.bind("SqInplaceConcat", m_SqInplaceConcat);
    binder.bind("SqInplaceRepeat", m_SqInplaceRepeat);
    binder.bind("MpSetItems", m_MpSetItems);
    binder.bind("MpRemoveItems", m_MpRemoveItems);
    binder.bind("Reverse", m_Reverse);
    binder.bind("Sort", m_Sort);
    binder.bind("IndexBy", m_IndexBy);
    binder.bind("SqContains", m_SqContains);
    binder.bind("CountOf", m_CountOf);
    binder.bind("CreateInstanceFromPyList", m_CreateInstanceFromPyList);
    binder.bind("CreateInstanceFromPySequence", m_CreateInstanceFromPySequence);
    binder.bind("btp_IsAssignable", m_btp_IsAssignable);
    binder.bind("btp_TypeOf", m_btp_TypeOf);
    binder.bind("btp_CastTo", m_btp_CastTo);
    binder.bind("btp_CastAs", m_btp_CastAs);
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

const PyHost_ph_IList* PyHost_ph_IList::get_instance() noexcept {
    static const PyHost_ph_IList instance;
    return &instance;
}

bool wrpPye_is_not_valid_ilist(std::string& message) noexcept {
    const PyHost_ph_IList* host = PyHost_ph_IList::get_instance();
    if (!host->is_not_valid()) return false;
    // Reached only after a failed binding, so `message` keeps its earlier content when the result
    // is false; test the return value, not the string.
    message = host->error_msg();
    return true;
}

}  // namespace tovrin
