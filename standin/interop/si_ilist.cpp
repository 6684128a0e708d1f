// "Tovrin.WrpGen.Interop.SiApiCntList": positions, growth and shrinking of a
// managed list (and of the other item collections, as far as their classes
// allow).

#include "members.h"
#include "si_array.h"
#include "si_ilist.h"

#include <algorithm>
#include <string>

namespace tovrin_standin::interop {

namespace {

// The members below share one course: enter records the call under this name and may end it,
// list_view_of opens the collection, writable or growable tests what its class allows, and only
// then is the Python value converted and the list touched. The view points straight at the
// collection's own items, so edits take effect at once, and changed() follows on the paths that
// wrote to them.
constexpr const char* kType = "Tovrin.WrpGen.Interop.SiApiCntList";
constexpr const char* kTarget = kIList;

using Casts = SiCastMembers<&kType, &kTarget>;

void raise_out_of_range() {
    raise_managed("System.ArgumentOutOfRangeException",
                  "Index was out of range. Must be non-negative and less than the size of the collection.");
}

void raise_fixed_size() { raise_managed("System.NotSupportedException", "Collection was of a fixed size."); }
void raise_read_only() { raise_managed("System.NotSupportedException", "Collection is read-only."); }

// The index is 64 bits wide so that positions computed from 32-bit arguments can be tested without
// wrapping first. Negative indexes are refused here; callers that accept them add the count
// beforehand.
bool in_range(const ListView& view, std::int64_t index) { return index >= 0 && index < view.count(); }

// A list that can take a changed item; false with a managed exception.
bool writable(const ListView& view) {
    // A Sequence that is read-only has already failed the kIList cast in list_view_of. This test
    // matters for the other collections of the object model, which that function lets through with
    // the flag set.
    if (view.read_only) raise_read_only();
    return !view.read_only;
}

// Needed wherever the length may change. list_view_of sets fixed_size on each read-only collection
// too, so this one test covers both; an array passes writable but fails here.
bool growable(const ListView& view) {
    if (view.fixed_size) raise_fixed_size();
    return !view.fixed_size;
}

// Python's index rule for a position given by a caller: negative counts from
// the end, and the result is clamped into [0, count].
std::int64_t clamp_position(std::int64_t index, std::int64_t count) {
    // With a count of 3, -1 becomes 2, -5 becomes -2 and is clamped to 0, and 7 is clamped to 3.
    // The result may equal the count, so it is an insert position or a bound, not always an item.
    if (index < 0) index += count;
    return std::clamp<std::int64_t>(index, 0, count);
}

// A scripted status stands for the whole call: nothing is done.
bool scripted(const Call& call) { return call.has_result; }

std::int32_t SqGetItem(void* handle, std::int32_t index, PyObj* item) noexcept {
    Call call = enter(kType, "SqGetItem", handle, index, Opaque{item});
    if (call.raised) return -1;
    if (scripted(call)) return static_cast<std::int32_t>(call.result);
    ListView view;
    if (!list_view_of(handle, &view, kIList)) return -1;
    // Out of range is a plain status here, with no managed exception, while SqGetItemNoCheck
    // raises one. A negative index is not counted from the end: -1 gives 2.
    if (!in_range(view, index)) return 2;
    PyObj built = build_py_value((*view.items)[static_cast<std::size_t>(index)]);
    // On failure *item stays untouched, so the caller may read it only after a 0.
    if (!built) return -1;
    *item = built;
    return 0;
}

PyObj SqGetItemNoCheck(void* handle, std::int32_t index) noexcept {
    if (enter(kType, "SqGetItemNoCheck", handle, index).raised) return nullptr;
    ListView view;
    if (!list_view_of(handle, &view, kIList)) return nullptr;
    if (!in_range(view, index)) {
        raise_out_of_range();
        return nullptr;
    }
    return build_py_value((*view.items)[static_cast<std::size_t>(index)]);
}

// 0 done, 2 out of range, -1 failed (reported).
std::int32_t set_item(void* handle, std::int32_t index, const SiVariantArg* value, bool checked) {
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !writable(view)) return -1;
    if (!in_range(view, index)) {
        // This is the only difference between the two setters: SqSetItem returns status 2 to its
        // caller, while SqSetItemNoCheck has no result to carry it and so raises.
        if (checked) return 2;
        raise_out_of_range();
        return -1;
    }
    Value item;
    // Converted before the assignment, so a value that cannot be read leaves the old item in
    // place.
    if (!value_from_variant(value, &item)) return -1;
    (*view.items)[static_cast<std::size_t>(index)] = std::move(item);
    view.changed();
    return 0;
}

std::int32_t SqSetItem(void* handle, std::int32_t index, const SiVariantArg* value) noexcept {
    Call call = enter(kType, "SqSetItem", handle, index, Opaque{value});
    if (call.raised) return -1;
    if (scripted(call)) return static_cast<std::int32_t>(call.result);
    return set_item(handle, index, value, true);
}

void SqSetItemNoCheck(void* handle, std::int32_t index, const SiVariantArg* value) noexcept {
    if (enter(kType, "SqSetItemNoCheck", handle, index, Opaque{value}).raised) return;
    set_item(handle, index, value, false);
}

void Add(void* handle, const SiVariantArg* value) noexcept {
    if (enter(kType, "Add", handle, Opaque{value}).raised) return;
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return;
    Value item;
    if (!value_from_variant(value, &item)) return;
    view.items->push_back(std::move(item));
    view.changed();
}

void Insert(void* handle, std::int32_t index, const SiVariantArg* value) noexcept {
    if (enter(kType, "Insert", handle, index, Opaque{value}).raised) return;
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return;
    Value item;
    if (!value_from_variant(value, &item)) return;
    // Clamping means that no index is out of range: with 3 items, 10 appends and -10 puts the item
    // first. The position may be end(), which insert accepts.
    std::int64_t position = clamp_position(index, view.count());
    view.items->insert(view.items->begin() + position, std::move(item));
    view.changed();
}

std::int32_t Remove(void* handle, const SiVariantArg* value) noexcept {
    Call call = enter(kType, "Remove", handle, Opaque{value});
    if (call.raised) return 0;
    if (scripted(call)) return static_cast<std::int32_t>(call.result);
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return 0;
    Value wanted;
    if (!value_from_variant(value, &wanted)) return 0;
    // Only the first equal item goes. The erase invalidates the iterator, so the loop must be left
    // at once. A result of 0 means either not found or failed; only a failure comes with a managed
    // exception.
    for (auto it = view.items->begin(); it != view.items->end(); ++it) {
        if (values_equal(*it, wanted)) {
            view.items->erase(it);
            view.changed();
            return 1;
        }
    }
    return 0;
}

std::int32_t RemoveAt(void* handle, std::int32_t index) noexcept {
    Call call = enter(kType, "RemoveAt", handle, index);
    if (call.raised) return -1;
    if (scripted(call)) return static_cast<std::int32_t>(call.result);
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return -1;
    // Unlike Pop, this takes the index as it is, so -1 gives 2 and removes nothing.
    if (!in_range(view, index)) return 2;
    view.items->erase(view.items->begin() + index);
    view.changed();
    return 0;
}

// 0 with the item, 1 empty, 2 out of range, -1 failed. The index counts from
// the end when negative, as Python's pop does.
std::int32_t Pop(void* handle, std::int32_t index_given, std::int32_t index, PyObj* item) noexcept {
    Call call = enter(kType, "Pop", handle, index_given, index, Opaque{item});
    if (call.raised) return -1;
    if (scripted(call)) return static_cast<std::int32_t>(call.result);
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return -1;
    // Tested before the index, so an empty list gives 1 whatever index was passed.
    if (view.count() == 0) return 1;
    // With 3 items, no index gives 2, the last; -1 also gives 2; -4 becomes -1 after the count is
    // added and is reported as out of range.
    std::int64_t position = index_given ? index : view.count() - 1;
    if (position < 0) position += view.count();
    if (!in_range(view, position)) return 2;
    PyObj built = build_py_value((*view.items)[static_cast<std::size_t>(position)]);
    if (!built) return -1;  // nothing removed
    view.items->erase(view.items->begin() + position);
    view.changed();
    *item = built;
    return 0;
}

void Clear(void* handle) noexcept {
    if (enter(kType, "Clear", handle).raised) return;
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return;
    view.items->clear();
    view.changed();
}

// The items of a source wrapper's collection, copied first so that a list
// may be its own source. False (declined, nothing reported) when the source
// is no item collection.
bool source_items(const SiVariantArg* source, std::vector<Value>* out) {
    // Tested before list_view_of, which would raise for an object of the wrong kind. Declining
    // quietly leaves the caller free to handle the source another way.
    if (!source || !source->value || !std::dynamic_pointer_cast<Sequence>(object_of(source->value))) return false;
    ListView view;
    if (!list_view_of(source->value, &view, kICollection)) return false;
    *out = *view.items;
    return true;
}

std::int32_t SqInplaceConcat(void* handle, const SiVariantArg* source) noexcept {
    Call call = enter(kType, "SqInplaceConcat", handle, Opaque{source});
    if (call.raised) return 0;
    if (scripted(call)) return static_cast<std::int32_t>(call.result);
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return 0;
    std::vector<Value> items;
    // A result of 0 covers both a declined source and a failed one; only the failure has raised a
    // managed exception. The list is unchanged in either case.
    if (!source_items(source, &items)) return 0;
    view.items->insert(view.items->end(), items.begin(), items.end());
    view.changed();
    return 1;
}

// Python's rule: a count of zero or less empties the list.
void SqInplaceRepeat(void* handle, std::int32_t count) noexcept {
    if (enter(kType, "SqInplaceRepeat", handle, count).raised) return;
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return;
    if (count <= 0) {
        view.items->clear();
    } else {
        // The copy is needed because vector::insert may not take its range from the vector it is
        // growing.
        std::vector<Value> once = *view.items;
        // The new length must fit a signed 32-bit count, as SqLength returns. The test comes
        // before any growth, so a refused repeat leaves the list as it was.
        if (once.size() * static_cast<std::size_t>(count) > 0x7fffffffu) {
            raise_managed("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
            return;
        }
        view.items->reserve(once.size() * static_cast<std::size_t>(count));
        // Starts at 1 because the list already holds one copy: two items with a count of 3 are
        // appended twice, giving six.
        for (std::int32_t i = 1; i < count; ++i) view.items->insert(view.items->end(), once.begin(), once.end());
    }
    view.changed();
}

// The positions start, start + step, ... (count of them), each checked.
bool positions(const ListView& view, std::int32_t start, std::int32_t count, std::int32_t step,
               std::vector<std::int64_t>* out) {
    if (count < 0) {
        raise_out_of_range();
        return false;
    }
    for (std::int32_t k = 0; k < count; ++k) {
        // Worked out in 64 bits, so a large step cannot wrap into a valid position. A start of 4,
        // a count of 3 and a step of -2 give 4, 2, 0.
        std::int64_t position = static_cast<std::int64_t>(start) + static_cast<std::int64_t>(k) * step;
        if (!in_range(view, position)) {
            raise_out_of_range();
            return false;
        }
        out->push_back(position);
    }
    return true;
}

std::int32_t MpSetItems(void* handle, const SiVariantArg* source, std::int32_t start, std::int32_t count,
                        std::int32_t step) noexcept {
    Call call = enter(kType, "MpSetItems", handle, Opaque{source}, start, count, step);
    if (call.raised) return 0;
    if (scripted(call)) return static_cast<std::int32_t>(call.result);
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !writable(view)) return 0;
    std::vector<Value> items;
    // The source must hold exactly count items, as a stepped slice cannot resize the list; a
    // mismatch returns 0 without an exception. A negative count turns into a huge unsigned number
    // and so ends here too.
    if (!source_items(source, &items) || items.size() != static_cast<std::size_t>(count)) return 0;
    std::vector<std::int64_t> places;
    // Every position is checked before the first write, so a bad range changes nothing. As items
    // is a copy, a list can be assigned to its own reversed slice.
    if (!positions(view, start, count, step, &places)) return 0;
    for (std::size_t k = 0; k < places.size(); ++k) (*view.items)[static_cast<std::size_t>(places[k])] = items[k];
    view.changed();
    return 1;
}

void MpRemoveItems(void* handle, std::int32_t start, std::int32_t count, std::int32_t step) noexcept {
    if (enter(kType, "MpRemoveItems", handle, start, count, step).raised) return;
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !growable(view)) return;
    std::vector<std::int64_t> places;
    // All positions are validated before the first erase, so a range that runs off the end removes
    // nothing.
    if (!positions(view, start, count, step, &places)) return;
    // Highest first, so that each removal leaves the others in place.
    std::sort(places.begin(), places.end(), std::greater<>());
    for (std::int64_t position : places) view.items->erase(view.items->begin() + position);
    // A count of 0 is valid and removes nothing, so it is not marked as a change.
    if (!places.empty()) view.changed();
}

void Reverse(void* handle) noexcept {
    if (enter(kType, "Reverse", handle).raised) return;
    ListView view;
    // Reordering keeps the length, so arrays may be reversed and sorted: writable is enough here
    // and in Sort.
    if (!list_view_of(handle, &view, kIList) || !writable(view)) return;
    std::reverse(view.items->begin(), view.items->end());
    view.changed();
}

void Sort(void* handle, std::int32_t reverse) noexcept {
    if (enter(kType, "Sort", handle, reverse).raised) return;
    ListView view;
    if (!list_view_of(handle, &view, kIList) || !writable(view)) return;
    // When the items cannot be compared, sort_items has raised and left the list alone, so no
    // change is marked.
    if (sort_items(view.items, reverse != 0)) view.changed();
}

// Search bounds follow Python's slice rules; absent bounds are the whole list.
std::int32_t IndexBy(void* handle, std::int32_t start_given, std::int32_t start, std::int32_t stop_given,
                     std::int32_t stop, const SiVariantArg* value) noexcept {
    Call call = enter(kType, "IndexBy", handle, start_given, start, stop_given, stop, Opaque{value});
    if (call.raised) return -1;
    ListView view;
    if (!list_view_of(handle, &view, kIList)) return -1;
    Value wanted;
    if (!value_from_variant(value, &wanted)) return -1;
    std::int64_t n = view.count();
    // With 5 items, a start of -2 and no stop, positions 3 and 4 are searched. A start at or past
    // the stop searches nothing and gives -1.
    std::int64_t from = start_given ? clamp_position(start, n) : 0;
    std::int64_t to = stop_given ? clamp_position(stop, n) : n;
    for (std::int64_t i = from; i < to; ++i) {
        if (values_equal((*view.items)[static_cast<std::size_t>(i)], wanted)) {
            // The result is counted from the start of the list, not from the search bound. Here a
            // script replaces only the final answer: the search itself still runs, and its
            // failures still return -1.
            return call.result_or(static_cast<std::int32_t>(i));
        }
    }
    return call.result_or<std::int32_t>(-1);
}

std::int32_t SqContains(void* handle, const SiVariantArg* value) noexcept {
    // Shares the search of the collection kind; passing this file's kType makes the call count as
    // one on the list kind.
    return collection_contains(kType, handle, value);
}

std::int32_t CountOf(void* handle, const SiVariantArg* value) noexcept {
    return collection_count_of(kType, handle, value);
}

void* CreateInstanceFromPyList(PyObj list) noexcept {
    if (enter(kType, "CreateInstanceFromPyList", Obj{list}).raised) return nullptr;
    std::vector<Value> items;
    if (!items_from_python_list(list, &items)) return nullptr;
    return new_handle(make_managed_list(std::move(items)));
}

void* CreateInstanceFromPySequence(PyObj sequence) noexcept {
    if (enter(kType, "CreateInstanceFromPySequence", Obj{sequence}).raised) return nullptr;
    SiVariantArg record{3, sequence};
    std::vector<Value> items;
    // Nothing managed is created until all items have been read, so a failed read leaves no handle
    // to free.
    if (!items_from_python(&record, &items)) return nullptr;
    return new_handle(make_managed_list(std::move(items)));
}

// Erases the signature for the member table, so whoever calls through the table must use the same
// parameter and return types as the function.
template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

namespace {

// The order of "Sort": null first, numbers by value (1 and 1.0 alike),
// strings by their UTF-16 units, truth values false first; items of
// different kinds, and objects, have no common order.
int rank_of(const Value& v) {
    // Equal ranks can be compared. An empty object reference ranks as null; a set one gets 3,
    // which compare refuses. Integers and doubles fall through to 1 and so share a rank.
    if (std::holds_alternative<std::monostate>(v)) return 0;
    if (std::holds_alternative<std::u16string>(v)) return 2;
    if (std::holds_alternative<bool>(v)) return 4;
    if (std::holds_alternative<ObjectRef>(v)) return std::get<ObjectRef>(v) ? 3 : 0;
    return 1;
}

long double number_of(const Value& v) {
    // Both number kinds meet in long double. Where that type is wider than double, large 64-bit
    // integers keep digits that a double would round away. Call it only for rank 1.
    if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<long double>(*i);
    return std::get<double>(v);
}

// -1, 0, 1; false in `ok` when the two cannot be compared.
int compare(const Value& a, const Value& b, bool* ok) {
    int ra = rank_of(a), rb = rank_of(b);
    // Rank 0 may meet any rank but 3, so null sorts against strings and numbers but not against an
    // object. The callee only ever clears ok, so one bad pair is remembered through the whole
    // sort.
    if (ra == 3 || rb == 3 || (ra != rb && ra != 0 && rb != 0)) {
        *ok = false;
        return 0;
    }
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        long double x = number_of(a), y = number_of(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // This gives any negative or positive number, not just -1 or 1; sort_items looks at the sign
    // only.
    if (ra == 2) return std::get<std::u16string>(a).compare(std::get<std::u16string>(b));
    if (ra == 4) return static_cast<int>(std::get<bool>(a)) - static_cast<int>(std::get<bool>(b));
    return 0;
}

} // namespace

bool sort_items(std::vector<Value>* items, bool reverse) {
    bool ok = true;
    // Sorting a copy keeps the caller's list intact if a comparison fails partway. A list of one
    // item needs no comparison, so even a lone object sorts.
    std::vector<Value> sorted = *items;
    // Stable in both directions, as Python's sort is.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Value& a, const Value& b) {
        int order = compare(a, b, &ok);
        // Reverse flips the test instead of turning the result round: 1 and 1.0 compare equal and
        // keep their order in both directions, while nulls move to the end.
        return reverse ? order > 0 : order < 0;
    });
    if (!ok) {
        raise_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
        return false;
    }
    *items = std::move(sorted);
    return true;
}

const std::vector<Member>& si_list_members() {
    // Built on the first call and shared afterwards; the language makes this initialisation safe
    // across threads.
    static const std::vector<Member> members = [] {
        std::vector<Member> m{
            {kType, "SqGetItem", fn(&SqGetItem)},
            {kType, "SqGetItemNoCheck", fn(&SqGetItemNoCheck)},
            {kType, "SqSetItem", fn(&SqSetItem)},
            {kType, "SqSetItemNoCheck", fn(&SqSetItemNoCheck)},
            {kType, "Add", fn(&Add)},
            {kType, "Insert", fn(&Insert)},
            {kType, "Remove", fn(&Remove)},
            {kType, "RemoveAt", fn(&RemoveAt)},
            {kType, "Pop", fn(&Pop)},
            {kType, "Clear", fn(&Clear)},
            {kType, "SqInplaceConcat", fn(&SqInplaceConcat)},
            {kType, "SqInplaceRepeat", fn(&SqInplaceRepeat)},
            {kType, "MpSetItems", fn(&MpSetItems)},
            {kType, "MpRemoveItems", fn(&MpRemoveItems)},
            {kType, "Reverse", fn(&Reverse)},
            {kType, "Sort", fn(&Sort)},
            {kType, "IndexBy", fn(&IndexBy)},
            {kType, "SqContains", fn(&SqContains)},
            {kType, "CountOf", fn(&CountOf)},
            {kType, "CreateInstanceFromPyList", fn(&CreateInstanceFromPyList)},
            {kType, "CreateInstanceFromPySequence", fn(&CreateInstanceFromPySequence)},
        };
        // Appends the cast members, which get their type name and target interface from kType and
        // kTarget through Casts.
        Casts::add_interface_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
