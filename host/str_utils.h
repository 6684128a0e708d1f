#pragma once

#include <cstddef>
#include <string>

namespace tovrin {

// Characters of `text` from `pos`, at most `count` of them. The copy goes
// through a NUL-terminated buffer, so an embedded NUL ends the result.
std::string cxxvo_substr(const std::string& text, std::size_t pos, std::size_t count = std::string::npos);

// True when `text` is not empty and holds ASCII digits only (no sign, no blanks).
bool cxxvo_isdigitstr(const std::string& text);

}  // namespace tovrin
