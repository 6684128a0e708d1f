/*
 * Creates the single array host and fills its delegate slots from the wrapper assembly. The first
 * get_instance call runs the constructor, which takes the assembly name from the exchange host,
 * binds each managed method by name and then records the verdict and message that later validity
 * checks read.
 */
#include "runtime/py_array_host.h"

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

// The pointer is never null and stays the same for every caller; a failed binding shows up in the
// host's state instead.
const PyHost_ph_Array* PyHost_ph_Array::get_instance() {
    static const PyHost_ph_Array instance;
    return &instance;
}

PyHost_ph_Array::PyHost_ph_Array() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
    DelegateBinder binder(m_assembly_name, "Tovrin.WrpGen.Interop.SiApiArray");
    binder.bind("SqLength", m_sq_length);
    binder.bind("SqContains", m_sq_contains);
    binder.bind("SqGetItem", m_sq_item);
    binder.bind("SqGetItemNoCheck", m_sq_item_nocheck);
    binder.bind("SqSetItem", m_sq_ssitem);
    // Spelled as the wrapper assembly spells it.
    binder.bind("SqSetItemNoChek", m_sq_ssitem_nocheck);
    binder.bind("MpSetItems", m_mp_subscript);
    binder.bind("Reverse", m_reverse);
    binder.bind("Sort", m_sort);
    binder.bind("IndexBy", m_index_by);
    binder.bind("CountOf", m_count_of);
    binder.bind("CreateInstanceFromPyList", m_create_instance_from_py_list);
    binder.bind("CreateInstanceFromPySequence", m_create_instance_from_py_sequence);
    binder.bind("btp_IsAssignable", m_btp_IsAssignable);
    binder.bind("btp_TypeOf", m_btp_TypeOf);
    binder.bind("btp_CastTo", m_btp_CastTo);
    binder.bind("btp_ReInterpretObj", m_btp_ReInterpretObj);
    binder.bind("btp_CastAs", m_btp_CastAs);
    // Read after the last bind, so that a failure in any of them counts.
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
