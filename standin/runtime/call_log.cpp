#include "call_log.h"

#include "tovrin_standin/services.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tovrin_standin {
namespace {

constexpr const char* kLogFileVariable = "TOVRIN_STANDIN_LOG_FILE";

std::atomic<bool> g_memory_on{false};

struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
};

LogState& state() {
    // Never destroyed: lines are still logged while statics go away at exit
    // (the runtime shuts down from a module's exit handler).
    static LogState* s = new LogState;
    return *s;
}

// Read once: the variable is set before the process starts, and every call
// asks whether it logs.
const char* log_file() {
    static const char* const path = [] {
        const char* value = std::getenv(kLogFileVariable);
        return value && *value ? value : nullptr;
    }();
    return path;
}

// Opened per line so that every line is on disk even when the process ends
// abruptly; a subprocess test reads the file after the process is gone.
void append_to_file(const char* path, const std::string& line) {
    if (FILE* f = std::fopen(path, "a")) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

} // namespace

bool call_log_active() {
    return g_memory_on.load(std::memory_order_relaxed) || log_file() != nullptr;
}

void log_line(const std::string& line) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (g_memory_on.load(std::memory_order_relaxed)) s.lines.push_back(line);
    if (const char* path = log_file()) append_to_file(path, line);
}

void log_enable(bool on) { g_memory_on.store(on); }

void log_clear() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
}

std::string log_text() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::string text;
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        if (i != 0) text += '\n';
        text += s.lines[i];
    }
    return text;
}

} // namespace tovrin_standin
