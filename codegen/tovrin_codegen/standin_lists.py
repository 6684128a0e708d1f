"""The stand-in's generic list, collection and read-only list classes: the
members over the object model's items, once per module, and the classes of
each element that has a list or a read-only list."""

from __future__ import annotations

from .generics import managed_type
from .model import Module
from .standin_common import RECORD_CASTS, cast_rows
from .standin_elements import element_forms, element_name

# The members of the generic list, collection and read-only list classes of
# the stand-in, once per module: every element kind reaches them through its
# element reader and its hand-out.
_SEQUENCE_MEMBERS = """
namespace {

void index_out_of_range() {
    raise_managed("System.ArgumentOutOfRangeException",
                  "Index was out of range. Must be non-negative and less than the size of the collection.");
}

bool position_in(std::int64_t index, const std::vector<Value>& items) {
    return index >= 0 && static_cast<std::uint64_t>(index) < items.size();
}

// The members over the object model's items. `Host` is the managed class a
// call is logged under; `ValueOf` reads an element argument (nullopt with a
// managed exception), `HandOut` hands an element out. Every change of
// length or order moves the version on, so that enumerators notice it.
template <class P, class O, std::optional<Value> (*ValueOf)(P), bool (*HandOut)(const Value&, O*)>
struct SeqMembers {
    template <const char* const* Host>
    static std::int32_t SqLength(void* handle) noexcept {
        if (enter(*Host, "SqLength", handle).raised) return -1;
        std::size_t count = 0;
        return count_at(handle, &count) == 0 ? static_cast<std::int32_t>(count) : -1;
    }
    template <const char* const* Host>
    static std::int32_t SqGetItem(void* handle, std::int32_t index, O* out) noexcept {
        if (enter(*Host, "SqGetItem", handle, index, Opaque{out}).raised) return -1;
        Value item;
        std::int32_t status = item_at(handle, index, &item);
        if (status != 0) return status;
        return HandOut(item, out) ? 0 : -1;
    }
    static void read_unchecked(void* handle, std::int32_t index, O* out) {
        Value item;
        std::int32_t status = item_at(handle, index, &item);
        if (status == 2) return index_out_of_range();
        if (status == 0) HandOut(item, out);
    }
    template <const char* const* Host>
    static O SqGetItemNoCheck(void* handle, std::int32_t index) noexcept {
        O out{};
        if (enter(*Host, "SqGetItemNoCheck", handle, index).raised) return out;
        read_unchecked(handle, index, &out);
        return out;
    }
    template <const char* const* Host>
    static void SqGetItemNoCheckInto(void* handle, std::int32_t index, O* out) noexcept {
        if (enter(*Host, "SqGetItemNoCheck", handle, index, Opaque{out}).raised) return;
        read_unchecked(handle, index, out);
    }
    template <const char* const* Host>
    static std::int32_t SqSetItem(void* handle, std::int32_t index, P element) noexcept {
        if (enter(*Host, "SqSetItem", handle, index, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        if (!position_in(index, list->items())) return 2;
        list->items()[static_cast<std::size_t>(index)] = std::move(*value);
        ++list->version;
        return 0;
    }
    template <const char* const* Host>
    static void SqSetItemNoChek(void* handle, std::int32_t index, P element) noexcept {
        if (enter(*Host, "SqSetItemNoChek", handle, index, Opaque{element}).raised) return;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return;
        if (!position_in(index, list->items())) return index_out_of_range();
        list->items()[static_cast<std::size_t>(index)] = std::move(*value);
        ++list->version;
    }
    // Python's insertion: a negative index counts from the end, and an index
    // beyond either end inserts at that end.
    template <const char* const* Host>
    static void Insert(void* handle, std::int32_t index, P element) noexcept {
        if (enter(*Host, "Insert", handle, index, Opaque{element}).raised) return;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return;
        auto& items = list->items();
        auto n = static_cast<std::int64_t>(items.size());
        std::int64_t at = index < 0 ? std::max<std::int64_t>(index + n, 0) : std::min<std::int64_t>(index, n);
        items.insert(items.begin() + at, std::move(*value));
        ++list->version;
    }
    template <const char* const* Host>
    static std::int32_t RemoveAt(void* handle, std::int32_t index) noexcept {
        if (enter(*Host, "RemoveAt", handle, index).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        if (!position_in(index, list->items())) return 2;
        list->items().erase(list->items().begin() + index);
        ++list->version;
        return 0;
    }
    // 0 with the removed element, 1 for an empty list, 2 for a position
    // outside it (a negative index counts from the end).
    template <const char* const* Host>
    static std::int32_t Pop(void* handle, std::int32_t given, std::int32_t index, O* out) noexcept {
        if (enter(*Host, "Pop", handle, given, index, Opaque{out}).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        auto& items = list->items();
        if (items.empty()) return 1;
        auto n = static_cast<std::int64_t>(items.size());
        std::int64_t at = !given ? n - 1 : index < 0 ? index + n : index;
        if (!position_in(at, items)) return 2;
        if (!HandOut(items[static_cast<std::size_t>(at)], out)) return -1;
        items.erase(items.begin() + at);
        ++list->version;
        return 0;
    }
    // The items of a source of the same managed type, copied first (the
    // source may be the list itself); null for any other source, which the
    // native side then handles item by item.
    static std::optional<std::vector<Value>> same_kind_items(const ArrayObject& list, const VariantArg* source) {
        if (source->kind != 0 || !source->value) return std::nullopt;
        auto from = std::dynamic_pointer_cast<ArrayObject>(object_of(source->value));
        if (!from || &from->type() != &list.type()) return std::nullopt;
        return from->items();
    }
    template <const char* const* Host>
    static std::int32_t SqInplaceConcat(void* handle, const VariantArg* source) noexcept {
        if (enter(*Host, "SqInplaceConcat", handle, Opaque{source}).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        auto copied = same_kind_items(*list, source);
        if (!copied) return 0;
        list->items().insert(list->items().end(), copied->begin(), copied->end());
        ++list->version;
        return 1;
    }
    template <const char* const* Host>
    static void SqInplaceRepeat(void* handle, std::int32_t count) noexcept {
        if (enter(*Host, "SqInplaceRepeat", handle, count).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        std::vector<Value> once = list->items();
        std::vector<Value> repeated;
        if (count > 0) {
            repeated.reserve(once.size() * static_cast<std::size_t>(count));
            for (std::int32_t k = 0; k < count; ++k) repeated.insert(repeated.end(), once.begin(), once.end());
        }
        list->items() = std::move(repeated);
        ++list->version;
    }
    template <const char* const* Host>
    static std::int32_t MpSetItems(void* handle, const VariantArg* source, std::int32_t start, std::int32_t count,
                                   std::int32_t step) noexcept {
        if (enter(*Host, "MpSetItems", handle, Opaque{source}, start, count, step).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        auto copied = same_kind_items(*list, source);
        if (!copied || copied->size() != static_cast<std::size_t>(count)) return 0;
        for (std::int32_t k = 0; k < count; ++k) {
            if (!position_in(start + static_cast<std::int64_t>(k) * step, list->items())) {
                index_out_of_range();
                return -1;
            }
        }
        for (std::int32_t k = 0; k < count; ++k) {
            list->items()[static_cast<std::size_t>(start + static_cast<std::int64_t>(k) * step)] =
                (*copied)[static_cast<std::size_t>(k)];
        }
        ++list->version;
        return 1;
    }
    // Positions arrive highest first, so each removal leaves the ones still
    // to go where they were.
    template <const char* const* Host>
    static void MpRemoveItems(void* handle, std::int32_t start, std::int32_t count, std::int32_t step) noexcept {
        if (enter(*Host, "MpRemoveItems", handle, start, count, step).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        auto& items = list->items();
        for (std::int32_t k = 0; k < count; ++k) {
            if (!position_in(start + static_cast<std::int64_t>(k) * step, items)) return index_out_of_range();
        }
        for (std::int32_t k = 0; k < count; ++k) items.erase(items.begin() + (start + static_cast<std::int64_t>(k) * step));
        ++list->version;
    }
    template <const char* const* Host>
    static void Reverse(void* handle) noexcept {
        if (enter(*Host, "Reverse", handle).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        std::reverse(list->items().begin(), list->items().end());
        ++list->version;
    }
    // Elements without an order: the managed comparer fails as soon as it
    // has two elements to compare.
    template <const char* const* Host>
    static void Sort(void* handle, std::int32_t reverse) noexcept {
        if (enter(*Host, "Sort", handle, reverse).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        if (list->items().size() > 1) {
            raise_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
        }
    }
    template <const char* const* Host>
    static std::int32_t IndexBy(void* handle, std::int32_t start_given, std::int32_t start, std::int32_t stop_given,
                                std::int32_t stop, P element) noexcept {
        if (enter(*Host, "IndexBy", handle, start_given, start, stop_given, stop, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        auto& items = list->items();
        std::size_t last = index_bound(stop_given, stop, items.size(), items.size());
        for (std::size_t i = index_bound(start_given, start, items.size(), 0); i < last; ++i) {
            if (generic_equal(items[i], *value)) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
    template <const char* const* Host>
    static std::int32_t CountOf(void* handle, P element) noexcept {
        if (enter(*Host, "CountOf", handle, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        std::int32_t n = 0;
        for (const Value& item : list->items()) n += generic_equal(item, *value) ? 1 : 0;
        return n;
    }
    template <const char* const* Host>
    static std::int32_t SqContains(void* handle, P element) noexcept {
        if (enter(*Host, "SqContains", handle, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        for (const Value& item : list->items()) {
            if (generic_equal(item, *value)) return 1;
        }
        return 0;
    }
    template <const char* const* Host>
    static void Add(void* handle, P element) noexcept {
        if (enter(*Host, "Add", handle, Opaque{element}).raised) return;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return;
        list->items().push_back(std::move(*value));
        ++list->version;
    }
    template <const char* const* Host>
    static std::int32_t Remove(void* handle, P element) noexcept {
        if (enter(*Host, "Remove", handle, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        auto& items = list->items();
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (generic_equal(*it, *value)) {
                items.erase(it);
                ++list->version;
                return 1;
            }
        }
        return 0;
    }
    template <const char* const* Host>
    static void Clear(void* handle) noexcept {
        if (enter(*Host, "Clear", handle).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        list->items().clear();
        ++list->version;
    }
};

}  // namespace
"""


def sequence(module: Module, g, hosts, text: list, members: list) -> None:
    """The list and collection classes (or the read-only ones) of one
    element over the stand-in's items."""
    eid = g.eid
    first = hosts[0][1]
    read_only = first == "CntReadOnlyList"
    if not any("struct SeqMembers" in t for t in text):
        text.append(_SEQUENCE_MEMBERS)
    e = element_forms(module, g.element)
    generic = ("System.Collections.ObjectModel.ReadOnlyCollection`1[%s]" if read_only
               else "System.Collections.Generic.List`1[%s]") % element_name(module, g.element)
    text.append('const RuntimeType& seq_%s_%s() { return define_type({"%s", 0, "", {}, false}); }'
                % (first, eid, generic))
    if read_only:
        value = """(const VariantArg* e) {
    // A Python object searched for is equal to no managed element.
    if (!e || !e->value) return Value{ObjectRef{}};
    if (e->kind == 2) return Value{};
    ObjectRef object = live(e->value);
    if (!object) return std::nullopt;
    return Value{object};
}"""
        param = "const VariantArg*"
    else:
        value, param = e["value"], e["param"]
    text.append("""namespace {

std::optional<Value> seq_value_%(eid)s%(value)s

}  // namespace

using Seq_%(eid)s = SeqMembers<%(param)s, %(otype)s, &seq_value_%(eid)s, &hand_out_%(eid)s>;""" % dict(
        eid=eid, value=value, param=param, otype=e["otype"]))
    for _, family, dels in hosts:
        host = "k%s_%s" % (family, eid)
        text.append('constexpr const char* %s = "%s";' % (host, managed_type(eid, family)))
        if family == first:
            text.append("using SeqCasts_%s = CastMembers<&seq_%s_%s, &%s>;" % (eid, first, eid, host))
        for name, _, params in dels:
            if name.startswith("btp_"):
                continue
            member = name
            if name == "SqGetItemNoCheck" and len(params) == 3:
                member = "SqGetItemNoCheckInto"
            members.append('    {%s, "%s", fn(&Seq_%s::%s<&%s>)},' % (host, name, eid, member, host))
    members += cast_rows("k%s_%s" % (first, eid), "SeqCasts_%s" % eid, RECORD_CASTS, records=True)
