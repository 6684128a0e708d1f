// The shape every delegate host of the `_interop` kinds shares.
//
// A kind describes its managed members in one struct: the delegate slots in
// slot order, a `bind` that names them in bind order (the two orders differ
// for some kinds), and the thin calls of its own members. `PyInteropHost`
// adds what is the same for every kind: the function-local singleton bound on
// first use (the module's runtime is running by then), the assembly name
// taken from the exchange host, the not-valid flag, the message of the first
// member that could not be bound, and the thin calls of the cast members.
//
// The record keeps the slots first and the assembly name, flag and message
// after them, as the managed side's hosts lay theirs out.
#pragma once

#include <cstdint>
#include <string>

#include "host/delegate_host.h"
#include "host/exchange_host.h"

namespace tovrin {

struct VariantArg;

// The cast members, which every kind binds last and in this order; the
// class-like kinds bind "btp_ReInterpretObj" between "btp_CastTo" and
// "btp_CastAs".
template <class Members>
void bind_interface_cast_members(DelegateBinder& b, Members& m) {
    b.bind("btp_IsAssignable", m.m_btp_IsAssignable);
    b.bind("btp_TypeOf", m.m_btp_TypeOf);
    b.bind("btp_CastTo", m.m_btp_CastTo);
    b.bind("btp_CastAs", m.m_btp_CastAs);
}

template <class Members>
void bind_class_cast_members(DelegateBinder& b, Members& m) {
    b.bind("btp_IsAssignable", m.m_btp_IsAssignable);
    b.bind("btp_TypeOf", m.m_btp_TypeOf);
    b.bind("btp_CastTo", m.m_btp_CastTo);
    b.bind("btp_ReInterpretObj", m.m_btp_ReInterpretObj);
    b.bind("btp_CastAs", m.m_btp_CastAs);
}

template <class Host, class Members>
class PyInteropHost : public Members {
public:
    static const Host* get_instance() noexcept {
        static const Host instance;
        return &instance;
    }

    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // The cast members, bound last by every kind. "btp_IsAssignable" takes an
    // argument record in the interface-like kinds and a handle in the
    // class-like ones, which alone bind "btp_ReInterpretObj". Thin calls
    // without checks: every caller has tested the kind's validity.
    template <class Arg>
    int32_t btp_IsAssignable(Arg arg) const {
        return this->m_btp_IsAssignable(arg);
    }
    int32_t btp_TypeOf(void** out) const { return this->m_btp_TypeOf(out); }
    int32_t btp_CastTo(const VariantArg* arg, void** out) const { return this->m_btp_CastTo(arg, out); }
    int32_t btp_ReInterpretObj(void* handle, void** out) const { return this->m_btp_ReInterpretObj(handle, out); }
    int32_t btp_CastAs(const VariantArg* arg, void** out) const { return this->m_btp_CastAs(arg, out); }

    PyInteropHost(const PyInteropHost&) = delete;
    PyInteropHost& operator=(const PyInteropHost&) = delete;

protected:
    // Binding stops at the first member that is missing; a failed host stays
    // failed for the life of the process.
    PyInteropHost() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
        DelegateBinder binder(m_assembly_name, Host::kManagedType);
        this->bind(binder);
        m_not_valid = !binder.ok();
        m_error_msg = binder.take_error_msg();
    }

private:
    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
