/*
 * Runs HostEnvironment from start to shutdown against a fake wrapper library that records the
 * calls it receives. A start settles the runtime folder and the assembly path, loads the wrapper
 * and, if this host is the first to load it, loads the runtime and creates the domain. The tests
 * compare the recorded calls, the host's own state and the trace output. Hosts that share a
 * wrapper share its runtime, so the order in which they are destroyed matters. Cases that go
 * through instance() run in a child process, because the singleton and a failed start both last as
 * long as the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/exceptions.h"
#include "host/host_environment.h"
#include "host/host_trace.h"
#include "host/pal.h"
#include "host_test_support.h"

namespace tovrin {
namespace {

using test::CleanHostEnv;
using test::ScopedEnv;
using test::TempDir;

const char kWrap[] = "libtovrin.embed.coreclrwrap.so";
const char kWrapDebug[] = "libtovrin.embed.coreclrwrap.debug.so";
const char kNetcoreVariable[] = "NETCORE_WRAPPER_NETCORE_DIR_tovrin";
const char kAssemblyVariable[] = "NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin";

// Turns the colon-separated assembly path into a list, for tests where the order of some folders
// is not fixed.
std::vector<std::string> split_paths(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, ':');)
        parts.push_back(part);
    return parts;
}

// What a first start records in the wrapper library: runtime load, then domain creation.
std::vector<std::string> first_start_calls(const std::string& netcore_dir, const std::string& assembly_path) {
    // Seven entries in call order: the load, the initialize call with its property count of 5, and
    // one indented line for each property. The trusted assemblies list is expected to be empty,
    // and the three path properties all carry the same assembly path.
    return {
        "load " + netcore_dir + "/libcoreclr.so",
        "initialize " + pal::get_entry_point_exe() + " TovrinCLRHostDomain 5",
        "  TRUSTED_PLATFORM_ASSEMBLIES=",
        "  APP_PATHS=" + assembly_path,
        "  APP_NI_PATHS=" + assembly_path,
        "  NATIVE_DLL_SEARCH_DIRECTORIES=" + assembly_path,
        "  AppDomainCompatSwitch=UseLatestBehaviorWhenTFMNotSpecified",
    };
}

// Matches by prefix because many records end in arguments. A trailing space in the prefix, as in
// "load ", keeps it from matching a longer call name.
std::size_t count_calls(const std::vector<std::string>& calls, const std::string& prefix) {
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
        return call.compare(0, prefix.size(), prefix) == 0;
    }));
}

class HostEnvironmentTest : public testing::Test {
protected:
    // Tracing is a process-wide switch that a start can turn on, so it is reset on both sides of
    // every test to keep one test's setting out of the next.
    void SetUp() override { trace::disable(); }
    void TearDown() override { trace::disable(); }

    // Fills in the arguments that these tests do not vary. A null folder means no override, which
    // leaves the choice to the environment variables and then to the defaults.
    static void start(HostEnvironment& host, bool debug = false, const char* netcore_dir = nullptr,
                      const char* assembly_dir = nullptr) {
        host.start("3.1", debug, "tovrin", "sweepa", netcore_dir, assembly_dir);
    }

    // A runtime folder holding a fresh copy of the fake wrapper library; returns the folder.
    std::string runtime_folder(const std::string& relative) {
        const std::string folder = tmp.mkdir(relative);
        test::install_library(folder);
        return folder;
    }

    CleanHostEnv env;
    TempDir tmp;
    // The folder of the test program, which serves as the default when neither an override nor a
    // variable names one.
    const std::string exe_dir = pal::path_get_directory(pal::get_entry_point_exe());
};

TEST_F(HostEnvironmentTest, RuntimeVariablePicksTheHighestFolderHoldingTheWrapper) {
    runtime_folder("netcore/netcore3.1");
    const std::string chosen = runtime_folder("netcore/netcore6.0");
    // The highest version, but it has no wrapper library, so the search must settle for 6.0.
    tmp.mkdir("netcore/netcore10.2");
    ScopedEnv var(kNetcoreVariable, (tmp.path() + "/netcore").c_str());

    HostEnvironment host;
    start(host);
    EXPECT_TRUE(host.is_started());
    EXPECT_EQ(host.app_path(), pal::get_entry_point_exe());
    EXPECT_EQ(host.netcore_dir(), chosen);
    // Without an assembly override or variable, the program's folder comes first and the runtime
    // folder is added at the end.
    EXPECT_EQ(host.product_assembly_dir(), exe_dir + ":" + chosen);
    EXPECT_TRUE(host.is_first_load());
    EXPECT_TRUE(host.is_domain_ready());
    EXPECT_EQ(test::fake_calls(chosen + "/" + kWrap), first_start_calls(chosen, host.product_assembly_dir()));
}

TEST_F(HostEnvironmentTest, AssemblyVariableListsItsSubFoldersThenTheRuntimeFolder) {
    const std::string runtime = runtime_folder("netcore/netcore6.0");
    ScopedEnv netcore(kNetcoreVariable, (tmp.path() + "/netcore").c_str());
    const std::string assemblies = tmp.mkdir("assemblies");
    tmp.mkdir("assemblies/a");
    tmp.mkdir("assemblies/b");
    tmp.touch("assemblies/file.dll");
    // The trailing slash must not show up as a double slash in the sub folder paths below.
    ScopedEnv assembly(kAssemblyVariable, (assemblies + "/").c_str());

    HostEnvironment host;
    start(host);
    const std::vector<std::string> parts = split_paths(host.product_assembly_dir());
    // Two sub folders and the runtime folder; the plain file is not listed. The assertion also
    // guards the indexing that follows.
    ASSERT_EQ(parts.size(), 3u) << host.product_assembly_dir();
    std::vector<std::string> subfolders{parts[0], parts[1]};
    // Only the first two are sorted, since the directory order is open while the runtime folder
    // must come last.
    std::sort(subfolders.begin(), subfolders.end());
    EXPECT_EQ(subfolders, (std::vector<std::string>{assemblies + "/a", assemblies + "/b"}));
    EXPECT_EQ(parts[2], runtime);
    EXPECT_EQ(test::fake_calls(runtime + "/" + kWrap), first_start_calls(runtime, host.product_assembly_dir()));
}

TEST_F(HostEnvironmentTest, UnreadableAssemblyVariableLeavesTheRuntimeFolderAlone) {
    const std::string runtime = runtime_folder("netcore/netcore6.0");
    ScopedEnv netcore(kNetcoreVariable, (tmp.path() + "/netcore").c_str());
    ScopedEnv assembly(kAssemblyVariable, (tmp.path() + "/missing").c_str());

    HostEnvironment host;
    start(host);
    // A variable that is set but cannot be read does not fall back to the program's folder: the
    // list stays empty until the runtime folder is added.
    EXPECT_EQ(host.product_assembly_dir(), runtime);
}

TEST_F(HostEnvironmentTest, OverridesAreTakenUnchangedAndWinOverTheVariables) {
    // A valid candidate that the variable would select, so the test fails if the override does not
    // win.
    runtime_folder("netcore/netcore9.0");
    ScopedEnv netcore(kNetcoreVariable, (tmp.path() + "/netcore").c_str());
    ScopedEnv assembly(kAssemblyVariable, tmp.mkdir("ignored").c_str());
    const std::string runtime = runtime_folder("override/");

    HostEnvironment host;
    // The assembly folder is never created here, so its path must be passed on as plain text,
    // without a search for sub folders.
    start(host, false, runtime.c_str(), "/opt/assemblies");
    EXPECT_EQ(host.netcore_dir(), runtime);
    EXPECT_EQ(host.product_assembly_dir(), "/opt/assemblies:" + runtime);
}

TEST_F(HostEnvironmentTest, AssemblyFolderEqualToTheRuntimeFolderIsListedOnce) {
    const std::string runtime = runtime_folder("rt");
    HostEnvironment host;
    // Both overrides name the same folder, which must appear once in the path and not twice.
    start(host, false, runtime.c_str(), runtime.c_str());
    EXPECT_EQ(host.product_assembly_dir(), runtime);

    std::vector<std::string> folders{"/a", runtime, "/b"};
    // The folder is already in the middle of the list, so the list keeps its length and its order.
    HostEnvironment::complete_app_folders(folders, runtime);
    EXPECT_EQ(folders, (std::vector<std::string>{"/a", runtime, "/b"}));
    // A folder that is not in the list yet is appended as the last entry.
    HostEnvironment::complete_app_folders(folders, "/c");
    EXPECT_EQ(folders.back(), "/c");
}

TEST_F(HostEnvironmentTest, DebugLoadsTheDebugLibraryFromAFolderChosenByTheReleaseName) {
    const std::string release_and_debug = tmp.mkdir("netcore/netcore5.0");
    test::install_library(release_and_debug);
    test::install_library(release_and_debug, TOVRIN_TEST_FAKEWRAP, kWrapDebug);
    // A higher version with only the debug library. The search asks for the release name even in
    // debug mode, so this folder is passed over and 5.0 is used.
    test::install_library(tmp.mkdir("netcore/netcore6.0"), TOVRIN_TEST_FAKEWRAP, kWrapDebug);
    ScopedEnv netcore(kNetcoreVariable, (tmp.path() + "/netcore").c_str());
    const std::string assemblies = tmp.mkdir("assemblies");
    tmp.mkdir("assemblies/a/debug");
    // Has no debug sub folder, so it is left out of the assembly path of a debug start.
    tmp.mkdir("assemblies/b");
    ScopedEnv assembly(kAssemblyVariable, assemblies.c_str());

    HostEnvironment host;
    start(host, true);
    EXPECT_EQ(host.get_libcoreclr_wrap_name(), kWrapDebug);
    EXPECT_EQ(host.netcore_dir(), release_and_debug);
    EXPECT_EQ(host.product_assembly_dir(), assemblies + "/a/debug:" + release_and_debug);
    // The full sequence of a first start: one load, one initialize and five properties.
    EXPECT_EQ(test::fake_calls(release_and_debug + "/" + kWrapDebug).size(), 7u);
    pal::dll_t release = nullptr;
    // The release library helped to choose the folder but must not have been loaded from it.
    EXPECT_FALSE(pal::get_module(release_and_debug + "/" + kWrap, release));
}

TEST_F(HostEnvironmentTest, FreshHostBindsNothingAndShutsNothingDown) {
    HostEnvironment host;
    EXPECT_EQ(host.get_libcoreclr_wrap_name(), kWrap);
    // A pointer that is not null, so the test would notice if the failing call cleared or replaced
    // it.
    void* out = &host;
    EXPECT_EQ(host.try_create_delegate("A", "T", "M", &out), -1);
    EXPECT_EQ(out, &host);
    // With no domain of its own to close, the host answers -1 without needing a wrapper library.
    EXPECT_EQ(host.try_shutdown_default_app_domain(), -1);
    EXPECT_FALSE(host.is_started());
}

TEST_F(HostEnvironmentTest, DelegatesAndTheirStatusesComeFromTheWrapper) {
    const std::string runtime = runtime_folder("rt");
    HostEnvironment host;
    start(host, false, runtime.c_str());

    void* out = nullptr;
    // Must succeed before the pointer is called below, hence the assertion.
    ASSERT_EQ(host.try_create_delegate("WrpInterop.Tovrin.Scrivel", "Ns.Type", "Answer", &out), 0);
    ASSERT_NE(out, nullptr);
    // The pointer comes back untyped and has to be cast to the function's real signature before
    // the call.
    EXPECT_EQ(reinterpret_cast<int (*)()>(out)(), 42);

    out = nullptr;
    // The wrapper's own status is handed back unchanged instead of being turned into an exception
    // or into -1.
    EXPECT_EQ(host.try_create_delegate("WrpInterop.Tovrin.Scrivel", "Ns.Type", "Missing", &out), -2146233054);
    EXPECT_EQ(out, nullptr);
    // Both requests reached the wrapper, the failed one too: the host does not filter or cache
    // them.
    EXPECT_EQ(count_calls(test::fake_calls(runtime + "/" + kWrap),
                          "create_delegate WrpInterop.Tovrin.Scrivel Ns.Type "),
              2u);
}

TEST_F(HostEnvironmentTest, DomainIsCreatedAndShutDownOnce) {
    const std::string runtime = runtime_folder("rt");
    const std::string wrap = runtime + "/" + kWrap;
    {
        // The inner block ends the host's life before the shutdown records are counted for the
        // last time.
        HostEnvironment host;
        start(host, false, runtime.c_str());
        start(host, false, runtime.c_str());  // already started: nothing again
        // False says that this call created nothing, because the domain already exists.
        EXPECT_FALSE(host.create_default_app_domain());
        EXPECT_EQ(count_calls(test::fake_calls(wrap), "initialize "), 1u);
        EXPECT_EQ(count_calls(test::fake_calls(wrap), "load "), 1u);

        // The wrapper's status of 0 is returned, and the host forgets the domain, so the next
        // attempt gives -1 without a second call to the wrapper.
        EXPECT_EQ(host.try_shutdown_default_app_domain(), 0);
        EXPECT_FALSE(host.is_domain_ready());
        EXPECT_EQ(host.try_shutdown_default_app_domain(), -1);
    }
    EXPECT_EQ(count_calls(test::fake_calls(wrap), "shutdown"), 1u) << "the destructor must not shut down again";
}

TEST_F(HostEnvironmentTest, DestructorShutsDownWhatThisHostStarted) {
    const std::string runtime = runtime_folder("rt");
    {
        HostEnvironment host;
        start(host, false, runtime.c_str());
    }
    // No explicit shutdown was requested, so the last record must come from the destructor.
    EXPECT_EQ(test::fake_calls(runtime + "/" + kWrap).back(), "shutdown");
}

TEST_F(HostEnvironmentTest, TraceOfAFirstStartAndItsShutdown) {
    const std::string runtime = runtime_folder("rt");
    // Set before the start, which reads it and turns tracing on; SetUp() had switched tracing off.
    ScopedEnv trace_on("COREHOST_TRACE", "1");
    // Capturing begins before the host exists and ends after the block, so the destructor's two
    // shutdown lines are part of the text.
    testing::internal::CaptureStdout();
    {
        HostEnvironment host;
        start(host, false, runtime.c_str(), "/asm");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string path = "/asm:" + runtime;
    // The whole text is compared, so the order of the steps is fixed as well: the folders are
    // settled before the wrapper is loaded, the runtime follows, and only then is the domain
    // created. Trace lines end in a carriage return and a line feed.
    EXPECT_EQ(out, "CLR host tracing enabled\r\n"
                   "Initializing .NET Core host...\r\n"
                   "NETCORE_DIR: '" + runtime + "'\r\n"
                   "PRODUCT_ASSEMBLY_DIR: '" + path + "'\r\n"
                   "Loading: '" + runtime + "/" + kWrap + "'\r\n"
                   "Try get module...\r\n"
                   "No existed module...\r\n"
                   "wrap dll loaded\r\n"
                   "Loading2: '" + runtime + "/libcoreclr.so'\r\n"
                   ".NET Core host ready.\r\n"
                   "Creating default AppDomain...\r\n"
                   "APP_PATH: '" + path + "'\r\n"
                   "APP_NI_PATHS: '" + path + "'\r\n"
                   "NATIVE_DLL_SEARCH_DIRECTORIES: '" + path + "'\r\n"
                   "Default AppDomain ready.\r\n"
                   "Shutdowning .NET Core host...\r\n"
                   ".NET Core host is down: 0\r\n");
}

TEST_F(HostEnvironmentTest, SecondModuleReusesTheRuntimeAndNeverShutsItDown) {
    const std::string runtime = runtime_folder("rt");
    const std::string wrap = runtime + "/" + kWrap;
    // Held by pointer so that the test can choose the order of destruction: the second host goes
    // first, while the first still owns the runtime.
    auto first = std::make_unique<HostEnvironment>();
    start(*first, false, runtime.c_str());

    // Turned on only after the first host has started, so the captured text belongs to the second
    // start alone.
    ScopedEnv trace_on("COREHOST_TRACE", "1");
    auto second = std::make_unique<HostEnvironment>();
    testing::internal::CaptureStdout();
    start(*second, false, runtime.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    // Stops tracing before the hosts are destroyed below, where nothing captures the output any
    // more.
    trace::disable();
    EXPECT_NE(out.find("Using existed module...\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Loading2"), std::string::npos) << out;
    EXPECT_EQ(out.find("Creating default AppDomain"), std::string::npos) << out;
    EXPECT_FALSE(second->is_first_load());
    // The second host did not create the domain; it asked the wrapper whether one exists and may
    // use it to create delegates.
    EXPECT_TRUE(second->is_domain_ready());
    void* fn = nullptr;
    EXPECT_EQ(second->try_create_delegate("A", "T", "Answer", &fn), 0);

    // Must leave the domain running, since the first host still relies on it; the shutdown count
    // of 0 below proves that.
    second.reset();
    std::vector<std::string> calls = test::fake_calls(wrap);
    EXPECT_EQ(count_calls(calls, "load "), 1u);
    EXPECT_EQ(count_calls(calls, "initialize "), 1u);
    // The question comes from the second host only. The first one created the domain and had no
    // need to ask.
    EXPECT_EQ(count_calls(calls, "is_domain_initialized"), 1u);
    EXPECT_EQ(count_calls(calls, "shutdown"), 0u);

    // The host that started the runtime is also the one that shuts it down, exactly once.
    first.reset();
    EXPECT_EQ(count_calls(test::fake_calls(wrap), "shutdown"), 1u);
}

TEST_F(HostEnvironmentTest, LaterModuleStartsEvenWhenTheDomainIsDown) {
    const std::string runtime = runtime_folder("rt");
    const std::string wrap = runtime + "/" + kWrap;
    // Loading the library directly makes the host below a later user of it: it finds the module
    // present and does not load the runtime itself.
    ASSERT_NE(pal::load_library(wrap), nullptr);  // loaded by someone who never created the domain
    {
        HostEnvironment host;
        start(host, false, runtime.c_str());
        EXPECT_TRUE(host.is_started());
        // Starting and having a domain are separate states: the start succeeds although the
        // wrapper reports no domain.
        EXPECT_FALSE(host.is_domain_ready());
        EXPECT_EQ(host.try_shutdown_default_app_domain(), -1);
    }
    const std::vector<std::string> calls = test::fake_calls(wrap);
    // One question and nothing else: no runtime load, no initialize and, after the destructor, no
    // shutdown.
    EXPECT_EQ(calls, std::vector<std::string>{"is_domain_initialized"});
}

// Every start that breaks off leaves a host that binds nothing and says why on every later start.
void expect_failed_start_is_remembered(HostEnvironment& host, const std::string& text) {
    // Shared by the failure tests. It expects a host whose start has already thrown and checks
    // that neither a delegate request nor another start gets any further.
    EXPECT_FALSE(host.is_started());
    void* out = nullptr;
    EXPECT_EQ(host.try_create_delegate("A", "T", "Answer", &out), -1);
    EXPECT_EQ(out, nullptr);
    // Covers a start with a family name and one without. The cast gives both list elements the
    // same type, which the loop needs to deduce the list.
    for (const char* family : {"tovrin", static_cast<const char*>(nullptr)}) {
        try {
            // The remaining arguments are null on purpose: the remembered failure must be reported
            // before they matter.
            host.start(nullptr, false, family, nullptr, nullptr, nullptr);
            // Unlike FAIL(), this records the failure without leaving the function, so the second
            // family is tried as well.
            ADD_FAILURE() << "a failed host started later";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "the runtime host failed to start earlier: " + text);
        }
    }
}

// Pairs the signed status returned by the fake runtime with the exact exception text, in which the
// same 32 bits are written as unsigned hex.
struct StatusCase {
    int status;
    const char* text;
};

class InitializeFailure : public HostEnvironmentTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(InitializeFailure, IsAHostExceptionWithTheHexStatus) {
    const std::string runtime = runtime_folder("rt");
    const std::string wrap = runtime + "/" + kWrap;
    // Passes the status to the fake library as decimal text; it must be set before the host
    // starts.
    ScopedEnv status("FAKEWRAP_INIT_STATUS", std::to_string(GetParam().status).c_str());
    {
        HostEnvironment host;
        try {
            start(host, false, runtime.c_str());
            FAIL() << "expected HostException";
        } catch (const HostException& e) {
            EXPECT_STREQ(e.what(), GetParam().text);
            // The code keeps the bit pattern: -1 becomes 0xffffffff when converted to unsigned.
            EXPECT_EQ(e.error_code(), static_cast<std::uint32_t>(GetParam().status));
        }
        EXPECT_FALSE(host.is_domain_ready());
        expect_failed_start_is_remembered(host, GetParam().text);
    }
    const std::vector<std::string> calls = test::fake_calls(wrap);
    // One initialize call although the helper tried to start the host twice more, so a failed
    // start is not repeated.
    EXPECT_EQ(count_calls(calls, "initialize "), 1u);
    EXPECT_EQ(count_calls(calls, "create_delegate"), 0u);
    // No domain came up, so the destructor has nothing to shut down.
    EXPECT_EQ(count_calls(calls, "shutdown"), 0u);
}

// Any status other than zero is a failure, positive ones included. -2147024894 plus 2 to the power
// of 32 is 2147942402, which is 0x80070002. The last case shows that small values are not padded
// with zeros.
INSTANTIATE_TEST_SUITE_P(Statuses, InitializeFailure,
                         testing::Values(StatusCase{-2147024894, "coreclr_initialize failed - status:0x80070002"},
                                         StatusCase{-1, "coreclr_initialize failed - status:0xffffffff"},
                                         StatusCase{1, "coreclr_initialize failed - status:0x1"}));

TEST_F(HostEnvironmentTest, MissingEntryPointStopsTheStartBeforeTheRuntimeIsLoaded) {
    const std::string runtime = tmp.mkdir("rt");
    // A build of the fake library without the shutdown function, installed under the normal name
    // so that the host finds it and loads it.
    const std::string wrap = test::install_library(runtime, TOVRIN_TEST_FAKEWRAP_NOSHUTDOWN, kWrap);
    HostEnvironment host;
    try {
        start(host, false, runtime.c_str());
        FAIL() << "expected std::runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No such symbol: coreclr_wrap_shutdown");
    }
    // Nothing was recorded, so the entry points are all looked up before the first of them is
    // called. A wrapper that lacks one never gets to load a runtime that nobody could shut down.
    EXPECT_TRUE(test::fake_calls(wrap).empty());
    expect_failed_start_is_remembered(host, "No such symbol: coreclr_wrap_shutdown");
}

TEST_F(HostEnvironmentTest, RuntimeThatDoesNotLoadStopsTheStart) {
    const std::string runtime = runtime_folder("rt");
    const std::string wrap = runtime + "/" + kWrap;
    // Makes the fake library report that the runtime could not be loaded, while the wrapper itself
    // loads normally.
    ScopedEnv load("FAKEWRAP_LOAD_RESULT", "0");
    HostEnvironment host;
    try {
        start(host, false, runtime.c_str());
        FAIL() << "expected std::runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "init coreclr wap");
    }
    // The load was attempted once and no initialize followed. The list is read before the helper
    // runs, so it shows the first start alone.
    EXPECT_EQ(test::fake_calls(wrap), std::vector<std::string>{"load " + runtime + "/libcoreclr.so"});
    expect_failed_start_is_remembered(host, "init coreclr wap");
}

TEST_F(HostEnvironmentTest, MissingWrapperLibraryStopsTheStart) {
    const std::string runtime = tmp.mkdir("empty");
    HostEnvironment host;
    try {
        // An override is not searched for the wrapper, so the missing file is noticed only when
        // the library is loaded.
        start(host, false, runtime.c_str());
        FAIL() << "expected std::runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DynamicLibrary::load");
    }
    expect_failed_start_is_remembered(host, "DynamicLibrary::load");
}

// The module's own host, through instance(). The singleton lives once per
// process, so each case runs in a child process of its own.

class HostInstance : public HostEnvironmentTest {
protected:
    // The echo of the fake wrapper library's calls in the child's output.
    static std::vector<std::string> echoed(const test::ChildResult& child) {
        // Keeps the prefix on each line, which is why the expected values in these tests carry it
        // too.
        return test::lines_starting_with(child.output, "fakewrap: ");
    }
};

TEST_F(HostInstance, WithoutFamilyBeforeAnyStartIsALogicError) {
    // The child has its own process state, so no earlier test can have started the singleton
    // there.
    const test::ChildResult child = test::run_in_child([] {
        try {
            HostEnvironment::instance();
        } catch (const std::logic_error& e) {
            std::printf("caught: %s\n", e.what());
        }
        return 0;
    });
    EXPECT_EQ(child.exit_code, 0) << child.output;
    // Comparing the whole output also catches an instance() that returns without throwing, since
    // nothing would be printed then.
    EXPECT_EQ(child.output, "caught: the runtime host is not started\n");
}

// The parameter is the value of the runtime variable: null for unset, an empty string, or a path
// below the test's temporary folder.
class DefaultFolder : public HostInstance, public testing::WithParamInterface<const char*> {};

TEST_P(DefaultFolder, IsTheExecutablesFolder) {
    // A std::string cannot be built from a null pointer, so unset and empty are merged here and
    // told apart again when the variable is set.
    const std::string value = GetParam() == nullptr ? "" : GetParam();
    const std::string root = value.empty() ? value : tmp.path() + value;  // "/…": below the temporary folder
    if (!root.empty())
        tmp.mkdir("norun/netcore6.0");  // a candidate without the wrapper library
    // Null and the empty string are passed on as different cases, yet all four values must lead to
    // the same default folder.
    ScopedEnv var(kNetcoreVariable, GetParam() == nullptr ? nullptr : root.c_str());
    // Makes the fake library print its calls, so the parent can read them in the child's output,
    // including the one made at exit.
    ScopedEnv echo("FAKEWRAP_ECHO", "1");

    const test::ChildResult child = test::run_in_child([] {
        HostEnvironment* host = HostEnvironment::instance("3.1", false, "tovrin", "sweepa", nullptr, nullptr);
        std::printf("netcore_dir=%s\n", host->netcore_dir().c_str());
        std::printf("assembly_path=%s\n", host->product_assembly_dir().c_str());
        std::printf("first_load=%d domain_ready=%d\n", host->is_first_load(), host->is_domain_ready());
        // Once the singleton has started, instance() without arguments returns that same object.
        std::printf("same=%d\n", HostEnvironment::instance() == host);
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0) << child.output;
    EXPECT_EQ(test::lines_starting_with(child.output, "netcore_dir="),
              std::vector<std::string>{"netcore_dir=" + exe_dir});
    // The runtime folder and the default assembly folder are the same here, so the path holds it
    // once.
    EXPECT_EQ(test::lines_starting_with(child.output, "assembly_path="),
              std::vector<std::string>{"assembly_path=" + exe_dir});
    EXPECT_NE(child.output.find("first_load=1 domain_ready=1\nsame=1\n"), std::string::npos) << child.output;

    const std::vector<std::string> calls = echoed(child);
    // The seven records of a first start plus the shutdown, which no code in the child asks for
    // directly.
    ASSERT_EQ(calls.size(), 8u) << child.output;
    EXPECT_EQ(calls.front(), "fakewrap: load " + exe_dir + "/libcoreclr.so");
    EXPECT_EQ(calls.back(), "fakewrap: shutdown") << "at exit, by the module that started the runtime";
}

// The generator turns each parameter into a readable test name. A name may not be empty or contain
// a slash, so null and the empty string get words of their own and "/missing" becomes "missing" by
// skipping its first character.
INSTANTIATE_TEST_SUITE_P(RuntimeVariable, DefaultFolder,
                         testing::Values(static_cast<const char*>(nullptr), "", "/missing", "/norun"),
                         [](const testing::TestParamInfo<const char*>& info) -> std::string {
                             if (info.param == nullptr)
                                 return "Unset";
                             return *info.param == '\0' ? "Empty" : std::string(info.param + 1);
                         });

TEST_F(HostInstance, FailedStartIsRememberedForTheProcess) {
    ScopedEnv echo("FAKEWRAP_ECHO", "1");
    ScopedEnv load("FAKEWRAP_LOAD_RESULT", "0");
    const test::ChildResult child = test::run_in_child([] {
        // Prints the outcome instead of throwing, so all three attempts run in the same child and
        // their order shows in the output.
        const auto attempt = [](const char* label, const char* family) {
            try {
                HostEnvironment::instance("3.1", false, family, "sweepa", nullptr, nullptr);
                std::printf("%s: started\n", label);
            } catch (const std::exception& e) {
                std::printf("%s: %s\n", label, e.what());
            }
        };
        attempt("module", "tovrin");
        attempt("again", "tovrin");
        // A null family asks for a host that was started before. After a failed start it gets the
        // remembered reason, not the message for a host that never started.
        attempt("delegate host", nullptr);
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0) << child.output;
    // The load line appears once, so the second and third attempts stop before they reach the
    // wrapper. Only they carry the "earlier" prefix; the first one reports the plain cause.
    EXPECT_EQ(child.output,
              "fakewrap: load " + exe_dir + "/libcoreclr.so\n"
              "module: init coreclr wap\n"
              "again: the runtime host failed to start earlier: init coreclr wap\n"
              "delegate host: the runtime host failed to start earlier: init coreclr wap\n");
}

TEST_F(HostInstance, SecondModuleOfTheProcessReusesTheRuntime) {
    ScopedEnv echo("FAKEWRAP_ECHO", "1");
    ScopedEnv trace_on("COREHOST_TRACE", "1");
    const test::ChildResult child = test::run_in_child([] {
        // The module that starts first; destroyed after the singleton, like a module imported earlier.
        static HostEnvironment first;
        // Starts the runtime outside the singleton, so instance() below meets a wrapper library
        // that is already loaded.
        first.start("3.1", false, "tovrin", "sweepa", nullptr, nullptr);
        std::printf("second module\n");
        HostEnvironment* host = HostEnvironment::instance("3.1", false, "tovrin", "scrivel", nullptr, nullptr);
        std::printf("first_load=%d domain_ready=%d\n", host->is_first_load(), host->is_domain_ready());
        return 0;
    });
    ASSERT_EQ(child.exit_code, 0) << child.output;
    // Cuts away the output of the first start, so the checks that follow can only match lines from
    // the second start or later.
    const std::string second = child.output.substr(child.output.find("second module\n"));
    EXPECT_NE(second.find("Using existed module...\r\n"), std::string::npos) << child.output;
    EXPECT_NE(second.find("first_load=0 domain_ready=1\n"), std::string::npos) << child.output;

    const std::vector<std::string> calls = echoed(child);
    // The runtime was loaded once for the whole process; the exact text also shows that it came
    // from the default folder.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fakewrap: load " + exe_dir + "/libcoreclr.so"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fakewrap: shutdown"), 1);
    // The singleton is destroyed first and does not trace a shutdown at all. The single line comes
    // from the host that started the runtime.
    EXPECT_EQ(test::lines_starting_with(child.output, "Shutdowning .NET Core host...").size(), 1u);
    // The shutdown comes after everything else the wrapper was asked to do, so the runtime stays
    // up for as long as the second module exists.
    EXPECT_EQ(calls.back(), "fakewrap: shutdown");
}

}  // namespace
}  // namespace tovrin
