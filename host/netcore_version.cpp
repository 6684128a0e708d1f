/*
 * Orders runtime versions numerically, so 3.10 ranks above 3.9 and below 5.0.
 */
#include "host/netcore_version.h"

namespace tovrin {

bool NetcoreVersion::operator<(const NetcoreVersion& other) const {
    if (m_major != other.m_major)
        return m_major < other.m_major;
    return m_minor < other.m_minor;
}

}  // namespace tovrin
