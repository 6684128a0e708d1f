/*
 * Plays the life of the one runtime domain: start, binding of methods, shutdown. A start records
 * its arguments and hands out a host token and a domain id; binding demands both back, finds the
 * assembly's shared library in the APP_PATHS folders, and asks the resolver exported there for the
 * function. Shutdown only clears the running flag, so the recorded texts can still be read and
 * functions handed out still point into loaded code. One mutex guards this state, and log lines
 * are written after it is released.
 */
#include "domain.h"

#include "statuses.h"
#include "test_control.h"
#include "tovrin_standin/assembly_abi.h"
#include "tovrin_standin/services.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace tovrin_standin {
namespace {

constexpr unsigned int kDomainId = 1;

// An entry exists only once the library is loaded and its resolver found, so both pointers are set
// in every stored entry.
struct LoadedAssembly {
    void* library = nullptr;
    tvs_assembly_resolve_fn resolve = nullptr;
};

struct Domain {
    std::mutex mutex;
    bool recorded = false;  // started at least once: the texts below are valid
    // Cleared by a shutdown, while recorded stays set; a new start is then possible.
    bool running = false;
    std::string name;
    std::string exe_path;
    std::map<std::string, std::string> properties;
    // Taken from the APP_PATHS property at each start; the order is the search order.
    std::vector<std::string> app_paths;
    // Assemblies stay loaded for the life of the process, as managed
    // assemblies do: delegates handed out point into them.
    std::map<std::string, LoadedAssembly> assemblies;
    int initialize_count = 0;
    int shutdown_count = 0;
};

Domain& domain() {
    // Outlives the static destructors: the runtime is shut down from them.
    static Domain* d = new Domain;
    return *d;
}

// The host handle is only compared, never dereferenced by callers.
void* host_token() { return &domain(); }

// Splits at ':' and drops empty parts: "/a::/b:" gives "/a" and "/b". As no part is empty,
// load_assembly_locked may look at a folder's last character.
std::vector<std::string> split_paths(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The cast to unsigned shows a negative status as its bit pattern: -1 becomes "0xffffffff". Ten
// characters and the terminator fit the buffer.
std::string hex_status(std::int32_t status) {
    if (status == 0) return "0";
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(status));
    return buf;
}

// The first APP_PATHS folder holding "<assembly>.so" wins, as the managed
// binder probes its application paths in order.
std::int32_t load_assembly_locked(Domain& d, const std::string& assembly, LoadedAssembly** out) {
    // An assembly loaded earlier is used again even after a restart with other APP_PATHS, since
    // the folders are searched only for names not in the map.
    auto it = d.assemblies.find(assembly);
    if (it != d.assemblies.end()) {
        *out = &it->second;
        return status::kOk;
    }
    // A '/' would let the name leave the folder it is appended to, so such a name counts as not
    // found.
    if (assembly.empty() || assembly.find('/') != std::string::npos) return status::kFileNotFound;
    for (const std::string& folder : d.app_paths) {
        std::string path = folder;
        if (path.back() != '/') path += '/';
        path += assembly + ".so";
        // Only a missing or unreadable file moves the search on. A file that is there but does not
        // load ends it with kBadImage, and later folders are not tried.
        if (::access(path.c_str(), R_OK) != 0) continue;
        // RTLD_NOW makes missing symbols fail here rather than at a first call. RTLD_LOCAL keeps
        // the libraries' symbols apart, which matters as each one exports a resolver under the
        // same name.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "stand-in runtime: cannot load %s: %s\n", path.c_str(), ::dlerror());
            return status::kBadImage;
        }
        auto resolve = reinterpret_cast<tvs_assembly_resolve_fn>(::dlsym(library, TVS_ASSEMBLY_RESOLVE_SYMBOL));
        if (!resolve) {
            std::fprintf(stderr, "stand-in runtime: %s has no %s\n", path.c_str(), TVS_ASSEMBLY_RESOLVE_SYMBOL);
            ::dlclose(library);
            return status::kBadImage;
        }
        // Stored last, so a failed load leaves no entry and the next bind tries again. Map entries
        // do not move when others are added, so the pointer handed out stays valid.
        LoadedAssembly& loaded = d.assemblies[assembly];
        loaded.library = library;
        loaded.resolve = resolve;
        *out = &loaded;
        return status::kOk;
    }
    return status::kFileNotFound;
}

// The caller holds the domain's mutex. The checks run from the host down to the method, and the
// first that fails decides the status; *out is written only on success.
std::int32_t bind_locked(Domain& d, void* host_handle, unsigned int domain_id, const char* assembly,
                         const char* type, const char* method, void** out) {
    if (!d.running || host_handle != host_token() || domain_id != kDomainId) return status::kFail;
    if (!out) return status::kPointer;
    if (!assembly || !type || !method) return status::kInvalidArg;
    // Asked before loading, so a bind to a hidden method does not load its assembly.
    if (std::int32_t hidden = hidden_status(assembly, type, method)) return hidden;
    LoadedAssembly* loaded = nullptr;
    if (std::int32_t st = load_assembly_locked(d, assembly, &loaded)) return st;
    // Preset so that a resolver which leaves it untouched reads as an unknown type.
    int resolved = TVS_RESOLVE_NO_TYPE;
    void* fn = loaded->resolve(type, method, &resolved);
    if (resolved == TVS_RESOLVE_NO_TYPE) return status::kTypeLoad;
    if (resolved != TVS_RESOLVE_FOUND || !fn) return status::kMissingMethod;
    *out = fn;
    return status::kOk;
}

const char* or_null(const char* s) { return s ? s : "(null)"; }

} // namespace

std::int32_t domain_initialize(const char* exe_path, const char* name, int count,
                               const char** keys, const char** values,
                               void** host_handle, unsigned int* domain_id) {
    if (!host_handle || !domain_id) return status::kPointer;
    if (count < 0 || (count > 0 && (!keys || !values))) return status::kInvalidArg;
    // Tests make the start fail with a status of their choice.
    Script script;
    // Looked up before the domain is touched: a scripted failure changes neither the running flag
    // nor the start count. A script without a result, or with result 0, lets the normal start go
    // on.
    if (find_script(nullptr, nullptr, "coreclr_initialize", &script) && script.has_result && script.result != 0) {
        auto failed = static_cast<std::int32_t>(script.result);
        log_line("coreclr_initialize " + std::string(name ? name : "") + " -> " + hex_status(failed));
        return failed;
    }
    Domain& d = domain();
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        if (d.running) return status::kInvalidOperation;  // one domain per process
        d.recorded = true;
        d.running = true;
        d.name = name ? name : "";
        d.exe_path = exe_path ? exe_path : "";
        // Properties of an earlier start must not show through in this one.
        d.properties.clear();
        for (int i = 0; i < count; ++i) {
            // Null keys are skipped, a null value is kept as empty text, and of two equal keys the
            // later wins.
            if (keys[i]) d.properties[keys[i]] = values[i] ? values[i] : "";
        }
        auto paths = d.properties.find("APP_PATHS");
        d.app_paths = paths == d.properties.end() ? std::vector<std::string>{} : split_paths(paths->second);
        ++d.initialize_count;
        *host_handle = host_token();
        *domain_id = kDomainId;
    }
    log_line("coreclr_initialize " + std::string(name ? name : ""));
    return status::kOk;
}

// Needs the token and id from the start. A second shutdown fails and is not counted, because the
// first cleared the running flag.
std::int32_t domain_shutdown(void* host_handle, unsigned int domain_id) {
    Domain& d = domain();
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        if (!d.running || host_handle != host_token() || domain_id != kDomainId) return status::kFail;
        d.running = false;
        ++d.shutdown_count;
    }
    log_line("coreclr_shutdown");
    return status::kOk;
}

std::int32_t domain_create_delegate(void* host_handle, unsigned int domain_id, const char* assembly,
                                    const char* type, const char* method, void** out) {
    Domain& d = domain();
    std::int32_t st;
    {
        // Held across dlopen: two threads binding at once load an assembly once.
        std::lock_guard<std::mutex> lock(d.mutex);
        st = bind_locked(d, host_handle, domain_id, assembly, type, method, out);
    }
    // Asked first so that the line is not put together when nobody reads it. Failed binds are
    // logged too, with their status.
    if (call_log_active()) {
        log_line("bind " + std::string(or_null(assembly)) + " " + or_null(type) + "::" + or_null(method) +
                 " -> " + hex_status(st));
    }
    return st;
}

// Null until the first successful start; after a shutdown the last name is still returned.
const char* domain_name_text() {
    Domain& d = domain();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.recorded ? d.name.c_str() : nullptr;
}

const char* domain_exe_path_text() {
    Domain& d = domain();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.recorded ? d.exe_path.c_str() : nullptr;
}

// Needs no check of recorded: before the first start the map is empty and every key gives null.
const char* domain_property_text(const char* key) {
    if (!key) return nullptr;
    Domain& d = domain();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.properties.find(key);
    return it == d.properties.end() ? nullptr : it->second.c_str();
}

// Counts successful starts only; refused and scripted failing ones return before the increment.
int domain_initialize_count() {
    Domain& d = domain();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.initialize_count;
}

int domain_shutdown_count() {
    Domain& d = domain();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.shutdown_count;
}

} // namespace tovrin_standin
