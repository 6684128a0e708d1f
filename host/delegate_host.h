// Binding of managed static methods into the native slots of a delegate host.
//
// Every host of a module (exchange, object, interop, generated and add-on
// hosts) is a function-local singleton that binds all of its members once, in
// a fixed order, and stops at the first member that cannot be bound. A failed
// binding is never retried: the host stays invalid for the life of the process
// and keeps the message of that first member.
#pragma once

#include <string>

namespace tovrin {

// "While initializing the host for the '<type> (Assembly=<assembly>)' type, an
// error occurred - Method '<method>' not found (error=<status>)"
std::string missing_method_error_message(const char* assembly, const char* type, const char* method,
                                         int status);

class DelegateBinder {
public:
    // The module's runtime host must have been started by then; if it has not,
    // the first bind() fails with the runtime host's own message.
    DelegateBinder(const char* assembly, const char* type);

    // Binds one member unless an earlier one failed. Returns whether it is bound.
    template <class Fn>
    bool bind(const char* method, Fn& slot) {
        void* target = nullptr;
        if (!bind_raw(method, &target)) return false;
        slot = reinterpret_cast<Fn>(target);
        return true;
    }

    bool ok() const { return m_error_msg.empty(); }
    std::string take_error_msg() { return std::move(m_error_msg); }

private:
    bool bind_raw(const char* method, void** target);

    const char* m_assembly;
    const char* m_type;
    std::string m_error_msg;
};

}  // namespace tovrin
