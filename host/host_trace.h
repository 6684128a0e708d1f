#pragma once

namespace tovrin {
namespace trace {

#define TOVRIN_TRACE_PRINTF __attribute__((format(printf, 1, 2)))

// Turns tracing on when COREHOST_TRACE holds a number greater than 0.
void initialize();
void enable();
void disable();
bool is_enabled();

// Always written, to standard error.
void error(const char* format, ...) TOVRIN_TRACE_PRINTF;
// Written to standard output only while tracing is on.
void warning(const char* format, ...) TOVRIN_TRACE_PRINTF;
void info(const char* format, ...) TOVRIN_TRACE_PRINTF;
void verbose(const char* format, ...) TOVRIN_TRACE_PRINTF;

#undef TOVRIN_TRACE_PRINTF

}  // namespace trace
}  // namespace tovrin
