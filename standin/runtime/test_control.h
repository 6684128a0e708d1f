#pragma once

// Hides and scripts set by test control; read by binding and by the assemblies.

#include <cstdint>

namespace tovrin_standin {

// 0 when the member may be bound, else the status that binding it reports.
std::int32_t hidden_status(const char* assembly, const char* type, const char* method);

void control_hide(const char* assembly, const char* type, const char* method);
void control_script_raise(const char* assembly, const char* type, const char* method,
                          const char* exc_type, const char* message);
void control_script_result(const char* assembly, const char* type, const char* method, long long value);
void control_clear();

} // namespace tovrin_standin
