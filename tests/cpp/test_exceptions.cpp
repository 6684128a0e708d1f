/*
 * Checks the text and the code carried by the host's exception types for each way of constructing
 * them. The typed suite runs every case once for BaseException and once for HostException, so both
 * must keep the same constructors and the same rules for building the text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "host/exceptions.h"

namespace tovrin {
namespace {

template <typename T>
class ExceptionText : public testing::Test {};

using ExceptionTypes = testing::Types<BaseException, HostException>;
TYPED_TEST_SUITE(ExceptionText, ExceptionTypes);

TYPED_TEST(ExceptionText, CodeAndTextGiveTheTextUnchanged) {
    // With the code first and the text second, nothing is appended, even though the code is not
    // zero.
    const TypeParam e(0x80070002u, "coreclr_initialize failed - status:0x80070002");
    EXPECT_STREQ(e.what(), "coreclr_initialize failed - status:0x80070002");
    EXPECT_EQ(e.error_code(), 0x80070002u);
}

TYPED_TEST(ExceptionText, MessageAndCodeAppendTheSystemText) {
    // ENOENT is 2 on Linux, so the system text for 2 follows the message after a colon and a
    // space.
    const TypeParam e(std::string("cannot open"), static_cast<std::uint32_t>(ENOENT));
    EXPECT_STREQ(e.what(), "cannot open: No such file or directory");
    EXPECT_EQ(e.error_code(), 2u);
    // Compares the two pointers, not the characters: what() must return the same buffer each time.
    EXPECT_EQ(e.what(), e.what()) << "the text is built once";
}

TYPED_TEST(ExceptionText, MessageWithCodeZeroIsTheMessage) {
    // Zero means no error code here, so no system text is added.
    EXPECT_STREQ(TypeParam(std::string("just this"), 0u).what(), "just this");
}

TYPED_TEST(ExceptionText, TextAloneHasCodeZero) {
    const TypeParam e(std::string("plain"));
    EXPECT_STREQ(e.what(), "plain");
    EXPECT_EQ(e.error_code(), 0u);
}

TYPED_TEST(ExceptionText, CodeAloneIsTheSystemText) {
    EXPECT_STREQ(TypeParam(static_cast<std::uint32_t>(ENOENT)).what(), "No such file or directory");
}

TYPED_TEST(ExceptionText, CaughtAsStdException) {
    try {
        throw TypeParam(1u, "boom");
    } catch (const std::exception& e) {
        // Catching by the standard base must still reach the type's own what().
        EXPECT_STREQ(e.what(), "boom");
    }
}

}  // namespace
}  // namespace tovrin
