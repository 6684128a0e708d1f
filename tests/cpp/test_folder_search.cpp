/*
 * Checks the two folder searches in pal against real directory trees. The first picks the runtime
 * folder with the highest version among the netcoreX.Y folders that hold the wrapper library; the
 * second collects the sub folders that hold assemblies. Each test builds its tree in a fresh
 * temporary folder, runs the search and compares paths. Output arguments start with a marker value
 * where a test must show that a search without a result leaves them alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/pal.h"
#include "host_test_support.h"

namespace tovrin {
namespace {

using test::TempDir;

const char kWrap[] = "libtovrin.embed.coreclrwrap.so";

class RuntimeFolderSearch : public testing::Test {
protected:
    // A runtime folder candidate holding the wrapper library.
    void runtime(const std::string& name) { tmp.touch(name + "/" + kWrap); }

    // True when a candidate was found; only then is the path written to out.
    bool search(std::string& out) { return pal::get_major_netcore_path(tmp.path(), kWrap, out); }

    TempDir tmp;
};

// As text, netcore10.2 would sort before netcore3.1; as numbers, 10 beats 6 and 3. It still loses
// at first because its folder lacks the wrapper, so 6.0 is chosen until the library is added.
TEST_F(RuntimeFolderSearch, VersionsCompareAsNumbersAndTheFileMustBeThere) {
    runtime("netcore3.1");
    runtime("netcore6.0");
    tmp.mkdir("netcore10.2");  // highest, but without the library
    std::string out = "unchanged";
    ASSERT_TRUE(search(out));
    EXPECT_EQ(out, tmp.path() + "/netcore6.0");

    runtime("netcore10.2");
    ASSERT_TRUE(search(out));
    EXPECT_EQ(out, tmp.path() + "/netcore10.2");
}

TEST_F(RuntimeFolderSearch, MinorVersionAndLeadingZeros) {
    runtime("netcore6.9");
    // Read as 6.10, which beats 6.9 because 10 is greater than 9, and beats 5.99 on the major
    // number. The result keeps the folder's own spelling with its zeros.
    runtime("netcore06.010");
    runtime("netcore5.99");
    std::string out;
    ASSERT_TRUE(search(out));
    EXPECT_EQ(out, tmp.path() + "/netcore06.010");
}

TEST_F(RuntimeFolderSearch, NamesThatAreNeverCandidates) {
    // Each of these folders holds the wrapper library, so only the name can be the reason for
    // rejecting it.
    for (const char* name : {"netcore6", "netcore6.0.1", "netcore.1", "netcore6.", "netcore6.x", "netcore+6.0",
                             "netcore-6.0", "NetCore6.0", "netcore 6.0", "xnetcore6.0", "netcore6.0 "})
        runtime(name);
    tmp.touch("netcore7.0");  // a plain file
    tmp.mkdir("real");
    // The name is valid and the wrapper can be reached through the link, yet a symbolic link is
    // not accepted as a candidate folder.
    ASSERT_EQ(::symlink((tmp.path() + "/real").c_str(), (tmp.path() + "/netcore8.0").c_str()), 0);
    tmp.touch(std::string("real/") + kWrap);

    std::string out = "unchanged";
    EXPECT_FALSE(search(out));
    EXPECT_EQ(out, "unchanged");
}

TEST_F(RuntimeFolderSearch, RootWithTrailingSlashGetsNoSecondSlash) {
    runtime("netcore6.0");
    std::string out;
    ASSERT_TRUE(pal::get_major_netcore_path(tmp.path() + "/", kWrap, out));
    EXPECT_EQ(out, tmp.path() + "/netcore6.0");
}

TEST_F(RuntimeFolderSearch, MissingRootOrEmptyRoot) {
    std::string out = "unchanged";
    EXPECT_FALSE(pal::get_major_netcore_path(tmp.path() + "/missing", kWrap, out));
    // The root exists here but has no entries, which gives the same answer as a missing root.
    EXPECT_FALSE(search(out));
    EXPECT_EQ(out, "unchanged");
}

TEST_F(RuntimeFolderSearch, VersionBeyondInt32ThrowsAndClosesTheFolder) {
    runtime("netcore6.0");
    // One more than the largest 32-bit signed integer, 2147483647. The valid netcore6.0 beside it
    // does not save the search: the exception passes through to the caller.
    tmp.mkdir("netcore2147483648.0");
    const int fds_before = test::count_open_fds();
    std::string out;
    try {
        search(out);
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "stoi");
    }
    // An equal count shows that the directory opened for the search was closed while the exception
    // unwound.
    EXPECT_EQ(test::count_open_fds(), fds_before);
}

// Folder entries arrive in no fixed order, so both sides are sorted before they are compared.
std::vector<std::string> sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

TEST(AssemblyFolderSearch, EverySubFolderButNotTheRootNorFiles) {
    TempDir tmp;
    tmp.mkdir("a");
    tmp.mkdir("b");
    tmp.touch("file");
    std::vector<std::string> folders{"kept"};
    pal::get_app_folders(tmp.path(), false, folders);
    // Stops the test before the indexing below if an entry is missing. Found folders are appended
    // after those already in the list.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], "kept");
    EXPECT_EQ(sorted({folders[1], folders[2]}), sorted({tmp.path() + "/a", tmp.path() + "/b"}));

    std::vector<std::string> with_slash;
    pal::get_app_folders(tmp.path() + "/", false, with_slash);
    EXPECT_EQ(sorted(with_slash), sorted({tmp.path() + "/a", tmp.path() + "/b"}));
}

TEST(AssemblyFolderSearch, DebugTakesOnlyTheDebugSubFolders) {
    TempDir tmp;
    tmp.mkdir("a/debug");
    // Has no debug sub folder, so it adds nothing to the result.
    tmp.mkdir("b");
    tmp.touch("c/debug");  // a file is accepted too: it can be opened
    std::vector<std::string> folders;
    pal::get_app_folders(tmp.path(), true, folders);
    EXPECT_EQ(sorted(folders), sorted({tmp.path() + "/a/debug", tmp.path() + "/c/debug"}));
}

TEST(AssemblyFolderSearch, UnreadableRootLeavesTheListAlone) {
    std::vector<std::string> folders{"x"};
    pal::get_app_folders("/nonexistent/tovrin", false, folders);
    EXPECT_EQ(folders, std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace tovrin
