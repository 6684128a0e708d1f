/*
 * Binds the managed collector's two entry points once, on first use, and keeps the binding outcome
 * for callers to check.
 */
#include "addons/py_gc_host.h"

#include "host/delegate_host.h"

namespace tovrin {

const SweepaHost* SweepaHost::get_instance() {
    static const SweepaHost instance;
    return &instance;
}

SweepaHost::SweepaHost() {
    DelegateBinder binder("Tovrin.Sweepa", "Tovrin.Sweepa.GcHost");
    binder.bind("Initialize", m_initialize);
    binder.bind("Join", m_join);
    m_not_valid = !binder.ok();
    m_error_msg = binder.take_error_msg();
}

}  // namespace tovrin
