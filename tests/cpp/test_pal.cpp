/*
 * Pins down what the platform layer promises: environment lookup, number and error text, path
 * joining, file checks, library loading and line output. The string functions are mostly driven by
 * value tables, while the file and library tests work in a temporary folder of their own.
 * Environment variables are changed through a scoped helper, and the output test captures both
 * streams before it prints.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <string>
#include <vector>

#include "host/pal.h"
#include "host_test_support.h"

namespace tovrin {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(PalGetenv, UnsetEmptyAndSet) {
    // Starting from old text shows that a failed lookup clears the output. An empty variable
    // counts as unset: the result is false and the string is empty.
    std::string out = "stale";
    {
        ScopedEnv env("TOVRIN_TEST_VARIABLE", nullptr);
        EXPECT_FALSE(pal::getenv("TOVRIN_TEST_VARIABLE", out));
        EXPECT_EQ(out, "");
    }
    {
        ScopedEnv env("TOVRIN_TEST_VARIABLE", "");
        out = "stale";
        EXPECT_FALSE(pal::getenv("TOVRIN_TEST_VARIABLE", out));
        EXPECT_EQ(out, "");
    }
    {
        ScopedEnv env("TOVRIN_TEST_VARIABLE", " x ");
        EXPECT_TRUE(pal::getenv("TOVRIN_TEST_VARIABLE", out));
        EXPECT_EQ(out, " x ");
    }
}

TEST(PalToInt, DecimalWithoutErrorCheck) {
    EXPECT_EQ(pal::to_int("1"), 1);
    EXPECT_EQ(pal::to_int("-1"), -1);
    EXPECT_EQ(pal::to_int("abc"), 0);
    // Parsing stops at the first character that is not a digit, so 12abc gives 12 and 0x10 gives
    // 0. Text without a leading number also gives 0, which a caller cannot tell from a real zero.
    EXPECT_EQ(pal::to_int("12abc"), 12);
    EXPECT_EQ(pal::to_int("010"), 10);  // decimal, not octal
    EXPECT_EQ(pal::to_int("0x10"), 0);
}

struct StatusCase {
    int status;
    const char* expected;
};

class PalStatusText : public testing::TestWithParam<StatusCase> {};

TEST_P(PalStatusText, PrefixHexSuffix) {
    EXPECT_EQ(pal::to_error_string_with_status_code("pre:", GetParam().status, "!"), GetParam().expected);
}

// The status is printed as its unsigned 32-bit pattern without padding: -1 is 0xffffffff, and
// -2147024894 is 4294967296 - 2147024894 = 2147942402, or 0x80070002. The minimum is written as
// -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
INSTANTIATE_TEST_SUITE_P(Statuses, PalStatusText,
                         testing::Values(StatusCase{0, "pre:0x0!"}, StatusCase{1, "pre:0x1!"},
                                         StatusCase{255, "pre:0xff!"}, StatusCase{-1, "pre:0xffffffff!"},
                                         StatusCase{-2147024894, "pre:0x80070002!"},
                                         StatusCase{-2147483647 - 1, "pre:0x80000000!"},
                                         StatusCase{0x7fffffff, "pre:0x7fffffff!"}));

TEST(PalErrorString, SystemText) {
    // These are the C library's English texts, so the test depends on the platform's wording and
    // on the message locale.
    EXPECT_EQ(pal::to_error_string(ENOENT), "No such file or directory");
    EXPECT_EQ(pal::to_error_string(0), "Success");
}

struct PathCase {
    const char* path;
    const char* part;
    const char* appended;
    const char* directory;
    bool relative;
};

class PalPath : public testing::TestWithParam<PathCase> {};

TEST_P(PalPath, AppendDirectoryRelative) {
    const PathCase& c = GetParam();
    std::string path = c.path;
    pal::path_append(path, c.part);
    EXPECT_EQ(path, c.appended);
    EXPECT_EQ(pal::build_path(c.path, c.part), c.appended);
    EXPECT_EQ(pal::build_path(c.path, std::string(c.part)), c.appended);
    EXPECT_EQ(pal::path_get_directory(c.path), c.directory);
    EXPECT_EQ(pal::path_is_relative(c.path), c.relative);
}

// Appending to an empty path adds no separator, and a trailing slash is not merged, so /opt/rt/
// plus a has two slashes. The directory is the text before the last slash: /opt/rt/ gives /opt/rt,
// while /exe and lib.so both give an empty string.
INSTANTIATE_TEST_SUITE_P(Paths, PalPath,
                         testing::Values(PathCase{"", "lib.so", "lib.so", "", true},
                                         PathCase{"/opt/rt", "lib.so", "/opt/rt/lib.so", "/opt", false},
                                         PathCase{"rt/x", "lib.so", "rt/x/lib.so", "rt", true},
                                         PathCase{"lib.so", "a", "lib.so/a", "", true},
                                         PathCase{"/exe", "a", "/exe/a", "", false},
                                         PathCase{"/opt/rt/", "a", "/opt/rt//a", "/opt/rt", false}));

TEST(PalBuildPath, CharacterArrayPart) {
    const char part[] = "libcoreclr.so";
    EXPECT_EQ(pal::build_path("/rt", part), "/rt/libcoreclr.so");
}

struct JoinCase {
    std::vector<std::string> items;
    const char* plain;
    const char* unique;
};

class PalJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(PalJoin, PlainAndUnique) {
    EXPECT_EQ(pal::join(GetParam().items, ':', false), GetParam().plain);
    EXPECT_EQ(pal::join(GetParam().items, ':', true), GetParam().unique);
    EXPECT_EQ(pal::join_unique(GetParam().items, ':'), GetParam().unique);
}

// Unique joining keeps the first occurrence and its position. The empty string is an item like the
// others: "", x, "" joins to :x: in full and to :x once the second empty item is dropped.
INSTANTIATE_TEST_SUITE_P(Lists, PalJoin,
                         testing::Values(JoinCase{{}, "", ""}, JoinCase{{"a"}, "a", "a"},
                                         JoinCase{{"a", "b", "a", "c", "b"}, "a:b:a:c:b", "a:b:c"},
                                         JoinCase{{"a", "a"}, "a:a", "a"}, JoinCase{{"", "x", ""}, ":x:", ":x"}));

TEST(PalJoinToFullPath, RelativeItemsGetTheBaseAndTrailingSeparatorsGo) {
    EXPECT_EQ(pal::join_to_full_path("/base", {"a", "/abs", "b/c"}, ':'), "/base/a:/abs:/base/b/c");
    EXPECT_EQ(pal::join_to_full_path("/base", {}, ':'), "");
    // The trailing separator goes even when it belongs to the item itself, so /x: ends as /x.
    EXPECT_EQ(pal::join_to_full_path("/base", {"/x:"}, ':'), "/x");
}

TEST(PalIsFileExists, FilesAndFoldersThatCanBeOpened) {
    TempDir tmp;
    EXPECT_TRUE(pal::is_file_exists(tmp.touch("f")));
    EXPECT_TRUE(pal::is_file_exists(tmp.mkdir("d")));
    EXPECT_FALSE(pal::is_file_exists(tmp.path() + "/missing"));
    EXPECT_FALSE(pal::is_file_exists(""));
}

TEST(PalEntryPoint, IsTheTestExecutable) {
    const std::string exe = pal::get_entry_point_exe();
    EXPECT_FALSE(pal::path_is_relative(exe));
    EXPECT_EQ(pal::path_get_directory(exe), test::directory_of_test_executable());
    EXPECT_NE(exe.find("tovrin_host_tests"), std::string::npos);
}

TEST(PalLibrary, LoadFindSymbolFree) {
    TempDir tmp;
    const std::string path = test::install_library(tmp.path());
    pal::dll_t found = nullptr;
    EXPECT_FALSE(pal::get_module(path, found));  // never loads by itself
    EXPECT_EQ(found, nullptr);
    pal::dll_t handle = pal::load_library(path);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(pal::get_module(path, found));
    EXPECT_EQ(found, handle);
    EXPECT_NE(pal::get_symbol(handle, "coreclr_wrap_initialize"), nullptr);
    EXPECT_EQ(pal::get_symbol(handle, "no_such_symbol"), nullptr);
    // found and handle are equal, yet each is released: a successful get_module is treated as a
    // reference of its own beside the one from load_library.
    pal::free_library(found);
    pal::free_library(handle);
    EXPECT_EQ(pal::load_library(tmp.path() + "/missing.so"), nullptr);
}

void print_out(const char* format, ...) {
    va_list args;
    va_start(args, format);
    pal::out_vprintf(format, args);
    va_end(args);
}

void print_err(const char* format, ...) {
    va_list args;
    va_start(args, format);
    pal::err_vprintf(format, args);
    va_end(args);
}

TEST(PalPrintf, LinesEndWithCarriageReturnNewline) {
    testing::internal::CaptureStdout();
    // Both captures start before either print, so text sent to the wrong stream would show up in
    // the other result.
    testing::internal::CaptureStderr();
    print_out("out %d '%s'", 7, "x");
    print_err("err %s", "y");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "out 7 'x'\r\n");
    EXPECT_EQ(err, "err y\r\n");
}

}  // namespace
}  // namespace tovrin
