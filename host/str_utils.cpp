#include "host/str_utils.h"

namespace tovrin {

std::string cxxvo_substr(const std::string& text, std::size_t pos, std::size_t count) {
    if (pos >= text.size())
        return std::string();
    const std::string part = text.substr(pos, count);
    return std::string(part.c_str());
}

bool cxxvo_isdigitstr(const std::string& text) {
    if (text.empty())
        return false;
    for (char c : text) {
        // Not std::isdigit: the locale must not widen what counts as a digit.
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace tovrin
