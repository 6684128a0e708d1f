/*
 * Small string helpers for building paths; an empty root still gains the slash, so "" and "a" give
 * "/a".
 */
#include "host/utils.h"

namespace tovrin {

bool ends_with(const std::string& text, char c) {
    return !text.empty() && text.back() == c;
}

std::string append_entry(const std::string& root, const std::string& name) {
    std::string result = root;
    if (!ends_with(result, '/'))
        result += '/';
    result += name;
    return result;
}

}  // namespace tovrin
