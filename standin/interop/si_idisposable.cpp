// "Tovrin.WrpGen.Interop.SiApiDisposable": the cast members of the disposable
// kind. Disposal itself is the object host's "Dispose".

#include "members.h"
#include "tovrin_standin/sequences.h"

namespace tovrin_standin::interop {
namespace {

constexpr const char* kType = "Tovrin.WrpGen.Interop.SiApiDisposable";
constexpr const char* kTarget = kIDisposable;

using Casts = SiCastMembers<&kType, &kTarget>;

} // namespace

const std::vector<Member>& si_disposable_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m;
        Casts::add_interface_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
