/*
 * Puts the host's diagnostic output behind one flag and leaves the formatting to pal, which ends
 * each message with a line break. initialize() turns the flag on from the environment; warning,
 * info and verbose share one macro body and print alike, while error ignores the flag.
 */
#include "host/host_trace.h"

#include <cstdarg>
#include <string>

#include "host/pal.h"

namespace tovrin {
namespace trace {

// Per module: every extension module links its own copy of this flag.
bool g_enabled = false;

void initialize() {
    if (g_enabled)
        return;
    std::string value;
    // An unset, empty or non-numeric value leaves tracing as it was: "1" converts to 1 and enables
    // it, while "0" and "abc" both convert to 0.
    if (pal::getenv("COREHOST_TRACE", value) && pal::to_int(value.c_str()) > 0) {
        enable();
        info("%s", "CLR host tracing enabled");
    }
}

void enable() {
    g_enabled = true;
}

void disable() {
    g_enabled = false;
}

bool is_enabled() {
    return g_enabled;
}

void error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    pal::err_vprintf(format, args);
    va_end(args);
}

#define TOVRIN_TRACE_TO_STDOUT(format)  \
    do {                                \
        if (!g_enabled)                 \
            return;                     \
        va_list args;                   \
        va_start(args, format);         \
        pal::out_vprintf(format, args); \
        va_end(args);                   \
    } while (0)

void warning(const char* format, ...) {
    TOVRIN_TRACE_TO_STDOUT(format);
}

void info(const char* format, ...) {
    TOVRIN_TRACE_TO_STDOUT(format);
}

void verbose(const char* format, ...) {
    TOVRIN_TRACE_TO_STDOUT(format);
}

#undef TOVRIN_TRACE_TO_STDOUT

}  // namespace trace
}  // namespace tovrin
