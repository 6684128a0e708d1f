// "Tovrin.WrpGen.Interop.SiApiCntCollection": length and membership of any
// managed item collection, and the managed list and collection types of the
// stand-in.

#include "members.h"
#include "si_array.h"
#include "si_ilist.h"

#include <atomic>
#include <cstring>
#include <cstdint>

namespace tovrin_standin::interop {

namespace {

constexpr const char* kType = "Tovrin.WrpGen.Interop.SiApiCntCollection";
constexpr const char* kTarget = kICollection;

using Casts = SiCastMembers<&kType, &kTarget>;

// Tables and slots of the module's static callback table used here.
enum { kIterTable = 4, kUcolTable = 5 };
enum { kIterNext = 0 };
enum { kUcolGetEnumerator = 6 };

template <class F>
F slot_of(int table, int slot) {
    void*** tables = static_callbacks();
    if (!tables || !tables[table]) return nullptr;
    return reinterpret_cast<F>(tables[table][slot]);
}

bool missing_callbacks() {
    raise_managed("System.InvalidOperationException", "The module handed over no collection callbacks.");
    return false;
}

// Searches compare as Object.Equals does: a value of another kind is never
// equal, so 1 and 1.0 are two different items here.
template <class F>
bool for_each_equal(void* handle, const SiVariantArg* value, F&& on_equal) {
    ListView view;
    if (!list_view_of(handle, &view, kICollection)) return false;
    // A search walks the collection's enumerator, which may be null.
    auto* sequence = dynamic_cast<Sequence*>(view.keep.get());
    if (sequence && sequence->null_enumerator) {
        raise_null_reference();
        return false;
    }
    Value wanted;
    if (!value_from_variant(value, &wanted)) return false;
    for (const Value& item : *view.items) {
        if (values_equal(item, wanted) && !on_equal()) break;
    }
    return true;
}

std::int32_t SqLength(void* handle) noexcept {
    Call call = enter(kType, "SqLength", handle);
    if (call.raised) return -1;
    ListView view;
    if (!list_view_of(handle, &view, kICollection)) return -1;
    return call.result_or(view.count());
}

std::int32_t SqContains(void* handle, const SiVariantArg* value) noexcept {
    return collection_contains(kType, handle, value);
}

std::int32_t CountOf(void* handle, const SiVariantArg* value) noexcept {
    return collection_count_of(kType, handle, value);
}

void* CreateInstanceFromPyList(PyObj list) noexcept {
    if (enter(kType, "CreateInstanceFromPyList", Obj{list}).raised) return nullptr;
    std::vector<Value> items;
    if (!items_from_python_list(list, &items)) return nullptr;
    return new_handle(make_managed_collection(std::move(items)));
}

void* CreateInstanceFromPyIterable(PyObj iterable) noexcept {
    if (enter(kType, "CreateInstanceFromPyIterable", Obj{iterable}).raised) return nullptr;
    std::vector<Value> items;
    if (!items_from_python_iterable(iterable, &items)) return nullptr;
    return new_handle(make_managed_collection(std::move(items)));
}

} // namespace

std::int32_t collection_contains(const char* type, void* handle, const SiVariantArg* value) {
    Call call = enter(type, "SqContains", handle, Opaque{value});
    if (call.raised) return 0;
    bool found = false;
    if (!for_each_equal(handle, value, [&] { return !(found = true); })) return 0;
    return call.result_or<std::int32_t>(found ? 1 : 0);
}

std::int32_t collection_count_of(const char* type, void* handle, const SiVariantArg* value) {
    Call call = enter(type, "CountOf", handle, Opaque{value});
    if (call.raised) return 0;
    std::int32_t count = 0;
    if (!for_each_equal(handle, value, [&] { return ++count, true; })) return 0;
    return call.result_or(count);
}

const RuntimeType& managed_list_type() {
    static const RuntimeType& type =
        define_sequence_type("System.Collections.Generic.List`1[System.Object]", {kICollection, kIList});
    return type;
}

const RuntimeType& managed_collection_type() {
    static const RuntimeType& type =
        define_sequence_type("System.Collections.Generic.Queue`1[System.Object]", {kICollection});
    return type;
}

// Defined when the assembly is loaded, so that the test factories find them
// by name before any member ran.
const bool list_types_defined = (managed_list_type(), managed_collection_type(), true);

std::shared_ptr<Sequence> make_managed_list(std::vector<Value> items) {
    auto list = std::make_shared<Sequence>(managed_list_type());
    list->items() = std::move(items);
    return list;
}

std::shared_ptr<Sequence> make_managed_collection(std::vector<Value> items) {
    auto collection = std::make_shared<Sequence>(managed_collection_type());
    collection->items() = std::move(items);
    return collection;
}

namespace {

// What a collection allows follows from its class alone: worked out once for
// the class last seen, as item reads ask for every item. The class and its
// three answers share one word (types are aligned, their low bits free), so
// threads see all or none.
struct ListFacts {
    bool read_only = false;
    bool fixed_size = false;
    bool collection = true;  // a counted collection (ICollection)
};

template <class Compute>
ListFacts facts_of(const RuntimeType& type, Compute compute) {
    static_assert(alignof(RuntimeType) >= 8, "three low bits of a type's address are free");
    static std::atomic<std::uintptr_t> last{0};
    const auto key = reinterpret_cast<std::uintptr_t>(&type);  // types live as long as the process
    std::uintptr_t seen = last.load(std::memory_order_relaxed);
    ListFacts facts;
    if ((seen & ~std::uintptr_t{7}) == key) {
        facts.read_only = (seen & 1) != 0;
        facts.fixed_size = (seen & 2) != 0;
        facts.collection = (seen & 4) != 0;
        return facts;
    }
    facts = compute();
    last.store(key | (facts.read_only ? 1 : 0) | (facts.fixed_size ? 2 : 0) | (facts.collection ? 4 : 0),
               std::memory_order_relaxed);
    return facts;
}

} // namespace

bool list_view_of(const void* handle, ListView* out, const char* as) {
    ObjectRef object = object_of(handle);
    auto* sequence = dynamic_cast<Sequence*>(object.get());
    if (!sequence) {
        // A collection of the object model (a test collection, or one a
        // generated member made): the same items every member reads.
        if (ItemsObject* held = object ? object->as_items() : nullptr) {
            const RuntimeType& type = held->type();
            ListFacts facts = facts_of(type, [&type] {
                const std::string& name = type.full_name();
                ListFacts f;
                f.read_only = !type.implements(kIList);
                f.fixed_size = f.read_only || (name.size() > 2 && name.compare(name.size() - 2, 2, "[]") == 0);
                return f;
            });
            out->items = &held->items();
            out->version = &held->version;
            out->read_only = facts.read_only;
            out->fixed_size = facts.fixed_size;
            out->keep = std::move(object);
            return true;
        }
        if (object) raise_managed("System.InvalidCastException", "Specified cast is not valid.");
        else raise_null_reference();
        return false;
    }
    // What a collection allows follows from its class: arrays keep their
    // length, read-only collection bases and collections without positions
    // (no IList) do not change at all; the list members take lists only,
    // the collection members counted collections only, as a cast would.
    ListFacts facts = facts_of(sequence->type(), [sequence] {
        ListFacts f;
        f.read_only = is_read_only(*sequence) || !sequence->type().implements(kIList);
        f.fixed_size = f.read_only || is_fixed_size(*sequence);
        f.collection = sequence->type().implements(kICollection);
        return f;
    });
    // Only a list is writable here: read-only collection bases are no lists.
    bool is_list = !facts.read_only;
    if (std::strcmp(as, kIList) == 0 ? !is_list : !facts.collection) {
        raise_managed("System.InvalidCastException", ("Unable to cast object of type '" + sequence->type().full_name() +
                                                      "' to type '" + as + "'.").c_str());
        return false;
    }
    out->items = &sequence->items();
    out->version = &sequence->version;
    out->read_only = facts.read_only;
    out->fixed_size = facts.fixed_size;
    out->keep = std::move(object);
    return true;
}

bool items_from_python_list(PyObj list, std::vector<Value>* out) {
    SiVariantArg record{2, list};
    return items_from_python(&record, out);
}

bool items_from_python_iterable(PyObj iterable, std::vector<Value>* out) {
    auto get_enumerator = slot_of<PyObj (*)(PyObj)>(kUcolTable, kUcolGetEnumerator);
    auto next = slot_of<std::int32_t (*)(PyObj, PyObj*, SiVariantArg*)>(kIterTable, kIterNext);
    if (!get_enumerator || !next) return missing_callbacks();
    PyObj iterator = get_enumerator(iterable);
    if (!iterator) return false;
    std::vector<Value> items;
    bool ok = true;
    for (;;) {
        PyObj item = nullptr;
        SiVariantArg record{0, nullptr};
        std::int32_t status = next(iterator, &item, &record);
        if (status == 1) break;
        if (status != 0) {
            ok = false;
            break;
        }
        Value value;
        ok = value_from_variant(&record, &value);
        py_decref(item);  // the record's reference comes back once read
        if (!ok) break;
        items.push_back(std::move(value));
    }
    py_decref(iterator);
    if (ok) *out = std::move(items);
    return ok;
}

const std::vector<Member>& si_collection_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m{
            {kType, "SqLength", reinterpret_cast<void*>(&SqLength)},
            {kType, "SqContains", reinterpret_cast<void*>(&SqContains)},
            {kType, "CountOf", reinterpret_cast<void*>(&CountOf)},
            {kType, "CreateInstanceFromPyList", reinterpret_cast<void*>(&CreateInstanceFromPyList)},
            {kType, "CreateInstanceFromPyIterable", reinterpret_cast<void*>(&CreateInstanceFromPyIterable)},
        };
        Casts::add_interface_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
