#pragma once

#include <string>

namespace tovrin_standin {

void log_enable(bool on);
void log_clear();
// All kept lines joined by '\n'.
std::string log_text();

} // namespace tovrin_standin
