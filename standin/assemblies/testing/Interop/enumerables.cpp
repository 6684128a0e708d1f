// Test types of the disposable, enumerator and enumerable kinds:
//
//   Tovrin.Testing.Interop.Bag        a collection implementing IEnumerable only
//   Tovrin.Testing.Interop.NullBag    a counted collection whose GetEnumerator gives null
//   Tovrin.Testing.Interop.Resource   an IDisposable that counts its disposals

#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"
#include "tovrin_standin/sequences.h"

namespace {

using namespace tovrin_standin;
using namespace tovrin_standin::interop;

// Gives tests managed objects to create, change and query through handles. Each member first
// reports its call to `enter` and returns at once if that raised; the members taking a handle then
// resolve it to the C++ object behind it. Resources carry their own disposal count, while
// collections carry items and a version that `Append` changes together.
constexpr const char* kEnumerables = "Tovrin.Testing.Interop.Enumerables";

class Resource : public Object {
public:
    using Object::Object;
    // Counts calls, not the first disposal only: disposing twice gives 2.
    void dispose() override {
        Object::dispose();
        ++disposals;
    }
    int disposals = 0;
};

const RuntimeType& resource_type() {
    // The static local defines the type on the first call; later calls return the same reference.
    static const RuntimeType& type = [] () -> const RuntimeType& {
        TypeInfo info;
        info.full_name = "Tovrin.Testing.Interop.Resource";
        info.interfaces = {kIDisposable};
        return define_type(info);
    }();
    return type;
}

const RuntimeType& bag_type = define_sequence_type("Tovrin.Testing.Interop.Bag");
const RuntimeType& null_bag_type = define_sequence_type("Tovrin.Testing.Interop.NullBag", {"System.Collections.ICollection"});

void* NewResource() noexcept {
    if (enter(kEnumerables, "NewResource").raised) return nullptr;
    return new_handle(std::make_shared<Resource>(resource_type()));
}

std::int32_t Disposals(void* handle) noexcept {
    // Failures give -1, since 0 is a valid count for a resource not yet disposed.
    if (enter(kEnumerables, "Disposals", handle).raised) return -1;
    auto resource = std::dynamic_pointer_cast<Resource>(object_of(handle));
    // The cast gives null for an object of another type too, so that also raises a null reference.
    if (!resource) {
        raise_null_reference();
        return -1;
    }
    return resource->disposals;
}

void* NewNullBag() noexcept {
    if (enter(kEnumerables, "NewNullBag").raised) return nullptr;
    auto bag = std::make_shared<Sequence>(null_bag_type);
    // Set on this instance, not on its type.
    bag->null_enumerator = true;
    return new_handle(bag);
}

// An enumerator of a collection, without a wrapper of the collection.
void* NewEnumerator(void* handle) noexcept {
    if (enter(kEnumerables, "NewEnumerator", handle).raised) return nullptr;
    auto sequence = std::dynamic_pointer_cast<Sequence>(object_of(handle));
    if (!sequence) {
        raise_null_reference();
        return nullptr;
    }
    return new_handle(new_enumerator(sequence));
}

// Appends an item, as any change of a collection does to its enumerators.
void Append(void* handle, const StringArg* items) noexcept {
    if (enter(kEnumerables, "Append", handle, items).raised) return;
    auto sequence = std::dynamic_pointer_cast<Sequence>(object_of(handle));
    // Parses the text by building a temporary collection, always a Bag whatever the target's type.
    auto more = new_sequence(bag_type.full_name(), to_utf8(items));
    if (!sequence || !more) {
        // When only the parse failed, nothing is raised here.
        if (!sequence) raise_null_reference();
        return;
    }
    sequence->items().insert(sequence->items().end(), more->items().begin(), more->items().end());
    // Goes up once per call, not per item: appending two items to three gives five items and one
    // version step.
    ++sequence->version;
}

// The casts erase the signatures, so a changed parameter list here must be matched by the callers.
const MemberTable members{
    {kEnumerables, "NewResource", reinterpret_cast<void*>(&NewResource)},
    {kEnumerables, "Disposals", reinterpret_cast<void*>(&Disposals)},
    {kEnumerables, "NewNullBag", reinterpret_cast<void*>(&NewNullBag)},
    {kEnumerables, "NewEnumerator", reinterpret_cast<void*>(&NewEnumerator)},
    {kEnumerables, "Append", reinterpret_cast<void*>(&Append)},
};

} // namespace
