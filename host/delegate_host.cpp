/*
 * Turns a managed static method into a native function pointer through the process-wide
 * HostEnvironment and keeps the text of the first failure. That text is also the state: while it
 * is non-empty, ok() is false and bind_raw returns before it touches the environment.
 */
#include "host/delegate_host.h"

#include <exception>

#include "host/host_environment.h"

namespace tovrin {

std::string missing_method_error_message(const char* assembly, const char* type, const char* method,
                                         int status) {
    std::string text = "While initializing the host for the '";
    text += type;
    text += " (Assembly=";
    text += assembly;
    text += ")' type, an error occurred - Method '";
    text += method;
    text += "' not found (error=";
    text += std::to_string(status);
    text += ")";
    return text;
}

DelegateBinder::DelegateBinder(const char* assembly, const char* type)
    : m_assembly(assembly), m_type(type) {}

bool DelegateBinder::bind_raw(const char* method, void** target) {
    if (!ok()) return false;
    try {
        const HostEnvironment* environment = HostEnvironment::instance();
        int status = environment->try_create_delegate(m_assembly, m_type, method, target);
        // A zero status with a null pointer still counts as a failure; it is reported as -1, so
        // the message does not read error=0.
        if (status == 0 && *target != nullptr) return true;
        m_error_msg = missing_method_error_message(m_assembly, m_type, method, status != 0 ? status : -1);
    } catch (const std::exception& e) {
        // Only reachable when a host is used before its module started the
        // runtime: report it as this host's binding failure.
        m_error_msg = e.what();
    }
    return false;
}

}  // namespace tovrin
