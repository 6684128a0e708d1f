// "Tovrin.WrpGen.Interop.SiApiEnumerator": moving a managed enumerator on and
// handing its items to Python.

#include "members.h"
#include "tovrin_standin/sequences.h"

namespace tovrin_standin::interop {
namespace {

// SiCastMembers takes the addresses of this constant and of kTarget as template arguments, so both
// must be named objects of static storage, not string literals.
constexpr const char* kType = "Tovrin.WrpGen.Interop.SiApiEnumerator";
constexpr const char* kTarget = kIEnumerator;

using Casts = SiCastMembers<&kType, &kTarget>;

class Enumerator : public Object {
public:
    // The parameter is moved into m_source first, so the version has to be read through the
    // member; m_source must stay declared ahead of m_version for that.
    Enumerator(const RuntimeType& type, std::shared_ptr<ItemsObject> source)
        : Object(type), m_source(std::move(source)), m_version(m_source->version) {}

    // 0 with the item, 1 at the end, 2 on failure (reported).
    std::int32_t move_next(PyObj* item) {
        // The version test comes before the end test, so a changed collection is reported even by
        // an enumerator that had already reached the end.
        if (m_source->version != m_version) {
            raise_managed("System.InvalidOperationException",
                          "Collection was modified; enumeration operation may not execute.");
            return 2;
        }
        if (m_index >= m_source->items().size()) return 1;
        // The index moves on only once the Python object exists, so a failed conversion leaves the
        // enumerator on the same item. Three items answer 0, 0, 0, then 1 on each further call.
        PyObj built = build_py_value(m_source->items()[m_index]);
        if (!built) return 2;
        ++m_index;
        *item = built;
        return 0;
    }

private:
    std::shared_ptr<ItemsObject> m_source;
    std::uint64_t m_version;
    std::size_t m_index = 0;
};

std::int32_t MoveNext(void* handle, PyObj* item) noexcept {
    Call call = enter(kType, "MoveNext", handle, Opaque{item});
    if (call.raised) return 2;
    // A scripted status stands for the whole call: no item is made.
    if (call.has_result) return static_cast<std::int32_t>(call.result);
    ObjectRef object = object_of(handle);
    // The cast also gives null for an empty reference, so a dead handle and an object of another
    // class end in the same exception.
    auto* enumerator = dynamic_cast<Enumerator*>(object.get());
    if (!enumerator) {
        raise_null_reference();
        return 2;
    }
    return enumerator->move_next(item);
}

} // namespace

const RuntimeType& enumerator_type() {
    static const RuntimeType& type = [] () -> const RuntimeType& {
        TypeInfo info;
        info.full_name = "Tovrin.WrpGen.Interop.SequenceEnumerator";
        info.interfaces = {kIEnumerator, kIDisposable};
        return define_type(info);
    }();
    return type;
}

// The enumerator shares ownership of its source, so the collection outlives its own handle while
// being enumerated.
ObjectRef new_enumerator(const std::shared_ptr<ItemsObject>& source) {
    return std::make_shared<Enumerator>(enumerator_type(), source);
}

const std::vector<Member>& si_enumerator_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m{{kType, "MoveNext", reinterpret_cast<void*>(&MoveNext)}};
        Casts::add_interface_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
