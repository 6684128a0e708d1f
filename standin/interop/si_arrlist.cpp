// "Tovrin.WrpGen.Interop.SiApiArrayList": a growable managed array list
// ("System.Collections.ArrayList").

#include "si_array.h"
#include "si_seq_members.h"

namespace tovrin_standin::interop {
namespace {

// Binds the member names of the growable list kind to the shared sequence templates, instantiated
// with this kind's host name. The table is built on the first call of si_array_list_members; the
// registry copies its entries on its first look-up and finds them by type and method name.
constexpr const char* kSiApiArrayList = "Tovrin.WrpGen.Interop.SiApiArrayList";

using M = SeqMembers<&kSiApiArrayList>;
using Casts = SiCastMembers<&kSiApiArrayList, &kArrayListTypeName>;

// Differs from the array kind only in the managed type name passed on; 2 again marks a Python list
// and 3 a sequence.
void* CreateInstanceFromPyList(PyObj list) noexcept { return M::create(list, 2, kArrayListTypeName); }
void* CreateInstanceFromPySequence(PyObj sequence) noexcept { return M::create(sequence, 3, kArrayListTypeName); }

} // namespace

// Unlike the array table, this one also offers the members that change the length, from Add and
// Insert to Pop and MpRemoveItems, as well as EnsureCapacity.
const std::vector<Member>& si_array_list_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m{
            {kSiApiArrayList, "SqLength", member_fn(&M::SqLength)},
            {kSiApiArrayList, "Add", member_fn(&M::Add)},
            {kSiApiArrayList, "Remove", member_fn(&M::Remove)},
            {kSiApiArrayList, "Clear", member_fn(&M::Clear)},
            {kSiApiArrayList, "SqContains", member_fn(&M::SqContains)},
            {kSiApiArrayList, "SqGetItem", member_fn(&M::SqGetItem)},
            {kSiApiArrayList, "SqGetItemNoCheck", member_fn(&M::SqGetItemNoCheck)},
            {kSiApiArrayList, "SqSetItem", member_fn(&M::SqSetItem)},
            {kSiApiArrayList, "SqSetItemNoChek", member_fn(&M::SqSetItemNoCheck)},
            {kSiApiArrayList, "Insert", member_fn(&M::Insert)},
            {kSiApiArrayList, "RemoveAt", member_fn(&M::RemoveAt)},
            {kSiApiArrayList, "Pop", member_fn(&M::Pop)},
            {kSiApiArrayList, "SqInplaceConcat", member_fn(&M::SqInplaceConcat)},
            {kSiApiArrayList, "SqInplaceRepeat", member_fn(&M::SqInplaceRepeat)},
            {kSiApiArrayList, "MpSetItems", member_fn(&M::MpSetItems)},
            {kSiApiArrayList, "MpRemoveItems", member_fn(&M::MpRemoveItems)},
            {kSiApiArrayList, "Reverse", member_fn(&M::Reverse)},
            {kSiApiArrayList, "Sort", member_fn(&M::Sort)},
            {kSiApiArrayList, "IndexBy", member_fn(&M::IndexBy)},
            {kSiApiArrayList, "CountOf", member_fn(&M::CountOf)},
            {kSiApiArrayList, "EnsureCapacity", member_fn(&M::EnsureCapacity)},
            {kSiApiArrayList, "CreateInstanceFromPyList", member_fn(&CreateInstanceFromPyList)},
            {kSiApiArrayList, "CreateInstanceFromPySequence", member_fn(&CreateInstanceFromPySequence)},
        };
        // Adds the cast members, which target the array list type itself, whereas those of the
        // array kind target the base System.Array.
        Casts::add_class_like(m);
        return m;
    }();
    // The reference stays valid after the call because the vector is static.
    return members;
}

} // namespace tovrin_standin::interop
