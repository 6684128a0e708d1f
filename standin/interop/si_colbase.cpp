// "Tovrin.WrpGen.Interop.SiApiCollectionBase": the cast protocol of classes
// derived from the managed "System.Collections.CollectionBase". Their items are
// read and changed through the collection and list kinds, as the interfaces
// they implement allow.

#include "si_array.h"
#include "si_seq_members.h"

namespace tovrin_standin::interop {
namespace {

constexpr const char* kSiApiCollectionBase = "Tovrin.WrpGen.Interop.SiApiCollectionBase";

using M = SeqMembers<&kSiApiCollectionBase>;
using Casts = SiCastMembers<&kSiApiCollectionBase, &kCollectionBaseTypeName>;

// Made as the sample class derived from the base.
void* CreateInstanceFromPyList(PyObj list) noexcept { return M::create(list, 2, kSampleCollectionTypeName); }
void* CreateInstanceFromPySequence(PyObj sequence) noexcept { return M::create(sequence, 3, kSampleCollectionTypeName); }

} // namespace

const std::vector<Member>& si_collection_base_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m{
            {kSiApiCollectionBase, "CreateInstanceFromPyList", member_fn(&CreateInstanceFromPyList)},
            {kSiApiCollectionBase, "CreateInstanceFromPySequence", member_fn(&CreateInstanceFromPySequence)},
        };
        Casts::add_class_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
