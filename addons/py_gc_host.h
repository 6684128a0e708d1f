// The managed collector host "Tovrin.Sweepa.GcHost".
#pragma once

#include <string>

namespace tovrin {

// Callers test is_not_valid() first, since Initialize and Join call through their pointers
// unchecked. The text from error_msg() belongs to the instance and must not be freed.
class SweepaHost {
public:
    static const SweepaHost* get_instance();

    bool is_not_valid() const { return m_not_valid; }
    const char* error_msg() const { return m_error_msg.c_str(); }

    void Initialize() const { m_initialize(); }
    void Join() const { m_join(); }

private:
    SweepaHost();

    void (*m_initialize)() = nullptr;
    void (*m_join)() = nullptr;
    bool m_not_valid = false;
    std::string m_error_msg;
};

}  // namespace tovrin
