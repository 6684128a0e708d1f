#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace tovrin {

// An error with an optional message and an optional system error code. The
// text of what() is either given outright or built from message and code.
class BaseException : public std::exception {
public:
    explicit BaseException(std::uint32_t error_code);
    BaseException(std::uint32_t error_code, const std::string& description);
    explicit BaseException(const std::string& description);
    BaseException(const std::string& message, std::uint32_t error_code);
    ~BaseException() override;

    const char* what() const noexcept override;
    std::uint32_t error_code() const { return m_error_code; }

private:
    std::string m_message;
    std::uint32_t m_error_code = 0;
    mutable std::string m_description;
};

// A failure of the runtime host while starting the runtime.
class HostException : public BaseException {
public:
    using BaseException::BaseException;
    ~HostException() override;
};

}  // namespace tovrin
