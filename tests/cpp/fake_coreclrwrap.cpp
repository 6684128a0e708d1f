// Test double of the runtime wrapper library. Every call is appended, one
// line each, to a buffer that tests read through `fakewrap_calls`; with
// FAKEWRAP_ECHO set the lines also go to standard output, which lets a test
// see calls made at process exit. Results are chosen through
// FAKEWRAP_LOAD_RESULT (default 1) and FAKEWRAP_INIT_STATUS (default 0).
//
// Only plain C state: the host calls in here from static destructors.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FAKEWRAP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

char g_calls[1 << 16];
std::size_t g_length = 0;
int g_domain_up = 0;

__attribute__((format(printf, 1, 2))) void record(const char* format, ...) {
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    const std::size_t length = std::strlen(line);
    if (g_length + length + 2 < sizeof(g_calls)) {
        std::memcpy(g_calls + g_length, line, length);
        g_length += length;
        g_calls[g_length++] = '\n';
        g_calls[g_length] = '\0';
    }
    if (std::getenv("FAKEWRAP_ECHO") != nullptr) {
        std::printf("fakewrap: %s\n", line);
        std::fflush(stdout);
    }
}

int env_int(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? static_cast<int>(std::strtol(value, nullptr, 0)) : fallback;
}

int answer() {
    return 42;
}

}  // namespace

FAKEWRAP_EXPORT const char* fakewrap_calls(void) {
    return g_calls;
}

FAKEWRAP_EXPORT int coreclr_wrap_load(const char* libcoreclr_path) {
    record("load %s", libcoreclr_path);
    return env_int("FAKEWRAP_LOAD_RESULT", 1);
}

FAKEWRAP_EXPORT int coreclr_wrap_initialize(const char* exe_path, const char* domain_name, int property_count,
                                            const char** keys, const char** values) {
    record("initialize %s %s %d", exe_path, domain_name, property_count);
    for (int i = 0; i < property_count; ++i)
        record("  %s=%s", keys[i], values[i]);
    const int status = env_int("FAKEWRAP_INIT_STATUS", 0);
    if (status == 0)
        g_domain_up = 1;
    return status;
}

FAKEWRAP_EXPORT int coreclr_wrap_create_delegate(const char* assembly, const char* type, const char* method,
                                                 void** out) {
    record("create_delegate %s %s %s", assembly, type, method);
    if (std::strcmp(method, "Answer") != 0)
        return -2146233054;  // an arbitrary negative status, passed back unchanged
    *out = reinterpret_cast<void*>(&answer);
    return 0;
}

#ifndef FAKEWRAP_NO_SHUTDOWN
FAKEWRAP_EXPORT int coreclr_wrap_shutdown(void) {
    record("shutdown");
    g_domain_up = 0;
    return 0;
}
#endif

FAKEWRAP_EXPORT int coreclr_wrap_is_domain_initialized(void) {
    record("is_domain_initialized");
    return g_domain_up;
}
