/*
 * Checks how names such as netcore3.1 become version pairs, how two versions compare, and how the
 * string helpers behave at their edges. The parsing tests start from a version with known
 * contents, so they can tell a refused name, which must leave it alone, from an accepted one.
 * Parts too large for a 32-bit int are a third outcome: an exception rather than false.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>
#include <string>

#include "host/netcore_version.h"
#include "host/netcore_version_parser.h"
#include "host/str_utils.h"

namespace tovrin {
namespace {

struct ParseCase {
    const char* name;
    bool ok;
    int major;
    int minor;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class VersionParse : public testing::TestWithParam<ParseCase> {};

TEST_P(VersionParse, Name) {
    const ParseCase& c = GetParam();
    // The pair -7, -7 cannot come from a name, since signs are refused, so finding it afterwards
    // proves that nothing was written.
    NetcoreVersion version(-7, -7);
    EXPECT_EQ(try_parse(c.name, version), c.ok);
    if (c.ok)
        EXPECT_EQ(version, NetcoreVersion(c.major, c.minor));
    else
        EXPECT_EQ(version, NetcoreVersion(-7, -7)) << "written although the name did not match";
}

// A name needs the lowercase prefix and then two digit strings around a single dot. Leading zeros
// vanish in the conversion, so 03.01 gives 3 and 1, and 2147483647 is the largest part that fits.
INSTANTIATE_TEST_SUITE_P(
    Names, VersionParse,
    testing::Values(ParseCase{"netcore3.1", true, 3, 1}, ParseCase{"netcore10.2", true, 10, 2},
                    ParseCase{"netcore03.01", true, 3, 1}, ParseCase{"netcore0.0", true, 0, 0},
                    ParseCase{"netcore2147483647.2147483647", true, 2147483647, 2147483647},
                    ParseCase{"netcore6", false, 0, 0}, ParseCase{"netcore6.0.1", false, 0, 0},
                    ParseCase{"netcore.1", false, 0, 0}, ParseCase{"netcore6.", false, 0, 0},
                    ParseCase{"netcore6.x", false, 0, 0}, ParseCase{"netcore+6.0", false, 0, 0},
                    ParseCase{"netcore-6.0", false, 0, 0}, ParseCase{"netcore6.-1", false, 0, 0},
                    ParseCase{"netcore 6.0", false, 0, 0}, ParseCase{"NetCore6.0", false, 0, 0},
                    ParseCase{"netcore", false, 0, 0}, ParseCase{"", false, 0, 0},
                    ParseCase{"net", false, 0, 0}, ParseCase{"xnetcore6.0", false, 0, 0}));

TEST(VersionParseOverflow, DigitStringBeyondInt32ThrowsStoi) {
    // 2147483648 is one above the int maximum. The second name fails on its minor part, after a
    // valid major 1, and still must not leave a half-written version.
    for (const char* name : {"netcore2147483648.0", "netcore1.2147483648", "netcore99999999999999999999.0"}) {
        NetcoreVersion version(1, 1);
        try {
            try_parse(name, version);
            ADD_FAILURE() << name << ": expected std::out_of_range";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "stoi") << name;
        }
        EXPECT_EQ(version, NetcoreVersion(1, 1)) << name;
    }
}

TEST(VersionSplit, ExactlyOneDot) {
    std::array<std::string, 2> parts;
    ASSERT_TRUE(split("12.345", parts));
    EXPECT_EQ(parts[0], "12");
    EXPECT_EQ(parts[1], "345");
    ASSERT_TRUE(split(".", parts));
    EXPECT_EQ(parts[0], "");
    EXPECT_EQ(parts[1], "");
    EXPECT_FALSE(split("12", parts));
    EXPECT_FALSE(split("1.2.3", parts));
}

TEST(VersionOrder, MajorThenMinorSigned) {
    EXPECT_LT(NetcoreVersion(6, 0), NetcoreVersion(10, 2));
    EXPECT_LT(NetcoreVersion(3, 9), NetcoreVersion(4, 0));
    EXPECT_LT(NetcoreVersion(3, 1), NetcoreVersion(3, 10));
    EXPECT_LT(NetcoreVersion(-1, 0), NetcoreVersion(0, 0));
    EXPECT_FALSE(NetcoreVersion(3, 1) < NetcoreVersion(3, 1));
    EXPECT_FALSE(NetcoreVersion(4, 0) < NetcoreVersion(3, 9));
}

TEST(StrUtils, IsDigitStr) {
    EXPECT_TRUE(cxxvo_isdigitstr("0123456789"));
    for (const char* text : {"", " 1", "1 ", "+1", "-1", "1a", "\xd9\xa3"})
        EXPECT_FALSE(cxxvo_isdigitstr(text)) << text;
}

TEST(StrUtils, Substr) {
    EXPECT_EQ(cxxvo_substr("netcore6.0", 7), "6.0");
    EXPECT_EQ(cxxvo_substr("netcore6.0", 0, 7), "netcore");
    // A count past the end is cut to what is left, and a start past the end gives an empty string,
    // where std::string::substr would throw.
    EXPECT_EQ(cxxvo_substr("abc", 1, 100), "bc");
    EXPECT_EQ(cxxvo_substr("abc", 3), "");
    EXPECT_EQ(cxxvo_substr("abc", 10), "");
    EXPECT_EQ(cxxvo_substr(std::string("ab\0cd", 5), 0), "ab");  // copied through a C string
}

}  // namespace
}  // namespace tovrin
