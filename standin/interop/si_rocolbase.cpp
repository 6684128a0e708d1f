// "Tovrin.WrpGen.Interop.SiApiReadOnlyCollectionBase": the cast protocol of
// classes derived from the managed "System.Collections.ReadOnlyCollectionBase".
// Their items are read through the collection kind; no member changes them.

#include "si_array.h"
#include "si_seq_members.h"

namespace tovrin_standin::interop {
namespace {

constexpr const char* kSiApiReadOnlyCollectionBase = "Tovrin.WrpGen.Interop.SiApiReadOnlyCollectionBase";

using M = SeqMembers<&kSiApiReadOnlyCollectionBase>;
using Casts = SiCastMembers<&kSiApiReadOnlyCollectionBase, &kReadOnlyCollectionBaseTypeName>;

// Made as the sample class derived from the base.
void* CreateInstanceFromPyList(PyObj list) noexcept { return M::create(list, 2, kSampleReadOnlyCollectionTypeName); }
void* CreateInstanceFromPySequence(PyObj sequence) noexcept { return M::create(sequence, 3, kSampleReadOnlyCollectionTypeName); }

} // namespace

const std::vector<Member>& si_read_only_collection_base_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m{
            {kSiApiReadOnlyCollectionBase, "CreateInstanceFromPyList", member_fn(&CreateInstanceFromPyList)},
            {kSiApiReadOnlyCollectionBase, "CreateInstanceFromPySequence", member_fn(&CreateInstanceFromPySequence)},
        };
        Casts::add_class_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
