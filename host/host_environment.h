#pragma once

#include <string>
#include <vector>

#include "host/dynamic_library.h"

namespace tovrin {

// Name of the default app domain that the first module of the process creates.
extern const char* const TovrinDomainName;

// The module's runtime host: finds the runtime folder and the assembly search
// path, loads the runtime wrapper library, starts the runtime once per process
// and binds managed static methods as native function pointers.
class HostEnvironment {
public:
    using fn_load_t = int (*)(const char* libcoreclr_path);
    using fn_initialize_t = int (*)(const char* exe_path, const char* domain_name, int property_count,
                                    const char** keys, const char** values);
    using fn_create_delegate_t = int (*)(const char* assembly, const char* type, const char* method,
                                         void** out);
    using fn_shutdown_t = int (*)();
    using fn_is_domain_initialized_t = int (*)();

    // The module's host, started on the first call. Later callers pass nulls
    // and receive the started host. Throws when the start fails, and on every
    // later call after a failed start.
    static HostEnvironment* instance(const char* version = nullptr, bool debug = false,
                                     const char* family = nullptr, const char* product = nullptr,
                                     const char* netcore_dir = nullptr, const char* assembly_dir = nullptr);

    // A module has one host, reached through instance(); standalone objects
    // exist so that the start sequence can be exercised more than once per process.
    HostEnvironment() = default;
    ~HostEnvironment();
    HostEnvironment(const HostEnvironment&) = delete;
    HostEnvironment& operator=(const HostEnvironment&) = delete;

    // What instance() does on its first call: initialize(), then create the
    // default app domain when this host loaded the wrapper library, or learn
    // whether another module's domain is up. A no-op once started.
    void start(const char* version, bool debug, const char* family, const char* product,
               const char* netcore_dir, const char* assembly_dir);

    void initialize(const char* version, bool debug, const char* family, const char* product,
                    const char* netcore_dir, const char* assembly_dir);
    std::string get_libcoreclr_wrap_name() const;
    static void complete_app_folders(std::vector<std::string>& folders, const std::string& dir);
    bool create_default_app_domain();
    int try_shutdown_default_app_domain();

    // Status of the wrapper library: 0 when `*out` holds the method's native
    // pointer. -1 when the host never bound the entry point.
    int try_create_delegate(const char* assembly, const char* type, const char* method, void** out) const;

    const std::string& app_path() const { return m_app_path; }
    const std::string& netcore_dir() const { return m_netcore_dir; }
    const std::string& product_assembly_dir() const { return m_product_assembly_dir; }
    bool is_domain_ready() const { return m_domain_ready; }
    bool is_first_load() const { return m_library.is_first_load(); }
    bool is_started() const { return m_started; }

private:
    template <typename Fn>
    Fn bind(const char* name) const;
    void unbind();

    std::string m_app_path;
    std::string m_netcore_dir;
    std::string m_product_assembly_dir;
    DynamicLibrary m_library;
    fn_initialize_t m_fn_initialize = nullptr;
    fn_create_delegate_t m_fn_create_delegate = nullptr;
    fn_shutdown_t m_fn_shutdown = nullptr;
    fn_is_domain_initialized_t m_fn_is_domain_initialized = nullptr;
    bool m_domain_ready = false;
    bool m_debug = false;

    bool m_started = false;
    bool m_start_failed = false;
    std::string m_start_error;
};

}  // namespace tovrin
