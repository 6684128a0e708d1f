#pragma once

#include <cstdint>
#include <string>

namespace tovrin {

// The version in a runtime folder name "netcore<major>.<minor>".
class NetcoreVersion {
public:
    NetcoreVersion() = default;
    NetcoreVersion(std::int32_t major, std::int32_t minor) : m_major(major), m_minor(minor) {}

    std::int32_t major_version() const { return m_major; }
    std::int32_t minor_version() const { return m_minor; }

    bool operator<(const NetcoreVersion& other) const;
    bool operator==(const NetcoreVersion& other) const { return m_major == other.m_major && m_minor == other.m_minor; }
    bool operator!=(const NetcoreVersion& other) const { return !(*this == other); }

private:
    std::int32_t m_major = 0;
    std::int32_t m_minor = 0;
};

// A runtime folder candidate: its version and its directory entry name.
struct NetcoreFolder {
    NetcoreVersion version;
    std::string name;
};

}  // namespace tovrin
