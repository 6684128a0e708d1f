/*
 * Checks how DynamicLibrary holders load, share, move and release a shared library. The tests that
 * need a real library install a copy under a temporary folder, so its path belongs to that test
 * alone. They then look at the holder through handle(), is_first_load() and the result of free(),
 * and at the process itself through is_loaded(). The inner blocks matter: they run the holders'
 * destructors before the last probe.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "host/dynamic_library.h"
#include "host/pal.h"
#include "host_test_support.h"

namespace tovrin {
namespace {

using test::TempDir;

// Whether the process still has the library at `path` loaded.
bool is_loaded(const std::string& path) {
    // Looks the library up without loading it, so a false answer means that no reference to it is
    // left in the process.
    pal::dll_t handle = nullptr;
    if (!pal::get_module(path, handle))
        return false;
    // The handle obtained by the probe is given back, so asking does not itself keep the library
    // loaded.
    pal::free_library(handle);
    return true;
}

TEST(DynamicLibrary, MissingPathThrows) {
    TempDir tmp;
    try {
        DynamicLibrary::load(tmp.path() + "/missing.so", "missing.so");
        // Reached only if load() returned; FAIL() also leaves the test at once.
        FAIL() << "expected std::runtime_error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "DynamicLibrary::load");
    }
    // The same missing path through try_load() is reported by false instead of an exception, and
    // the empty holder stays empty.
    DynamicLibrary lib;
    EXPECT_FALSE(DynamicLibrary::try_load(tmp.path() + "/missing.so", "missing.so", lib));
    EXPECT_EQ(lib.handle(), nullptr);
}

TEST(DynamicLibrary, SecondLoadFindsTheLoadedLibrary) {
    TempDir tmp;
    const std::string path = test::install_library(tmp.path());
    {
        DynamicLibrary first = DynamicLibrary::load(path, "wrap");
        ASSERT_NE(first.handle(), nullptr);
        EXPECT_TRUE(first.is_first_load());

        // A second holder on the same path gets the same handle, but it did not bring the library
        // in, so its first-load flag is false.
        DynamicLibrary second = DynamicLibrary::load(path, "wrap");
        EXPECT_EQ(second.handle(), first.handle());
        EXPECT_FALSE(second.is_first_load());

        // Reusing a holder that loaded the library before: finding it now is no first load.
        ASSERT_TRUE(DynamicLibrary::try_load(path, "wrap", first));
        EXPECT_FALSE(first.is_first_load());
    }
    EXPECT_FALSE(is_loaded(path)) << "every holder frees its own reference";
}

TEST(DynamicLibrary, CannotFreeKeepsTheLibraryLoaded) {
    TempDir tmp;
    const std::string path = test::install_library(tmp.path());
    {
        DynamicLibrary lib = DynamicLibrary::load(path, "wrap");
        // The ban affects the closing, not the result: free() still answers true because a handle
        // is held, and the handle is kept.
        lib.set_can_free(false);
        EXPECT_TRUE(lib.free());  // a handle is held, but it stays open
        EXPECT_NE(lib.handle(), nullptr);
    }
    // The holder's destructor has run by now and must respect the ban as well.
    EXPECT_TRUE(is_loaded(path));
}

TEST(DynamicLibrary, FreeReportsWhetherAHandleWasHeld) {
    TempDir tmp;
    const std::string path = test::install_library(tmp.path());
    DynamicLibrary lib = DynamicLibrary::load(path, "wrap");
    EXPECT_TRUE(lib.free());
    EXPECT_EQ(lib.handle(), nullptr);
    // The handle was cleared by the first call, so a repeated free() has nothing to release and
    // answers false.
    EXPECT_FALSE(lib.free());
    EXPECT_FALSE(is_loaded(path));
}

TEST(DynamicLibrary, MoveTakesHandleAndFirstLoadButNotCanFree) {
    TempDir tmp;
    const std::string path = test::install_library(tmp.path());
    DynamicLibrary source = DynamicLibrary::load(path, "wrap");
    source.set_can_free(false);
    // Saved before the move, because the move leaves the source with a null handle.
    const pal::dll_t handle = source.handle();

    DynamicLibrary moved(std::move(source));
    EXPECT_EQ(moved.handle(), handle);
    EXPECT_TRUE(moved.is_first_load());
    EXPECT_EQ(source.handle(), nullptr);  // NOLINT(bugprone-use-after-move)

    // The target's own permission to free applies: `moved` may free.
    EXPECT_TRUE(moved.free());
    EXPECT_EQ(moved.handle(), nullptr);
    EXPECT_FALSE(is_loaded(path));
}

TEST(DynamicLibrary, MoveAssignmentFreesTheTargetsLibraryFirst) {
    TempDir tmp;
    // Two copies in separate folders count as two libraries, so the probes can tell which one was
    // released.
    const std::string path_a = test::install_library(tmp.path() + "/a");
    const std::string path_b = test::install_library(tmp.path() + "/b");
    DynamicLibrary target = DynamicLibrary::load(path_a, "a");
    DynamicLibrary source = DynamicLibrary::load(path_b, "b");
    const pal::dll_t handle_b = source.handle();

    target = std::move(source);
    // Only the target's old library goes; the one taken over from the source must survive the
    // assignment.
    EXPECT_FALSE(is_loaded(path_a));
    EXPECT_EQ(target.handle(), handle_b);
    EXPECT_TRUE(target.is_first_load());
    EXPECT_EQ(source.handle(), nullptr);  // NOLINT(bugprone-use-after-move)

    // Assigning an empty holder is a way to release: the target frees its library and takes over a
    // null handle.
    target = DynamicLibrary();
    EXPECT_FALSE(is_loaded(path_b));
}

}  // namespace
}  // namespace tovrin
