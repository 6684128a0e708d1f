#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/netcore_version.h"

namespace tovrin {

// Splits "<a>.<b>" into parts[0] and parts[1]. Returns false (parts not to be
// relied on) unless the text holds exactly one '.'.
bool split(const std::string& text, std::array<std::string, 2>& parts);

// Decimal digits only, fitting a signed 32-bit integer. A digit string out of
// that range throws std::out_of_range("stoi") rather than answering false.
bool try_parse_int(const std::string& text, std::int32_t& value);

// "netcore<major>.<minor>" -> version; `version` is written only on success.
bool try_parse(const std::string& name, NetcoreVersion& version);

}  // namespace tovrin
