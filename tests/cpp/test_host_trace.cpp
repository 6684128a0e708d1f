/*
 * Runs the trace functions under captured stdout and stderr and checks the switch and the exact
 * text of each level. The switch lives outside the fixture, so it is turned off before and after
 * each test. The parameterised cases set COREHOST_TRACE first and then call initialize, which
 * takes the setting from there. Errors are expected on stderr whether tracing is on or off, while
 * the other levels reach stdout only when it is on.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/host_trace.h"
#include "host_test_support.h"

namespace tovrin {
namespace {

using test::ScopedEnv;

class Trace : public testing::Test {
protected:
    void SetUp() override { trace::disable(); }
    void TearDown() override { trace::disable(); }

    // Standard output and standard error of `body`.
    template <typename Body>
    std::pair<std::string, std::string> capture(Body body) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        body();
        std::string err = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        return {out, err};
    }

    static void write_every_level() {
        trace::info("info %d", 1);
        trace::verbose("verbose '%s'", "v");
        trace::warning("warning");
        trace::error("error %s", "e");
    }
};

struct SwitchCase {
    const char* value;  // null: unset
    bool enabled;
};

class TraceSwitch : public Trace, public testing::WithParamInterface<SwitchCase> {};

TEST_P(TraceSwitch, CorehostTrace) {
    ScopedEnv env("COREHOST_TRACE", GetParam().value);
    const auto [out, err] = capture([] {
        trace::initialize();
        write_every_level();
    });
    EXPECT_EQ(trace::is_enabled(), GetParam().enabled);
    if (GetParam().enabled)
        EXPECT_EQ(out, "CLR host tracing enabled\r\ninfo 1\r\nverbose 'v'\r\nwarning\r\n");
    else
        EXPECT_EQ(out, "");
    EXPECT_EQ(err, "error e\r\n");
}

// A leading number above zero turns tracing on: "1abc" counts as 1 and enables it, while "abc"
// counts as 0 and "-1" is below zero, so both leave it off.
INSTANTIATE_TEST_SUITE_P(Values, TraceSwitch,
                         testing::Values(SwitchCase{nullptr, false}, SwitchCase{"", false},
                                         SwitchCase{"0", false}, SwitchCase{"-1", false},
                                         SwitchCase{"abc", false}, SwitchCase{"1", true},
                                         SwitchCase{"2", true}, SwitchCase{"1abc", true}));

TEST_F(Trace, InitializeWhenAlreadyOnDoesNothing) {
    // The value 0 disagrees with the enabled state, so an initialize that applied it again would
    // fail the last check.
    ScopedEnv env("COREHOST_TRACE", "0");
    trace::enable();
    EXPECT_EQ(capture([] { trace::initialize(); }).first, "");
    EXPECT_TRUE(trace::is_enabled());
}

TEST_F(Trace, EnableAndDisable) {
    ScopedEnv env("COREHOST_TRACE", nullptr);
    trace::enable();
    EXPECT_EQ(capture([] { trace::info("on"); }).first, "on\r\n");
    trace::disable();
    EXPECT_FALSE(trace::is_enabled());
    EXPECT_EQ(capture([] { trace::info("off"); }).first, "");
}

}  // namespace
}  // namespace tovrin
