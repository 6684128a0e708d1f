// "Tovrin.WrpGen.Interop.SiApiEnumerable": enumerators of managed collections.

#include "members.h"
#include "tovrin_standin/sequences.h"

namespace tovrin_standin::interop {
namespace {

constexpr const char* kType = "Tovrin.WrpGen.Interop.SiApiEnumerable";
constexpr const char* kTarget = kIEnumerable;

using Casts = SiCastMembers<&kType, &kTarget>;

std::int32_t GetEnumerator(void* handle, SiObjectOutArg* out) noexcept {
    Call call = enter(kType, "GetEnumerator", handle, Opaque{out});
    if (call.raised) return -1;
    // Only a negative scripted result ends the call here; zero or more still goes on to make a
    // real enumerator.
    if (call.has_result && call.result < 0) return static_cast<std::int32_t>(call.result);
    ObjectRef object = object_of(handle);
    if (!object) {
        raise_null_reference();
        return -1;
    }
    // Any collection enumerates what it holds at each step, and notices a
    // change under it, as managed enumerators do.
    ItemsObject* held = object->as_items();
    // The answer is -1 with a managed exception pending, and the out record is left unwritten, as
    // in the null case above.
    if (!held) {
        raise_managed("System.InvalidCastException", "The object is not enumerable.");
        return -1;
    }
    auto sequence = dynamic_cast<Sequence*>(held);
    // A sequence can be set to answer with no enumerator at all: the call succeeds with a null
    // handle and key 0, which the caller has to tell from a failure.
    if (sequence && sequence->null_enumerator) {
        out->handle = nullptr;
        out->type_key = 0;
        return 0;
    }
    // The aliasing constructor points at the items part but shares ownership of the whole object,
    // so no second owner is created and the object lives as long as its enumerator.
    ObjectRef enumerator = new_enumerator(std::shared_ptr<ItemsObject>(object, held));
    out->handle = new_handle(enumerator);
    out->type_key = enumerator->type().key();
    return 0;
}

// Only bound: nothing native calls it.
void* CreateInstanceFromPyIterable(PyObj iterable) noexcept {
    enter(kType, "CreateInstanceFromPyIterable", Obj{iterable});
    raise_managed("System.NotSupportedException", "Specified method is not supported.");
    return nullptr;
}

} // namespace

const std::vector<Member>& si_enumerable_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m{
            {kType, "GetEnumerator", reinterpret_cast<void*>(&GetEnumerator)},
            {kType, "CreateInstanceFromPyIterable", reinterpret_cast<void*>(&CreateInstanceFromPyIterable)},
        };
        Casts::add_interface_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
