// How hosts bind managed members, against the stand-in runtime. ctest runs
// every test in a process of its own, so each starts with fresh singletons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "host/host_environment.h"
#include "host/object_host.h"
#include "tovrin_standin/control.h"

namespace tovrin {
namespace {

// The same bits as a signed int are -2146233069, the form in which the status appears in error
// messages.
constexpr int kMemberNotFound = static_cast<int>(0x80131513u);
constexpr const char kObjectHostType[] = "Tovrin.WrpGen.Interop.ObjectHost";
constexpr const char kExchangeHostType[] = "Tovrin.WrpGen.Interop.ExchangeHost";

class DelegateBinding : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("NETCORE_WRAPPER_NETCORE_DIR_tovrin", TOVRIN_TEST_NETCORE_ROOT, 1);
        setenv("NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin", TOVRIN_TEST_ASSEMBLY_ROOT, 1);
        tvs_reset();
        HostEnvironment::instance("3.1", false, "tovrin", "tests", nullptr, nullptr);
    }
};

// Counts occurrences of a text in the log. The search resumes one character after the start of the
// last match, so overlapping matches count too: "aa" occurs twice in "aaa". A text that does not
// occur gives 0.
int count_binds(const std::string& log, const std::string& member) {
    int count = 0;
    for (size_t at = log.find(member); at != std::string::npos; at = log.find(member, at + 1)) ++count;
    return count;
}

// Checks the exact wording with a negative and a positive status; the number is written in signed
// decimal, and 7 gets no plus sign.
TEST(MissingMethodMessage, KeepsTheSignOfTheStatus) {
    EXPECT_EQ(missing_method_error_message("Asm", "Ns.Type", "Member", -2146233069),
              "While initializing the host for the 'Ns.Type (Assembly=Asm)' type, an error occurred - "
              "Method 'Member' not found (error=-2146233069)");
    EXPECT_EQ(missing_method_error_message("A", "T", "M", 7),
              "While initializing the host for the 'T (Assembly=A)' type, an error occurred - Method 'M' not "
              "found (error=7)");
}

// Hides two members so that the message can show which failure is kept: it must name GetHashOfObj,
// the first one, even though IsTypeOf is requested later and is hidden as well.
TEST_F(DelegateBinding, StopsAtTheFirstMemberThatCannotBeBound) {
    tvs_hide("Tovrin.Sweepa", kObjectHostType, "GetHashOfObj");
    tvs_hide("Tovrin.Sweepa", kObjectHostType, "IsTypeOf");
    void* slots[4] = {};
    DelegateBinder binder("Tovrin.Sweepa", kObjectHostType);
    EXPECT_TRUE(binder.bind("ToStringOfObj", slots[0]));
    EXPECT_TRUE(binder.bind("ToStringOfStc", slots[1]));
    EXPECT_FALSE(binder.bind("GetHashOfObj", slots[2]));
    // This member is not hidden, so the false result can only come from the failure before it.
    EXPECT_FALSE(binder.bind("GetHashOfStc", slots[3]));  // not even tried
    EXPECT_FALSE(binder.bind("IsTypeOf", slots[3]));
    EXPECT_NE(slots[0], nullptr);
    EXPECT_NE(slots[1], nullptr);
    EXPECT_EQ(slots[2], nullptr);
    EXPECT_EQ(slots[3], nullptr);
    EXPECT_FALSE(binder.ok());
    EXPECT_EQ(binder.take_error_msg(),
              missing_method_error_message("Tovrin.Sweepa", kObjectHostType, "GetHashOfObj", kMemberNotFound));
}

// The expected numbers are the signed forms of 0x80070002 for the assembly, 0x80131522 for the
// type and 0x80131513 for the member. Each case needs its own binder, since one that has failed
// refuses every later bind.
TEST_F(DelegateBinding, MissingAssemblyTypeAndMemberUseTheirOwnStatus) {
    void* slot = nullptr;
    DelegateBinder no_assembly("No.Such.Assembly", kObjectHostType);
    EXPECT_FALSE(no_assembly.bind("Dispose", slot));
    EXPECT_NE(no_assembly.take_error_msg().find("(error=-2147024894)"), std::string::npos);
    DelegateBinder no_type("Tovrin.Sweepa", "No.Such.Type");
    EXPECT_FALSE(no_type.bind("Dispose", slot));
    EXPECT_NE(no_type.take_error_msg().find("(error=-2146233054)"), std::string::npos);
    DelegateBinder no_member("Tovrin.Sweepa", kObjectHostType);
    EXPECT_FALSE(no_member.bind("NoSuchMember", slot));
    EXPECT_NE(no_member.take_error_msg().find("(error=-2146233069)"), std::string::npos);
}

// With both members hidden, the error names whichever is bound first, which makes the binding
// order visible. The second half shows that a failed initialize can be repeated on the same object
// once the members are back, and that success leaves no old message behind.
TEST_F(DelegateBinding, ExchangeHostBindsTheUnraisableBuilderBeforeTheStrBuilder) {
    tvs_hide("Tovrin.Sweepa", kExchangeHostType, "SetPyStrBuilderCallback");
    tvs_hide("Tovrin.Sweepa", kExchangeHostType, "SetPyUnraisableStrBuilderCallback");
    ExchangeHost* exchange = ExchangeHost::get_instance();
    EXPECT_FALSE(exchange->initialize("Tovrin.Sweepa"));
    EXPECT_EQ(exchange->error_msg(), missing_method_error_message("Tovrin.Sweepa", kExchangeHostType,
                                                                  "SetPyUnraisableStrBuilderCallback",
                                                                  kMemberNotFound));
    tvs_reset();
    EXPECT_TRUE(exchange->initialize("Tovrin.Sweepa"));
    EXPECT_EQ(exchange->get_assembly_name(), std::string("Tovrin.Sweepa"));
    EXPECT_TRUE(exchange->error_msg().empty());
}

TEST_F(DelegateBinding, AnInvalidHostStaysInvalidAndIsNotBoundAgain) {
    // Done while nothing is hidden, so the failure below comes from Dispose and not from the
    // exchange host.
    ASSERT_TRUE(ExchangeHost::get_instance()->initialize("Tovrin.Sweepa"));
    tvs_hide("Tovrin.Sweepa", kObjectHostType, "Dispose");
    tvs_log_enable(1);
    const ObjectHost* first = ObjectHost::get_instance();
    ASSERT_TRUE(first->is_not_valid());
    tvs_reset();  // the member is back, but a failed binding is never retried
    // A count of zero means something only if the log is recording, so logging is switched on
    // again after the reset.
    tvs_log_enable(1);
    const ObjectHost* second = ObjectHost::get_instance();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(second->is_not_valid());
    EXPECT_EQ(second->error_msg(),
              missing_method_error_message("Tovrin.Sweepa", kObjectHostType, "Dispose", kMemberNotFound));
    // No ObjectHost member may appear in the log: the second get_instance must return the stored
    // failure without trying a single bind.
    EXPECT_EQ(count_binds(tvs_log_text(), "ObjectHost::"), 0);
}

TEST_F(DelegateBinding, HandlesCrossThroughTheExchangeHost) {
    ExchangeHost* exchange = ExchangeHost::get_instance();
    ASSERT_TRUE(exchange->initialize("Tovrin.Sweepa"));
    // Taken after initialize, so handles that start-up may create do not disturb the comparison.
    long long before = tvs_live_handles();
    void* handle = tvs_new_object("Tovrin.Tests.Sample");
    void* boxed = exchange->box_stc_target(handle);
    // One handle for the new object and one for its boxed form. Each is then released through its
    // own function, free_struct for the box and free_instance for the object, and the count must
    // return to where it began.
    EXPECT_EQ(tvs_live_handles(), before + 2);
    exchange->free_struct(boxed);
    exchange->free_instance(handle);
    EXPECT_EQ(tvs_live_handles(), before);
}

}  // namespace
}  // namespace tovrin
