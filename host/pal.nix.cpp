/*
 * Implements the host's platform layer on POSIX and glibc calls: environment, error text, paths,
 * dynamic libraries, folder scans and line output. Both folder searches go through
 * for_each_subfolder, which hands each real sub-folder name to a lambda. get_major_netcore_path
 * collects the names that parse as versions, sorts them, and only then probes the disk from the
 * highest down.
 */
#include "host/pal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/netcore_version.h"
#include "host/netcore_version_parser.h"
#include "host/utils.h"

namespace tovrin {
namespace pal {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Symbolic links are deliberately not followed: only real sub-folders count.
// Some file systems leave d_type unknown; ask lstat then.
bool is_directory_entry(const std::string& root, const dirent* entry) {
    if (entry->d_type == DT_DIR)
        return true;
    if (entry->d_type != DT_UNKNOWN)
        return false;
    struct stat info;
    // lstat describes the link itself, so a symbolic link to a folder is refused here too, as is
    // an entry that has vanished since the listing.
    if (::lstat(append_entry(root, entry->d_name).c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode);
}

bool is_dot_entry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Calls `visit(name)` for every sub-folder of `root`, in listing order.
// The directory stays closed even when `visit` throws.
template <typename Visit>
bool for_each_subfolder(const std::string& root, Visit visit) {
    DirHandle dir(::opendir(root.c_str()));
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (is_dot_entry(entry->d_name) || !is_directory_entry(root, entry))
            continue;
        visit(std::string(entry->d_name));
    }
    return true;
}

void vprint_line(FILE* stream, const char* format, va_list args) {
    std::vfprintf(stream, format, args);
    std::fputs("\r\n", stream);
}

}  // namespace

bool getenv(const char* name, std::string& out) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        out.clear();
        return false;
    }
    out = value;
    return !out.empty();
}

int to_int(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

std::string to_error_string(int code) {
    char buffer[256];
    // The GNU strerror_r may return a static text instead of filling the buffer.
    return std::string(::strerror_r(code, buffer, sizeof(buffer)));
}

std::string to_error_string_with_status_code(const std::string& prefix, std::int32_t status,
                                             const std::string& suffix) {
    char hex[16];
    // Going through unsigned prints a negative status as its two's complement: -1 becomes
    // "ffffffff", at most eight digits, which fit the buffer with the NUL.
    std::snprintf(hex, sizeof(hex), "%x", static_cast<unsigned>(static_cast<std::uint32_t>(status)));
    return prefix + "0x" + hex + suffix;
}

bool is_file_exists(const std::string& path) {
    // O_NONBLOCK: probing a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void path_append(std::string& path, const std::string& part) {
    if (path.empty()) {
        path = part;
        return;
    }
    path += '/';
    path += part;
}

std::string path_get_directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

bool path_is_relative(const std::string& path) {
    // An empty item counts as relative, so join_to_full_path puts the base in front of it.
    return path.empty() || path[0] != '/';
}

std::string get_entry_point_exe() {
    char buffer[4096];
    // readlink writes no terminating NUL, so the returned length is what bounds the string.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(length));
}

dll_t load_library(const std::string& path) {
    // RTLD_GLOBAL offers the library's symbols to libraries loaded later. RTLD_NOW resolves its
    // functions at once, so an unresolved one fails here and not at its first call.
    return ::dlopen(path.c_str(), RTLD_GLOBAL | RTLD_NOW);
}

bool get_module(const std::string& path, dll_t& out) {
    // A hit still raises the library's reference count, so a found handle needs its own
    // free_library().
    out = ::dlopen(path.c_str(), RTLD_NOLOAD | RTLD_NOW);
    return out != nullptr;
}

void free_library(dll_t handle) {
    ::dlclose(handle);
}

proc_t get_symbol(dll_t handle, const char* name) {
    return ::dlsym(handle, name);
}

void get_app_folders(const std::string& root, bool debug, std::vector<std::string>& folders) {
    for_each_subfolder(root, [&](const std::string& name) {
        std::string folder = append_entry(root, name);
        // Without debug every sub-folder is taken as it is. With debug only those holding a
        // readable "debug" entry count, and that inner path is what gets appended.
        if (!debug) {
            folders.push_back(std::move(folder));
            return;
        }
        std::string debug_folder = build_path(folder, "debug");
        if (is_file_exists(debug_folder))
            folders.push_back(std::move(debug_folder));
    });
}

bool get_major_netcore_path(const std::string& root, const std::string& file, std::string& out) {
    std::vector<NetcoreFolder> candidates;
    const bool listed = for_each_subfolder(root, [&](const std::string& name) {
        NetcoreVersion version;
        if (try_parse(name, version))
            candidates.push_back(NetcoreFolder{version, name});
    });
    if (!listed)
        return false;

    // Comparing the names as text would put "netcore10.0" before "netcore9.0"; the parsed numbers
    // put it after.
    std::sort(candidates.begin(), candidates.end(),
              [](const NetcoreFolder& a, const NetcoreFolder& b) { return a.version < b.version; });
    // Highest first, and a folder lacking `file` falls through to the next: with 3.1 and 5.0
    // present and `file` only in 3.1, the 3.1 folder is returned.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        std::string folder = append_entry(root, it->name);
        if (is_file_exists(append_entry(folder, file))) {
            out = std::move(folder);
            return true;
        }
    }
    return false;
}

std::string join(const std::vector<std::string>& items, char separator, bool unique) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Searches only the earlier items, so the first occurrence stays and the order is kept: a,
        // b, a joined with ':' gives "a:b".
        if (unique && std::find(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), items[i]) !=
                          items.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
        // Testing the index is enough: item 0 has no earlier twin, so it is never skipped and
        // later items always follow something.
        if (i != 0)
            result += separator;
        result += items[i];
    }
    return result;
}

std::string join_unique(const std::vector<std::string>& items, char separator) {
    return join(items, separator, true);
}

std::string join_to_full_path(const std::string& base, const std::vector<std::string>& items, char separator) {
    std::string result;
    for (const std::string& item : items) {
        result += path_is_relative(item) ? build_path(base, item) : item;
        result += separator;
    }
    // A loop, not a single pop_back: it also strips separators that the last item itself ended
    // with, and it does nothing for an empty list.
    while (ends_with(result, separator))
        result.pop_back();
    return result;
}

std::string build_path(const std::string& base, const char* part) {
    // The explicit std::string selects the other overload; passing `part` on unchanged would make
    // this one call itself without end.
    return build_path(base, std::string(part));
}

std::string build_path(const std::string& base, const std::string& part) {
    std::string result = base;
    path_append(result, part);
    return result;
}

void out_vprintf(const char* format, va_list args) {
    vprint_line(stdout, format, args);
}

void err_vprintf(const char* format, va_list args) {
    vprint_line(stderr, format, args);
}

}  // namespace pal
}  // namespace tovrin
