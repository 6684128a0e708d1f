#pragma once

#include <string>

namespace tovrin {

// `root` + "/" + `name`, without doubling a '/' that `root` already ends with.
std::string append_entry(const std::string& root, const std::string& name);

bool ends_with(const std::string& text, char c);

}  // namespace tovrin
