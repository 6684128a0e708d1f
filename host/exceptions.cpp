/*
 * Composes exception text on demand: what() returns the description if there is one, else builds
 * it from message and error code and caches it there for later calls.
 */
#include "host/exceptions.h"

#include "host/pal.h"

namespace tovrin {

BaseException::BaseException(std::uint32_t error_code) : m_error_code(error_code) {}

BaseException::BaseException(std::uint32_t error_code, const std::string& description)
    : m_error_code(error_code), m_description(description) {}

BaseException::BaseException(const std::string& description) : m_description(description) {}

BaseException::BaseException(const std::string& message, std::uint32_t error_code)
    : m_message(message), m_error_code(error_code) {}

BaseException::~BaseException() = default;

const char* BaseException::what() const noexcept {
    // The returned pointer refers to a member, so it is valid only while the exception object
    // lives.
    if (!m_description.empty())
        return m_description.c_str();
    try {
        const int code = static_cast<int>(m_error_code);
        if (m_message.empty()) {
            m_description = pal::to_error_string(code);
        } else {
            // Message "open" with code 2 gives "open: " plus the system text for 2; code 0 leaves
            // just "open".
            m_description = m_message;
            if (m_error_code != 0)
                m_description += ": " + pal::to_error_string(code);
        }
    } catch (...) {
        // Out of memory while building the text: the bare message is still true.
        return m_message.c_str();
    }
    return m_description.c_str();
}

HostException::~HostException() = default;

}  // namespace tovrin
