/*
 * Supplies the host tests with scratch folders, temporary environment changes, child processes
 * whose output is captured, and access to a fake wrapper library. TempDir and ScopedEnv undo their
 * work in their destructors, so their effect lasts as long as their scope. For the fake library,
 * install_library first puts a copy in place, the code under test then loads it, and only after
 * that can fake_calls read what it recorded.
 */
#include "host_test_support.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tovrin {
namespace test {

TempDir::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/tovrin-host-XXXXXX";
    // mkdtemp overwrites the six trailing X characters in place, which is why the pattern is a
    // writable string and is kept as the path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports failure without a filesystem exception, which must not leave
    // a destructor.
    fs::remove_all(m_path, ignored);
}

std::string TempDir::mkdir(const std::string& relative) const {
    const fs::path path = fs::path(m_path) / relative;
    fs::create_directories(path);
    return path.string();
}

std::string TempDir::touch(const std::string& relative) const {
    const fs::path path = fs::path(m_path) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path.string()).flush();
    return path.string();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    // Whether the variable existed is kept apart from its text, so one that was set but empty
    // comes back as empty, not unset. The text is copied before setenv can invalidate the pointer.
    m_had_value = old != nullptr;
    if (m_had_value)
        m_old_value = old;
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_had_value)
        ::setenv(m_name.c_str(), m_old_value.c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

CleanHostEnv::CleanHostEnv() = default;

ChildResult run_in_child(const std::function<int()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    // Anything still buffered would be duplicated by fork and printed a second time by the child,
    // into the captured output.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
        // The exit code reported when body throws a std::exception instead of returning.
        int code = 99;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::printf("child: uncaught exception: %s\n", e.what());
        }
        std::exit(code);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    // Drained before waitpid, because a child that fills the pipe would block and never exit. End
    // of file needs every write end closed, including the parent's own. An interrupted read is
    // retried.
    while ((n = ::read(fds[0], buffer, sizeof(buffer))) != 0) {
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return ChildResult{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string install_library(const std::string& folder, const std::string& source, const std::string& name) {
    fs::create_directories(folder);
    const fs::path target = fs::path(folder) / name;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return target.string();
}

std::vector<std::string> fake_calls(const std::string& path) {
    // RTLD_NOLOAD finds the library only if it is already in the process, so the lines come from
    // the copy that took the calls and not from a fresh one. The dlclose below drops just this
    // extra reference.
    void* handle = ::dlopen(path.c_str(), RTLD_NOLOAD | RTLD_NOW);
    if (handle == nullptr)
        throw std::runtime_error("fake wrapper library not loaded: " + path);
    auto calls = reinterpret_cast<const char* (*)()>(::dlsym(handle, "fakewrap_calls"));
    std::vector<std::string> lines;
    std::istringstream stream(calls());
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    ::dlclose(handle);
    return lines;
}

std::vector<std::string> lines_starting_with(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line shorter than the prefix compares unequal and is skipped.
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    }
    return lines;
}

std::string directory_of_test_executable() {
    return fs::read_symlink("/proc/self/exe").parent_path().string();
}

// The total also includes the "." and ".." entries and the descriptor opendir itself holds: three
// open files give 6. It suits comparing two counts, not reading one alone. Returns 0 if the folder
// cannot be opened.
int count_open_fds() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace test
}  // namespace tovrin
