/*
 * Serves native callers that hold a collection only as an opaque handle: each function finds the
 * items behind it and reads or changes them. A call passes through enter first, which can end it
 * with an exception or supply a scripted answer, then through target, and through writable or
 * growable if it changes anything. Failures come back as a pending managed exception plus a
 * neutral return value, because the members are noexcept and called through plain pointers. A
 * completed change to the items counts up the collection's version, which is how running
 * enumerators notice it.
 */
#pragma once

// The members that the array, array-list and collection-base kinds of the
// stand-in share: the same managed operations over an ItemCollection,
// registered under each kind's managed type. Members that change the length
// refuse fixed-size collections, and every changing member refuses read-only
// ones, as the managed collections do.

#include "si_array.h"
#include "si_ilist.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrin_standin::interop {

// The signature is lost here, so the caller must cast back to exactly the same one; the compiler
// will not notice if a member's parameters change on one side only.
template <class F>
void* member_fn(F* f) {
    return reinterpret_cast<void*>(f);
}

using KindRecord = SiVariantArg;

// Kind is the address of a type-name constant, so each managed type gets its own set of functions,
// and the name passed to enter tells the sets apart.
template <const char* const* Kind>
struct SeqMembers {
    using Items = std::vector<Value>;

    // The collection behind a handle (any object that holds items, as any
    // managed collection is one), with the managed exception a cast of
    // anything else would raise.
    static std::shared_ptr<ItemsObject> target(void* handle) {
        ObjectRef object = object_of(handle);
        if (!object) {
            raise_null_reference();
            return nullptr;
        }
        std::shared_ptr<ItemsObject> collection = items_of(object);
        if (!collection) raise_managed("System.InvalidCastException", "Specified cast is not valid.");
        return collection;
    }

    // The object's items, kept alive with it; null when it holds none.
    static std::shared_ptr<ItemsObject> items_of(const ObjectRef& object) {
        ItemsObject* items = object ? object->as_items() : nullptr;
        // The pointer aims at the items part while sharing ownership of the whole object, so
        // callers may drop their own reference.
        return items ? std::shared_ptr<ItemsObject>(object, items) : nullptr;
    }

    // Raises the exception itself, so a caller that gets false only has to return.
    static bool writable(const ItemsObject& c) {
        if (!is_read_only(c)) return true;
        raise_managed("System.NotSupportedException", "Collection is read-only.");
        return false;
    }

    // Read-only is tested first, so a collection that is both read-only and of fixed size reports
    // that it is read-only.
    static bool growable(const ItemsObject& c) {
        if (!writable(c)) return false;
        if (!is_fixed_size(c)) return true;
        raise_managed("System.NotSupportedException", "Collection was of a fixed size.");
        return false;
    }

    // Takes 64 bits so that computed positions such as start + k * step can be tested without
    // wrapping, and compares signed so that a negative position does not turn into a huge one.
    static bool in_range(const ItemsObject& c, std::int64_t i) {
        return i >= 0 && i < static_cast<std::int64_t>(c.items().size());
    }

    static void out_of_range() {
        raise_managed("System.ArgumentOutOfRangeException",
                      "Index was out of range. Must be non-negative and less than the size of the collection.");
    }

    static std::int32_t size_of(const ItemsObject& c) { return static_cast<std::int32_t>(c.items().size()); }

    // ---- reading -------------------------------------------------------------

    static std::int32_t SqLength(void* h) noexcept {
        Call call = enter(*Kind, "SqLength", h);
        if (call.raised) return -1;
        auto c = target(h);
        if (!c) return -1;
        // A scripted length replaces the real one only after the handle has proved to name a
        // collection.
        return call.result_or(size_of(*c));
    }

    // Answers 0 with the item, 2 for a position out of range without raising anything, and -1 with
    // an exception. Negative positions are not counted from the end: -1 on three items answers 2.
    static std::int32_t SqGetItem(void* h, std::int32_t i, PyObj* out) noexcept {
        Call call = enter(*Kind, "SqGetItem", h, i, Opaque{out});
        if (call.raised) return -1;
        auto c = target(h);
        if (!c) return -1;
        if (!in_range(*c, i)) return 2;
        PyObj item = build_py_value(c->items()[static_cast<std::size_t>(i)]);
        if (!item) return -1;
        *out = item;
        return 0;
    }

    static PyObj SqGetItemNoCheck(void* h, std::int32_t i) noexcept {
        if (enter(*Kind, "SqGetItemNoCheck", h, i).raised) return nullptr;
        auto c = target(h);
        if (!c) return nullptr;
        // There is no status to return here, so a bad position raises an exception where SqGetItem
        // would answer 2.
        if (!in_range(*c, i)) {
            out_of_range();
            return nullptr;
        }
        return build_py_value(c->items()[static_cast<std::size_t>(i)]);
    }

    // Searches the half-open range from..to and returns the first match as a position in the whole
    // collection. Items are indexed directly, so the caller must keep 0 <= from and to <= size;
    // from >= to finds nothing.
    static std::int32_t find(const ItemsObject& c, const Value& v, std::int64_t from, std::int64_t to) {
        for (std::int64_t i = from; i < to; ++i) {
            if (values_equal(c.items()[static_cast<std::size_t>(i)], v)) return static_cast<std::int32_t>(i);
        }
        return -1;
    }

    static std::int32_t SqContains(void* h, const KindRecord* v) noexcept {
        Call call = enter(*Kind, "SqContains", h, Opaque{v});
        if (call.raised) return 0;
        auto c = target(h);
        Value value;
        // This 0 reads the same as "not found"; only a pending exception tells the two apart.
        if (!c || !value_from_variant(v, &value)) return 0;
        return call.result_or<std::int32_t>(find(*c, value, 0, size_of(*c)) >= 0 ? 1 : 0);
    }

    static std::int32_t CountOf(void* h, const KindRecord* v) noexcept {
        Call call = enter(*Kind, "CountOf", h, Opaque{v});
        if (call.raised) return 0;
        auto c = target(h);
        Value value;
        if (!c || !value_from_variant(v, &value)) return 0;
        auto n = std::count_if(c->items().begin(), c->items().end(),
                               [&](const Value& item) { return values_equal(item, value); });
        return call.result_or(static_cast<std::int32_t>(n));
    }

    // Bounds as list.index reads them: negative ones count from the end.
    static std::int32_t IndexBy(void* h, std::int32_t start_given, std::int32_t start, std::int32_t stop_given,
                                std::int32_t stop, const KindRecord* v) noexcept {
        // The two given flags are needed because every integer, 0 and -1 included, is a meaningful
        // bound.
        Call call = enter(*Kind, "IndexBy", h, start_given, start, stop_given, stop, Opaque{v});
        if (call.raised) return -1;
        auto c = target(h);
        Value value;
        if (!c || !value_from_variant(v, &value)) return -1;
        std::int64_t n = size_of(*c);
        // With five items, -2 becomes 3, -9 becomes 0 and 8 becomes 5, so the range handed to find
        // lies within the items. A start of -2 without a stop searches positions 3 and 4.
        auto bound = [n](std::int64_t b) { return b < 0 ? std::max<std::int64_t>(b + n, 0) : std::min(b, n); };
        std::int64_t from = start_given ? bound(start) : 0;
        std::int64_t to = stop_given ? bound(stop) : n;
        return call.result_or(find(*c, value, from, to));
    }

    // ---- writing in place ------------------------------------------------------

    static bool store(void* h, std::int32_t i, const KindRecord* v, bool checked, std::int32_t* status) {
        // True means the call was settled, with 0 in status for a stored value or 2 for a position
        // out of range; false means it failed. When checked is false, a bad position raises an
        // exception instead of giving 2.
        auto c = target(h);
        if (!c || !writable(*c)) return false;
        Value value;
        // The value is converted before the position is tested and before anything is touched, so
        // a failed conversion leaves the collection and its version alone.
        if (!value_from_variant(v, &value)) return false;
        if (!in_range(*c, i)) {
            if (checked) {
                *status = 2;
                return true;
            }
            out_of_range();
            return false;
        }
        c->items()[static_cast<std::size_t>(i)] = std::move(value);
        ++c->version;
        *status = 0;
        return true;
    }

    static std::int32_t SqSetItem(void* h, std::int32_t i, const KindRecord* v) noexcept {
        if (enter(*Kind, "SqSetItem", h, i, Opaque{v}).raised) return -1;
        std::int32_t status = 0;
        return store(h, i, v, true, &status) ? status : -1;
    }

    static void SqSetItemNoCheck(void* h, std::int32_t i, const KindRecord* v) noexcept {
        if (enter(*Kind, "SqSetItemNoChek", h, i, Opaque{v}).raised) return;
        std::int32_t status = 0;
        store(h, i, v, false, &status);
    }

    // A whole managed collection copied into the positions start, start+step,
    // ...; declines (0) anything that is no item collection of that size.
    static std::int32_t MpSetItems(void* h, const KindRecord* source, std::int32_t start, std::int32_t count,
                                   std::int32_t step) noexcept {
        Call call = enter(*Kind, "MpSetItems", h, Opaque{source}, start, count, step);
        if (call.raised) return 0;
        if (call.has_result) return static_cast<std::int32_t>(call.result);
        auto c = target(h);
        if (!c || !writable(*c)) return 0;
        auto from = source ? items_of(object_of(source->value)) : nullptr;
        // The size is compared as a signed number, so a negative count never matches. Declining
        // raises no exception, which sets it apart from the failures that also return 0.
        if (!from || static_cast<std::int64_t>(from->items().size()) != count) return 0;
        // For x[::-1] = x on [1, 2, 3], start is 2 and step -1: the copy gives [3, 2, 1], while
        // reading from the live items would give [1, 2, 1].
        Items copy = from->items();  // the source may be the target itself
        for (std::int32_t k = 0; k < count; ++k) {
            // The product is taken in 64 bits so that it cannot wrap. Start 4, count 3 and step -2
            // write positions 4, 2 and 0.
            std::int64_t i = start + static_cast<std::int64_t>(k) * step;
            if (!in_range(*c, i)) {
                out_of_range();
                return 0;
            }
            c->items()[static_cast<std::size_t>(i)] = copy[static_cast<std::size_t>(k)];
        }
        ++c->version;
        return 1;
    }

    static void Reverse(void* h) noexcept {
        if (enter(*Kind, "Reverse", h).raised) return;
        auto c = target(h);
        if (!c || !writable(*c)) return;
        std::reverse(c->items().begin(), c->items().end());
        ++c->version;
    }

    static void Sort(void* h, std::int32_t reverse) noexcept {
        if (enter(*Kind, "Sort", h, reverse).raised) return;
        auto c = target(h);
        if (!c || !writable(*c)) return;
        // A failed sort leaves the items as they were, so the version stays too and running
        // enumerators go on.
        if (sort_items(&c->items(), reverse != 0)) ++c->version;
    }

    // ---- growing and shrinking -----------------------------------------------------

    static void Add(void* h, const KindRecord* v) noexcept {
        if (enter(*Kind, "Add", h, Opaque{v}).raised) return;
        auto c = target(h);
        Value value;
        // The order matters for what gets reported: a collection that cannot grow is refused
        // before the value is looked at.
        if (!c || !growable(*c) || !value_from_variant(v, &value)) return;
        c->items().push_back(std::move(value));
        ++c->version;
    }

    // As list.insert: negative positions count from the end, both ends clamp.
    static void Insert(void* h, std::int32_t i, const KindRecord* v) noexcept {
        if (enter(*Kind, "Insert", h, i, Opaque{v}).raised) return;
        auto c = target(h);
        Value value;
        if (!c || !growable(*c) || !value_from_variant(v, &value)) return;
        std::int64_t n = size_of(*c);
        // With three items, -1 gives 2 (before the last item), -10 gives 0 and 7 gives 3, the end.
        // No position is out of range.
        std::int64_t at = i < 0 ? std::max<std::int64_t>(i + n, 0) : std::min<std::int64_t>(i, n);
        c->items().insert(c->items().begin() + at, std::move(value));
        ++c->version;
    }

    static std::int32_t Remove(void* h, const KindRecord* v) noexcept {
        if (enter(*Kind, "Remove", h, Opaque{v}).raised) return 0;
        auto c = target(h);
        Value value;
        if (!c || !growable(*c) || !value_from_variant(v, &value)) return 0;
        // Only the first equal item goes. A 0 without an exception means that none was equal.
        std::int32_t at = find(*c, value, 0, size_of(*c));
        if (at < 0) return 0;
        c->items().erase(c->items().begin() + at);
        ++c->version;
        return 1;
    }

    static std::int32_t RemoveAt(void* h, std::int32_t i) noexcept {
        if (enter(*Kind, "RemoveAt", h, i).raised) return -1;
        auto c = target(h);
        if (!c || !growable(*c)) return -1;
        // Negative positions are not counted from the end here, unlike in Pop; they answer 2 and
        // raise nothing.
        if (!in_range(*c, i)) return 2;
        c->items().erase(c->items().begin() + i);
        ++c->version;
        return 0;
    }

    // As list.pop: the last item without an index, negative indexes from the end.
    static std::int32_t Pop(void* h, std::int32_t given, std::int32_t i, PyObj* out) noexcept {
        if (enter(*Kind, "Pop", h, given, i, Opaque{out}).raised) return -1;
        auto c = target(h);
        if (!c || !growable(*c)) return -1;
        std::int64_t n = size_of(*c);
        // Emptiness has its own status, tested first, so an empty collection answers 1 whatever
        // index was given, and 2 is left for a bad index into a filled one.
        if (n == 0) return 1;
        std::int64_t at = given ? (i < 0 ? i + n : i) : n - 1;
        if (at < 0 || at >= n) return 2;
        // The Python object is made before the item is erased, so a failed conversion loses
        // nothing.
        PyObj item = build_py_value(c->items()[static_cast<std::size_t>(at)]);
        if (!item) return -1;
        c->items().erase(c->items().begin() + at);
        ++c->version;
        *out = item;
        return 0;
    }

    static void Clear(void* h) noexcept {
        if (enter(*Kind, "Clear", h).raised) return;
        auto c = target(h);
        if (!c || !growable(*c)) return;
        c->items().clear();
        ++c->version;
    }

    // Appends a whole managed collection; declines (0) anything else.
    static std::int32_t SqInplaceConcat(void* h, const KindRecord* source) noexcept {
        Call call = enter(*Kind, "SqInplaceConcat", h, Opaque{source});
        if (call.raised) return 0;
        if (call.has_result) return static_cast<std::int32_t>(call.result);
        auto c = target(h);
        if (!c || !growable(*c)) return 0;
        auto from = source ? items_of(object_of(source->value)) : nullptr;
        if (!from) return 0;
        // A vector must not insert a range of its own elements, since growing may move them away
        // under the iterators; the copy makes a collection appended to itself work.
        Items copy = from->items();  // x += x doubles x
        c->items().insert(c->items().end(), copy.begin(), copy.end());
        ++c->version;
        return 1;
    }

    // A count of zero or less empties the collection, as list *= 0 does.
    static void SqInplaceRepeat(void* h, std::int32_t count) noexcept {
        if (enter(*Kind, "SqInplaceRepeat", h, count).raised) return;
        auto c = target(h);
        if (!c || !growable(*c)) return;
        // Taken before the clear, which empties the source. [a, b] with count 3 is rebuilt as [a,
        // b, a, b, a, b].
        Items once = c->items();
        c->items().clear();
        for (std::int32_t k = 0; k < count; ++k) c->items().insert(c->items().end(), once.begin(), once.end());
        ++c->version;
    }

    // A contiguous run arrives as (lowest position, count, -1); any other
    // slice as (highest position, count, negative step), highest first.
    static void MpRemoveItems(void* h, std::int32_t start, std::int32_t count, std::int32_t step) noexcept {
        if (enter(*Kind, "MpRemoveItems", h, start, count, step).raised) return;
        auto c = target(h);
        if (!c || !growable(*c) || count <= 0) return;
        std::int64_t n = size_of(*c);
        if (step == -1) {
            // The sum is widened so that it cannot wrap. Start 2 and count 3 need at least five
            // items and remove positions 2, 3 and 4.
            if (start < 0 || static_cast<std::int64_t>(start) + count > n) return out_of_range();
            c->items().erase(c->items().begin() + start, c->items().begin() + start + count);
            ++c->version;
            return;
        }
        // Erasing shifts every later item down by one, so positions named lowest first would point
        // at the wrong items after the first removal.
        if (step >= 0) {
            raise_managed("System.ArgumentException", "positions must be named highest first");
            return;
        }
        // With both ends in range, everything between is too, so a refused call has removed
        // nothing. Start 6, count 3 and step -2 give a lowest position of 2, and 6, 4 and 2 are
        // erased.
        std::int64_t lowest = start + static_cast<std::int64_t>(count - 1) * step;
        if (start >= n || lowest < 0) return out_of_range();
        for (std::int32_t k = 0; k < count; ++k) c->items().erase(c->items().begin() + (start + k * step));
        ++c->version;
    }

    static void EnsureCapacity(void* h, std::int32_t count) noexcept {
        if (enter(*Kind, "EnsureCapacity", h, count).raised) return;
        auto c = target(h);
        if (!c || !growable(*c)) return;
        if (count < 0) {
            raise_managed("System.ArgumentOutOfRangeException", "Non-negative number required.");
            return;
        }
        // The count is room on top of what is held: four items and a count of 10 reserve 14. The
        // items do not change, so the version stays.
        c->items().reserve(c->items().size() + static_cast<std::size_t>(count));
    }

    // ---- factories -----------------------------------------------------------------

    static void* create(PyObj object, std::int32_t kind, const char* type_name) {
        // Kind 2 is a Python list and 3 another sequence, as the callers pass them; it picks the
        // method name for enter and tells the reader below how to treat the object.
        const char* method = kind == 2 ? "CreateInstanceFromPyList" : "CreateInstanceFromPySequence";
        if (enter(*Kind, method, Obj{object}).raised) return nullptr;
        // Must come before find_type, whose result is dereferenced without a test.
        define_array_like_types();
        KindRecord record{kind, object};
        auto sequence = std::make_shared<Sequence>(*find_type(type_name));
        // On failure the half-filled sequence goes with its last reference, and no handle has been
        // made for it.
        if (!items_from_python(&record, &sequence->items())) return nullptr;
        return new_handle(sequence);
    }
};

} // namespace tovrin_standin::interop
