#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrin {
namespace pal {

using dll_t = void*;
using proc_t = void*;

// Unset: `out` emptied, false. Set: `out` holds the value; true only when it is not empty.
bool getenv(const char* name, std::string& out);
// Decimal strtol of the text, truncated to 32 bits; no error check ("abc" is 0).
int to_int(const char* text);

std::string to_error_string(int code);
// prefix + "0x" + status as unsigned 32-bit lower-case hexadecimal + suffix.
std::string to_error_string_with_status_code(const std::string& prefix, std::int32_t status,
                                             const std::string& suffix);

// The path can be opened for reading; a directory counts.
bool is_file_exists(const std::string& path);
// `path` becomes path + "/" + part; an empty `path` becomes `part`.
void path_append(std::string& path, const std::string& part);
// The text before the last '/', or "" when there is none.
std::string path_get_directory(const std::string& path);
bool path_is_relative(const std::string& path);
// The running executable (target of /proc/self/exe), "" when unreadable.
std::string get_entry_point_exe();

dll_t load_library(const std::string& path);
// Finds a library that is already loaded in the process; never loads one.
bool get_module(const std::string& path, dll_t& out);
void free_library(dll_t handle);
proc_t get_symbol(dll_t handle, const char* name);

// Appends the assembly folders found under `root`; leaves `folders` alone when
// `root` cannot be listed.
void get_app_folders(const std::string& root, bool debug, std::vector<std::string>& folders);
// Picks the highest "netcore<major>.<minor>" sub-folder of `root` that holds `file`.
bool get_major_netcore_path(const std::string& root, const std::string& file, std::string& out);

std::string join(const std::vector<std::string>& items, char separator, bool unique);
std::string join_unique(const std::vector<std::string>& items, char separator);
std::string join_to_full_path(const std::string& base, const std::vector<std::string>& items, char separator);

// A character array argument binds to the `const char*` overload.
std::string build_path(const std::string& base, const char* part);
std::string build_path(const std::string& base, const std::string& part);

// The formatted text and "\r\n", to standard output / standard error.
void out_vprintf(const char* format, va_list args);
void err_vprintf(const char* format, va_list args);

}  // namespace pal
}  // namespace tovrin
