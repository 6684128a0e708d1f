/*
 * Turns a folder name into a version by checking the prefix, splitting the rest at its single dot
 * and converting both halves, so "netcore3.1" gives 3 and 1.
 */
#include "host/netcore_version_parser.h"

#include "host/str_utils.h"

namespace tovrin {

namespace {
const char kPrefix[] = "netcore";
// Leaves out the terminating NUL, which gives 7.
const std::size_t kPrefixLength = sizeof(kPrefix) - 1;
}  // namespace

bool split(const std::string& text, std::array<std::string, 2>& parts) {
    const std::size_t dot = text.find('.');
    // The second search rejects text with a further dot, such as "3.1.2".
    if (dot == std::string::npos || text.find('.', dot + 1) != std::string::npos)
        return false;
    parts[0] = cxxvo_substr(text, 0, dot);
    // A trailing dot, as in "3.", leaves this part empty, and try_parse_int then rejects it.
    parts[1] = cxxvo_substr(text, dot + 1);
    return true;
}

bool try_parse_int(const std::string& text, std::int32_t& value) {
    if (!cxxvo_isdigitstr(text))
        return false;
    value = std::stoi(text);
    return true;
}

bool try_parse(const std::string& name, NetcoreVersion& version) {
    if (name.compare(0, kPrefixLength, kPrefix) != 0)
        return false;
    std::array<std::string, 2> parts;
    if (!split(name.substr(kPrefixLength), parts))
        return false;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!try_parse_int(parts[0], major) || !try_parse_int(parts[1], minor))
        return false;
    version = NetcoreVersion(major, minor);
    return true;
}

}  // namespace tovrin
