/*
 * Starts the .NET Core runtime once per process through a wrapper library and hands out delegates
 * to managed methods. instance() passes its arguments to start(), which picks the directories,
 * loads the wrapper, binds its entry points and then creates the default domain or asks whether
 * one exists. Whether this object was the first to load the wrapper decides both who creates the
 * domain and who shuts it down. The bound function pointers double as state: a null one makes
 * delegate creation and shutdown answer -1.
 */
#include "host/host_environment.h"

#include <stdexcept>

#include "host/exceptions.h"
#include "host/host_trace.h"
#include "host/pal.h"

namespace tovrin {

const char* const TovrinDomainName = "TovrinCLRHostDomain";

namespace {

const char kWrapName[] = "libtovrin.embed.coreclrwrap.so";
const char kWrapDebugName[] = "libtovrin.embed.coreclrwrap.debug.so";
const char kCoreclrName[] = "libcoreclr.so";
const char kNetcoreDirVariable[] = "NETCORE_WRAPPER_NETCORE_DIR";
const char kAssemblyDirVariable[] = "NETCORE_WRAPPER_ASSEMBLY_DIR";

// Joins prefix and family with an underscore: family "abc" gives NETCORE_WRAPPER_NETCORE_DIR_abc.
// A null family leaves the bare underscore at the end.
std::string family_variable(const char* prefix, const char* family) {
    std::string name = prefix;
    name += '_';
    name += family != nullptr ? family : "";
    return name;
}

}  // namespace

HostEnvironment* HostEnvironment::instance(const char* version, bool debug, const char* family,
                                           const char* product, const char* netcore_dir,
                                           const char* assembly_dir) {
    // Destroyed at exit, which is when the module that started the runtime shuts it down.
    static HostEnvironment env;
    env.start(version, debug, family, product, netcore_dir, assembly_dir);
    return &env;
}

HostEnvironment::~HostEnvironment() {
    try_shutdown_default_app_domain();
}

void HostEnvironment::start(const char* version, bool debug, const char* family, const char* product,
                            const char* netcore_dir, const char* assembly_dir) {
    // Once the host runs, later calls return here and their arguments are ignored, so the first
    // successful call fixes the directories and the debug choice.
    if (m_started)
        return;
    // A start that broke off part-way may have bound some entry points and
    // not others; nobody may bind delegates through such a host.
    if (m_start_failed)
        throw std::runtime_error("the runtime host failed to start earlier: " + m_start_error);
    // Without a family a call can only fetch a host that is already running. This throw lies
    // outside the try block, so it does not mark the start as failed and a later call with a
    // family can still succeed.
    if (family == nullptr)
        throw std::logic_error("the runtime host is not started");

    try {
        trace::initialize();
        initialize(version, debug, family, product, netcore_dir, assembly_dir);
        // Only the first loader creates the domain; otherwise the wrapper is asked whether its
        // domain is already up.
        if (m_library.is_first_load())
            create_default_app_domain();
        else
            m_domain_ready = m_fn_is_domain_initialized() != 0;
        m_started = true;
    } catch (const std::exception& e) {
        m_start_failed = true;
        m_start_error = e.what();
        // With the pointers cleared, try_create_delegate answers -1 and the destructor skips the
        // shutdown call.
        unbind();
        throw;
    }
}

void HostEnvironment::unbind() {
    m_fn_initialize = nullptr;
    m_fn_create_delegate = nullptr;
    m_fn_shutdown = nullptr;
    m_fn_is_domain_initialized = nullptr;
}

template <typename Fn>
Fn HostEnvironment::bind(const char* name) const {
    if (m_library.handle() == nullptr)
        throw std::logic_error("Library was not opened!");
    pal::proc_t symbol = pal::get_symbol(m_library.handle(), name);
    if (symbol == nullptr)
        throw std::runtime_error(std::string("No such symbol: ") + name);
    // The symbol carries no type, so Fn must match the exported function's signature; nothing
    // checks it here.
    return reinterpret_cast<Fn>(symbol);
}

void HostEnvironment::initialize(const char* /*version*/, bool debug, const char* family,
                                 const char* /*product*/, const char* netcore_dir, const char* assembly_dir) {
    trace::info("Initializing .NET Core host...");

    m_app_path = pal::get_entry_point_exe();
    // Must be set before the wrapper name is chosen and the application folders are looked up,
    // since both depend on it.
    m_debug = debug;
    const std::string wrap_name = get_libcoreclr_wrap_name();
    const std::string default_dir = pal::path_get_directory(m_app_path);

    std::string value;
    // An explicit directory wins over the family's environment variable, and the executable's own
    // directory is the last resort, also when the variable is set but the search finds nothing.
    if (netcore_dir != nullptr) {
        m_netcore_dir = netcore_dir;
    } else if (pal::getenv(family_variable(kNetcoreDirVariable, family).c_str(), value)) {
        // The release file name on purpose: a debug wrapper sits next to a release one.
        std::string found;
        m_netcore_dir = pal::get_major_netcore_path(value, kWrapName, found) ? found : default_dir;
    } else {
        m_netcore_dir = default_dir;
    }
    trace::info("NETCORE_DIR: '%s'", m_netcore_dir.c_str());

    std::vector<std::string> folders;
    if (assembly_dir != nullptr)
        folders.push_back(assembly_dir);
    else if (pal::getenv(family_variable(kAssemblyDirVariable, family).c_str(), value))
        pal::get_app_folders(value, m_debug, folders);
    else
        folders.push_back(default_dir);
    complete_app_folders(folders, m_netcore_dir);
    m_product_assembly_dir = pal::join(folders, ':', false);
    trace::info("PRODUCT_ASSEMBLY_DIR: '%s'", m_product_assembly_dir.c_str());

    const std::string path = pal::build_path(m_netcore_dir, wrap_name);
    trace::verbose("Loading: '%s'", path.c_str());
    m_library = DynamicLibrary::load(path, wrap_name);
    trace::info("wrap dll loaded");
    // Delegates handed out point into the runtime this library hosts.
    m_library.set_can_free(false);

    m_fn_initialize = bind<fn_initialize_t>("coreclr_wrap_initialize");
    m_fn_create_delegate = bind<fn_create_delegate_t>("coreclr_wrap_create_delegate");
    m_fn_shutdown = bind<fn_shutdown_t>("coreclr_wrap_shutdown");
    m_fn_is_domain_initialized = bind<fn_is_domain_initialized_t>("coreclr_wrap_is_domain_initialized");

    // The runtime library itself is loaded only by whoever loaded the wrapper, and before
    // create_default_app_domain calls into it. Here zero means failure, the reverse of
    // coreclr_wrap_initialize.
    if (m_library.is_first_load()) {
        const fn_load_t fn_load = bind<fn_load_t>("coreclr_wrap_load");
        const std::string coreclr_path = pal::build_path(m_netcore_dir, kCoreclrName);
        trace::verbose("Loading2: '%s'", coreclr_path.c_str());
        if (fn_load(coreclr_path.c_str()) == 0)
            throw std::runtime_error("init coreclr wap");
    }

    trace::info(".NET Core host ready.");
}

std::string HostEnvironment::get_libcoreclr_wrap_name() const {
    return m_debug ? kWrapDebugName : kWrapName;
}

// Makes sure the runtime directory is in the list, at the end if it was absent: {"/a"} with "/rt"
// becomes {"/a", "/rt"}. The comparison is textual, so "/rt/" and "/rt" count as different
// folders.
void HostEnvironment::complete_app_folders(std::vector<std::string>& folders, const std::string& dir) {
    for (const std::string& folder : folders) {
        if (folder == dir)
            return;
    }
    folders.push_back(dir);
}

bool HostEnvironment::create_default_app_domain() {
    if (m_domain_ready)
        return false;

    trace::info("Creating default AppDomain...");
    trace::verbose("APP_PATH: '%s'", m_product_assembly_dir.c_str());
    trace::verbose("APP_NI_PATHS: '%s'", m_product_assembly_dir.c_str());
    trace::verbose("NATIVE_DLL_SEARCH_DIRECTORIES: '%s'", m_product_assembly_dir.c_str());

    const char* keys[] = {
        "TRUSTED_PLATFORM_ASSEMBLIES",
        "APP_PATHS",
        "APP_NI_PATHS",
        "NATIVE_DLL_SEARCH_DIRECTORIES",
        "AppDomainCompatSwitch",
    };
    // Paired with keys by position, so both arrays must change together; the assertion below
    // catches a differing count but not a wrong order.
    const char* values[] = {
        "",
        m_product_assembly_dir.c_str(),
        m_product_assembly_dir.c_str(),
        m_product_assembly_dir.c_str(),
        "UseLatestBehaviorWhenTFMNotSpecified",
    };
    static_assert(sizeof(keys) == sizeof(values), "every app-domain property needs a value");
    const int count = static_cast<int>(sizeof(keys) / sizeof(keys[0]));

    if (m_fn_initialize == nullptr)
        throw std::logic_error("Library was not opened!");
    const int status = m_fn_initialize(m_app_path.c_str(), TovrinDomainName, count, keys, values);
    if (status != 0) {
        // The text is passed as the description, so what() returns it unchanged instead of
        // building one from the code.
        throw HostException(static_cast<std::uint32_t>(status),
                            pal::to_error_string_with_status_code("coreclr_initialize failed - status:", status, ""));
    }

    m_domain_ready = true;
    trace::info("Default AppDomain ready.");
    return true;
}

// Returns 0 when this object called the shutdown and -1 when there was nothing for it to shut
// down. The wrapper's own status is only traced.
int HostEnvironment::try_shutdown_default_app_domain() {
    if (m_fn_shutdown == nullptr || !m_domain_ready)
        return -1;
    if (m_library.handle() != nullptr && m_library.is_first_load()) {
        trace::info("Shutdowning .NET Core host...");
        const int status = m_fn_shutdown();
        trace::info(".NET Core host is down: %d", status);
        // Clearing the flag turns a second call into a plain -1, so the destructor does not repeat
        // an earlier explicit shutdown.
        m_domain_ready = false;
        return 0;
    }
    m_domain_ready = false;
    return -1;
}

int HostEnvironment::try_create_delegate(const char* assembly, const char* type, const char* method,
                                         void** out) const {
    // On this path the output pointer is left untouched; DelegateBinder puts the -1 into its error
    // message.
    if (m_fn_create_delegate == nullptr)
        return -1;
    return m_fn_create_delegate(assembly, type, method, out);
}

}  // namespace tovrin
