#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovrin {
namespace test {

// A fresh folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // Creates the folder `relative` (and its parents) and returns its path.
    std::string mkdir(const std::string& relative) const;
    // Creates an empty file (and its parent folders) and returns its path.
    std::string touch(const std::string& relative) const;

private:
    std::string m_path;
};

// Sets (or with a null value unsets) a variable and restores it on destruction.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had_value;
    std::string m_old_value;
};

// Every variable the host or the fake wrapper library reads, cleared for a test.
class CleanHostEnv {
public:
    CleanHostEnv();

private:
    ScopedEnv m_netcore{"NETCORE_WRAPPER_NETCORE_DIR_tovrin", nullptr};
    ScopedEnv m_assembly{"NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin", nullptr};
    ScopedEnv m_trace{"COREHOST_TRACE", nullptr};
    ScopedEnv m_load{"FAKEWRAP_LOAD_RESULT", nullptr};
    ScopedEnv m_init{"FAKEWRAP_INIT_STATUS", nullptr};
    ScopedEnv m_echo{"FAKEWRAP_ECHO", nullptr};
};

struct ChildResult {
    int exit_code;       // -1 when the child did not exit normally
    std::string output;  // standard output and standard error, interleaved
};

// Runs `body` in a forked process that then exits normally (so that static
// destructors run), and collects what it printed.
ChildResult run_in_child(const std::function<int()>& body);

// Copies `source` to `folder`/`name`; a fresh file, so the dynamic loader
// sees a library that no earlier test loaded.
std::string install_library(const std::string& folder, const std::string& source = TOVRIN_TEST_FAKEWRAP,
                            const std::string& name = "libtovrin.embed.coreclrwrap.so");

// The calls recorded by the (already loaded) fake wrapper library at `path`.
std::vector<std::string> fake_calls(const std::string& path);

// Lines of `text` that start with `prefix`, without their line ends.
std::vector<std::string> lines_starting_with(const std::string& text, const std::string& prefix);

std::string directory_of_test_executable();
int count_open_fds();

}  // namespace test
}  // namespace tovrin
