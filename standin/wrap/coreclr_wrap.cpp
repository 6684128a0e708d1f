// The runtime wrapper library: five entry points over the public hosting API
// of whichever libcoreclr.so it is pointed at. Nothing here knows that the
// runtime of this build is a stand-in.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

// Exports the entry points under unmangled C names, even when the library is built with hidden
// visibility by default.
#define WRAP_API extern "C" __attribute__((visibility("default")))

namespace {

// The hosting API as documented for the runtime's native host.
using coreclr_initialize_ptr = int (*)(const char* exePath, const char* appDomainFriendlyName, int propertyCount,
                                       const char** propertyKeys, const char** propertyValues, void** hostHandle,
                                       unsigned int* domainId);
using coreclr_shutdown_ptr = int (*)(void* hostHandle, unsigned int domainId);
using coreclr_create_delegate_ptr = int (*)(void* hostHandle, unsigned int domainId,
                                            const char* entryPointAssemblyName, const char* entryPointTypeName,
                                            const char* entryPointMethodName, void** delegate);

constexpr int kFail = static_cast<int>(0x80004005u);     // E_FAIL
constexpr int kPointer = static_cast<int>(0x80004003u);  // E_POINTER

// The mutex guards every other field. A non-null library implies that all three function pointers
// are resolved, and domain_up implies that host_handle and domain_id come from an initialize that
// succeeded.
struct Runtime {
    std::mutex mutex;
    void* library = nullptr;
    coreclr_initialize_ptr initialize = nullptr;
    coreclr_shutdown_ptr shutdown = nullptr;
    coreclr_create_delegate_ptr create_delegate = nullptr;
    void* host_handle = nullptr;
    unsigned int domain_id = 0;
    bool domain_up = false;
};

Runtime& runtime() {
    // The domain is shut down from other libraries' exit handlers: keep the
    // state alive past static destruction.
    static Runtime* r = new Runtime;
    return *r;
}

// Unset, "0" and text that does not start with a number all count as off, since atoi yields 0 for
// the latter two; "1" turns tracing on.
bool tracing() {
    const char* v = std::getenv("COREHOST_TRACE");
    return v && std::atoi(v) > 0;
}

// T is deduced from the slot, so the looked-up address takes the right function type without
// naming it at the call. A failed lookup leaves the slot null.
template <class T>
bool bind(void* library, const char* name, T& slot) {
    slot = reinterpret_cast<T>(::dlsym(library, name));
    if (!slot && tracing()) std::fprintf(stderr, "coreclr_wrap: no %s in the runtime\n", name);
    return slot != nullptr;
}

} // namespace

WRAP_API int coreclr_wrap_load(const char* libcoreclr_path) {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Checked before the path: once a runtime is loaded, later calls report success whatever path
    // they pass, even null.
    if (r.library) return 1;
    if (!libcoreclr_path) return 0;
    // RTLD_NOW makes unresolved functions fail here rather than at a first call, and RTLD_LOCAL
    // keeps the runtime's symbols out of the lookup for other libraries.
    void* library = ::dlopen(libcoreclr_path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        if (tracing()) std::fprintf(stderr, "coreclr_wrap: %s\n", ::dlerror());
        return 0;
    }
    if (!bind(library, "coreclr_initialize", r.initialize) || !bind(library, "coreclr_shutdown", r.shutdown) ||
        !bind(library, "coreclr_create_delegate", r.create_delegate)) {
        // The || chain stops at the first missing symbol, so earlier slots may already point into
        // the library that is about to be closed.
        r.initialize = nullptr;
        r.shutdown = nullptr;
        r.create_delegate = nullptr;
        ::dlclose(library);
        return 0;
    }
    // Set only after all three lookups succeed, because the other entry points rely on it,
    // directly or through domain_up, before calling through the pointers.
    r.library = library;
    return 1;
}

WRAP_API int coreclr_wrap_initialize(const char* exe_path, const char* domain_name, int count, const char** keys,
                                     const char** values) {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.library) return kFail;
    void* handle = nullptr;
    unsigned int id = 0;
    int status = r.initialize(exe_path, domain_name, count, keys, values, &handle, &id);
    // Success statuses are zero or positive; failures have the top bit set, as E_FAIL does, which
    // is -2147467259 as an int. The handle and id are stored only on success.
    if (status >= 0) {
        r.host_handle = handle;
        r.domain_id = id;
        r.domain_up = true;
    }
    return status;
}

WRAP_API int coreclr_wrap_create_delegate(const char* assembly, const char* type, const char* method, void** out) {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!out) return kPointer;
    if (!r.domain_up) return kFail;
    return r.create_delegate(r.host_handle, r.domain_id, assembly, type, method, out);
}

WRAP_API int coreclr_wrap_shutdown(void) {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.domain_up) return kFail;
    int status = r.shutdown(r.host_handle, r.domain_id);
    // A failed shutdown leaves the domain marked as up, so the call can be repeated. After a
    // success, another call returns kFail, while the library itself stays loaded.
    if (status >= 0) r.domain_up = false;
    return status;
}

WRAP_API int coreclr_wrap_is_domain_initialized(void) {
    Runtime& r = runtime();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.domain_up ? 1 : 0;
}
