/*
 * Keeps one process-wide record of the names that binding must refuse and of the scripted outcomes
 * for calls, keyed by assembly, type and method. The control_ functions write it, while
 * hidden_status and find_script read it, all under one mutex. An atomic flag, raised by both
 * script setters and lowered by control_clear, lets any_script and find_script answer without the
 * lock while no script is set.
 */
#include "test_control.h"

#include "statuses.h"
#include "tovrin_standin/services.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace tovrin_standin {
namespace {

using MemberKey = std::tuple<std::string, std::string, std::string>;

struct ControlState {
    std::mutex mutex;
    std::set<std::string> hidden_assemblies;
    std::set<std::pair<std::string, std::string>> hidden_types;
    std::set<MemberKey> hidden_members;
    std::map<MemberKey, Script> scripts;
};

ControlState& state() {
    static ControlState* s = new ControlState;  // outlives every caller at exit
    return *s;
}

// Read on every delegate call: lets the common unscripted call skip the lock.
std::atomic<bool> g_any_script{false};

// std::string must not be built from a null pointer, so null becomes empty. Null and "" therefore
// give the same key.
std::string text(const char* s) { return s ? s : ""; }

MemberKey key(const char* assembly, const char* type, const char* method) {
    return MemberKey(text(assembly), text(type), text(method));
}

} // namespace

std::int32_t hidden_status(const char* assembly, const char* type, const char* method) {
    ControlState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Checked from widest to narrowest: a member hidden together with its assembly reports
    // kFileNotFound, not kMissingMethod.
    if (s.hidden_assemblies.count(text(assembly))) return status::kFileNotFound;
    if (s.hidden_types.count({text(assembly), text(type)})) return status::kTypeLoad;
    if (s.hidden_members.count(key(assembly, type, method))) return status::kMissingMethod;
    return status::kOk;
}

void control_hide(const char* assembly, const char* type, const char* method) {
    if (!assembly) return;
    ControlState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The first null argument sets the scope: (A, null, null) hides the whole assembly, (A, T,
    // null) one type, (A, T, M) one member.
    if (!type)
        s.hidden_assemblies.insert(assembly);
    else if (!method)
        s.hidden_types.insert({assembly, type});
    else
        s.hidden_members.insert(key(assembly, type, method));
}

void control_script_raise(const char* assembly, const char* type, const char* method,
                          const char* exc_type, const char* message) {
    ControlState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // operator[] reuses an existing entry, so a raise and a result set for the same member end up
    // in one Script.
    Script& script = s.scripts[key(assembly, type, method)];
    script.raise = true;
    script.has_exc_type = exc_type != nullptr;
    script.exc_type = text(exc_type);
    script.has_message = message != nullptr;
    script.message = text(message);
    g_any_script.store(true);
}

void control_script_result(const char* assembly, const char* type, const char* method, long long value) {
    ControlState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Script& script = s.scripts[key(assembly, type, method)];
    script.has_result = true;
    script.result = value;
    g_any_script.store(true);
}

void control_clear() {
    ControlState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.hidden_assemblies.clear();
    s.hidden_types.clear();
    s.hidden_members.clear();
    s.scripts.clear();
    g_any_script.store(false);
}

bool any_script() { return g_any_script.load(std::memory_order_relaxed); }

bool find_script(const char* assembly, const char* type, const char* method, Script* out) {
    if (!g_any_script.load(std::memory_order_relaxed)) return false;
    ControlState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.scripts.find(key(assembly, type, method));
    if (it == s.scripts.end()) return false;
    // Copied while the lock is held, so the caller's Script outlives a later control_clear. A null
    // out only asks whether a script exists.
    if (out) *out = it->second;
    return true;
}

} // namespace tovrin_standin
