"""The stand-in's managed side of a module's generic instantiations: the
arrays over the object model's items, the enumerables and enumerators, the
string enumerables' casts, the list classes (standin_lists) and what the test
collections need to know of the module's types."""

from __future__ import annotations

from . import generic_elements as elements
from .generics import ARRAY_DELEGATES, SEQUENCE_TYPES, has_python_type, managed_type
from .model import Module
from .standin_common import CLASS_CASTS, RECORD_CASTS, cast_rows, sid
from . import kinds
from .generic_callbacks import reader_slot
from .standin_elements import element_forms, element_name, reader_forms
from .standin_lists import sequence

# What the members of every instantiation share: equality of elements, the
# array behind a handle, the bounds of list.index, the enumerator and the
# items of any enumerable.
_SHARED = """// ---- generic instantiations ---------------------------------------------------

namespace {

// Elements compare as managed Object.Equals does: null equals null only.
bool generic_equal(const Value& a, const Value& b) {
    const ObjectRef* x = std::get_if<ObjectRef>(&a);
    const ObjectRef* y = std::get_if<ObjectRef>(&b);
    if (x || y) {
        if (!x || !y) return false;
        if (!*x || !*y) return !*x && !*y;
        return (*x)->equals(**y);
    }
    return a == b;
}

// The length of the array behind a handle, or item `index` of it, read
// without taking a reference to the array: 0 done, 2 a position outside the
// array, -1 with a managed exception when the handle names no live array
// (what array_at raises).
std::int32_t array_read(ItemRead read) {
    if (read == ItemRead::done) return 0;
    if (read == ItemRead::out_of_range) return 2;
    if (read == ItemRead::not_live) raise_null_reference();
    else raise_managed("System.InvalidCastException", "The object is not an array.");
    return -1;
}
std::int32_t count_at(void* handle, std::size_t* count) { return array_read(read_item_count(handle, count)); }
std::int32_t item_at(void* handle, std::int64_t index, Value* item) {
    return array_read(read_item(handle, index, item));
}
// The read of a caller that checked the position itself: one outside the
// array is the managed array's IndexOutOfRangeException.
bool unchecked_item_at(void* handle, std::int64_t index, Value* item) {
    std::int32_t status = item_at(handle, index, item);
    if (status == 2) raise_managed("System.IndexOutOfRangeException", "Index was outside the bounds of the array.");
    return status == 0;
}

std::shared_ptr<ArrayObject> array_at(void* handle) {
    bool is_live = false;
    auto array = items_object_of(handle, &is_live);
    if (!is_live) raise_null_reference();
    else if (!array) raise_managed("System.InvalidCastException", "The object is not an array.");
    return array;
}

// Python's bounds of list.index: negative bounds count from the end.
std::size_t index_bound(std::int32_t given, std::int32_t value, std::size_t size, std::size_t absent) {
    if (!given) return absent;
    std::int64_t bound = value < 0 ? static_cast<std::int64_t>(value) + static_cast<std::int64_t>(size) : value;
    if (bound < 0) return 0;
    return std::min(static_cast<std::size_t>(bound), size);
}

// An enumerator over a managed array; it notices nothing of later changes,
// as arrays keep their length.
class GenericEnumerator : public Object {
public:
    GenericEnumerator(const RuntimeType& type, std::shared_ptr<ArrayObject> source)
        : Object(type), source(std::move(source)), version(this->source->version) {}
    std::shared_ptr<ArrayObject> source;
    std::uint64_t version;
    std::size_t index = 0;
};

// The items of any enumerable: a collection's own, none for an object of a
// class that holds no items.
std::shared_ptr<ArrayObject> items_of(void* handle) {
    ObjectRef object = live(handle);
    if (!object) return nullptr;
    if (auto items = std::dynamic_pointer_cast<ArrayObject>(object)) return items;
    return std::make_shared<ArrayObject>(object->type(), std::vector<Value>{});
}

}  // namespace
"""

# The enumerable and enumerator of one element over the stand-in's arrays.
_ENUMERATION = """constexpr const char* kEnumerable_%(eid)s = "%(enumerable)s";
constexpr const char* kEnumerator_%(eid)s = "%(enumerator)s";
const RuntimeType& enumerator_%(eid)s() {
    static const RuntimeType& type = [] () -> const RuntimeType& {
        TypeInfo info;
        info.full_name = "System.SZGenericArrayEnumerator`1[%(full)s]";
        info.interfaces = {"System.Collections.IEnumerator", "System.IDisposable"};
        return define_type(info);
    }();
    return type;
}
using EnumeratorCasts_%(eid)s = CastMembers<&enumerator_%(eid)s, &kEnumerator_%(eid)s>;

std::int32_t enumerable_%(eid)s_GetEnumerator(void* handle, PyObjectOutArg* out) noexcept {
    Call call = enter(kEnumerable_%(eid)s, "GetEnumerator", handle, Opaque{out});
    if (call.raised) return -1;
    if (call.has_result && call.result != 0) return static_cast<std::int32_t>(call.result);
    auto array = items_of(handle);
    if (!array) return -1;
    ObjectRef enumerator = std::make_shared<GenericEnumerator>(enumerator_%(eid)s(), array);
    out->handle = new_handle(enumerator);
    out->type_key = enumerator->type().key();
    return 0;
}

// 0 with the element, 1 at the end, 2 on failure (reported).
std::int32_t enumerator_%(eid)s_MoveNext(void* handle, %(otype)s* out) noexcept {
    Call call = enter(kEnumerator_%(eid)s, "MoveNext", handle, Opaque{out});
    if (call.raised) return 2;
    if (call.has_result) return static_cast<std::int32_t>(call.result);
    ObjectRef object = live(handle);
    auto* enumerator = dynamic_cast<GenericEnumerator*>(object.get());
    if (!enumerator) return 2;
    if (enumerator->source->version != enumerator->version) {
        raise_managed("System.InvalidOperationException",
                      "Collection was modified; enumeration operation may not execute.");
        return 2;
    }
    auto& items = enumerator->source->items();
    if (enumerator->index >= items.size()) return 1;
    if (!hand_out_%(eid)s(items[enumerator->index], out)) return 2;
    ++enumerator->index;
    return 0;
}"""


# The members of an array with a Python type; `sort` orders its items.
_ARRAY_MEMBERS = """
namespace {

std::optional<Value> element_value_%(eid)s%(value)s

// 0 with the element in *out (null for a null element), false with a managed
// exception or the Python error of building it.
bool hand_out_%(eid)s(const Value& item, %(otype)s* out) {
    %(out)s
    return true;
}

}  // namespace

std::int32_t array_%(eid)s_SqLength(void* handle) noexcept {
    if (enter(%(host)s, "SqLength", handle).raised) return -1;
    std::size_t count = 0;
    return count_at(handle, &count) == 0 ? static_cast<std::int32_t>(count) : -1;
}
std::int32_t array_%(eid)s_SqGetItem(void* handle, std::int32_t index, %(otype)s* out) noexcept {
    if (enter(%(host)s, "SqGetItem", handle, index, Opaque{out}).raised) return -1;
    Value item;
    std::int32_t status = item_at(handle, index, &item);
    if (status != 0) return status;
    return hand_out_%(eid)s(item, out) ? 0 : -1;
}
%(nocheck)s
std::int32_t array_%(eid)s_SqSetItem(void* handle, std::int32_t index, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqSetItem", handle, index, %(elog)s).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    auto& items = array->items();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return 2;
    items[static_cast<std::size_t>(index)] = *value;
    return 0;
}
void array_%(eid)s_SqSetItemNoChek(void* handle, std::int32_t index, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqSetItemNoChek", handle, index, %(elog)s).raised) return;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (array && value) array->items().at(static_cast<std::size_t>(index)) = *value;
}
std::int32_t array_%(eid)s_MpSetItems(void* handle, const VariantArg* source, std::int32_t start,
                                      std::int32_t count, std::int32_t step) noexcept {
    if (enter(%(host)s, "MpSetItems", handle, Opaque{source}, start, count, step).raised) return -1;
    auto array = array_at(handle);
    if (!array) return -1;
    // Only another array of the same elements is copied here; anything else
    // the native side assigns item by item.
    auto from = source->kind == 0 && source->value ?
        std::dynamic_pointer_cast<ArrayObject>(object_of(source->value)) : nullptr;
    if (!from || &from->type() != &array->type() || from->items().size() != static_cast<std::size_t>(count)) {
        return 0;
    }
    std::vector<Value> copied = from->items();
    for (std::int32_t k = 0; k < count; ++k) {
        array->items().at(static_cast<std::size_t>(start + k * step)) = copied[static_cast<std::size_t>(k)];
    }
    return 1;
}
void array_%(eid)s_Reverse(void* handle) noexcept {
    if (enter(%(host)s, "Reverse", handle).raised) return;
    if (auto array = array_at(handle)) std::reverse(array->items().begin(), array->items().end());
}
void array_%(eid)s_Sort(void* handle, std::int32_t reverse) noexcept {
    if (enter(%(host)s, "Sort", handle, reverse).raised) return;
    auto array = array_at(handle);
    if (!array) return;
    auto& items = array->items();
%(sort)s
    if (reverse) std::reverse(items.begin(), items.end());
}
std::int32_t array_%(eid)s_IndexBy(void* handle, std::int32_t start_given, std::int32_t start,
                                   std::int32_t stop_given, std::int32_t stop, %(ep)s element) noexcept {
    if (enter(%(host)s, "IndexBy", handle, start_given, start, stop_given, stop, %(elog)s).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    auto& items = array->items();
    std::size_t last = index_bound(stop_given, stop, items.size(), items.size());
    for (std::size_t i = index_bound(start_given, start, items.size(), 0); i < last; ++i) {
        if (generic_equal(items[i], *value)) return static_cast<std::int32_t>(i);
    }
    return -1;
}
std::int32_t array_%(eid)s_CountOf(void* handle, %(ep)s element) noexcept {
    if (enter(%(host)s, "CountOf", handle, %(elog)s).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    std::int32_t n = 0;
    for (const Value& item : array->items()) n += generic_equal(item, *value) ? 1 : 0;
    return n;
}
std::int32_t array_%(eid)s_SqContains(void* handle, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqContains", handle, %(elog)s).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    for (const Value& item : array->items()) {
        if (generic_equal(item, *value)) return 1;
    }
    return 0;
}

"""

# Reading an element without the bounds check: returned, or filled into a
# record the caller gives.
_NOCHECK_RETURNED = """%(otype)s array_%(eid)s_SqGetItemNoCheck(void* handle, std::int32_t index) noexcept {
    if (enter(%(host)s, "SqGetItemNoCheck", handle, index).raised) return {};
    Value item;
    if (!unchecked_item_at(handle, index, &item)) return {};
    %(otype)s out{};
    hand_out_%(eid)s(item, &out);
    return out;
}"""
_NOCHECK_FILLED = """void array_%(eid)s_SqGetItemNoCheck(void* handle, std::int32_t index, %(otype)s* out) noexcept {
    if (enter(%(host)s, "SqGetItemNoCheck", handle, index, Opaque{out}).raised) return;
    Value item;
    if (unchecked_item_at(handle, index, &item)) hand_out_%(eid)s(item, out);
}"""


# Sorting elements that have an order (`%s`: whether `a` comes before `b`).
_ORDERED_SORT = """    std::stable_sort(items.begin(), items.end(), [&](const Value& a, const Value& b) {
        // Null sorts first, as the managed comparer has it.
        if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) {
            return std::holds_alternative<std::monostate>(a) && !std::holds_alternative<std::monostate>(b);
        }
        %s
    });"""

_UNORDERED_SORT = """    // Class elements (type objects among them) have no order: the managed
    // sort fails as soon as it has two elements to compare.
    if (items.size() > 1) {
        raise_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
        return;
    }"""


def instantiations(module: Module) -> tuple:
    """(text, member lines) of the array, enumerable, enumerator and sequence
    members of every instantiation, over the stand-in's managed arrays."""
    iterables = any(g.has("iterable") for g in module.generic_elements())
    text = [] if not iterables else [_SHARED]
    members = []
    for element, eid in module.arrays:
        _array(module, element, eid, text, members)
    for g in module.generic_elements():
        if g.has("iterable") and not g.has("array"):
            _enumeration(module, g, text, members)
        if g.has("string_iterable"):
            _string_enumerable(module, g, text, members)
        for piece, _, _, hosts in SEQUENCE_TYPES:
            if g.has(piece) and hosts:
                sequence(module, g, hosts, text, members)
    readers = array_readers(module)
    if readers:
        text.append(readers)
    if text:
        text.append(sequence_maker(module))
    return "\n".join(text), members


def readable_elements(module: Module) -> dict:
    """{element: element identifier} of the array arguments the stand-in reads
    through the item readers, as the managed side reads a Python list or
    sequence passed for an array."""
    return {element: kinds.element_id(module, element) for element, kind in module.item_readers
            if reader_forms(module, element, kind) is not None}


def array_readers(module: Module) -> str:
    """`read_array_arg_<id>`: an array argument as a value of the object
    model: a null array, the managed array named by a handle, or a new array
    of the items of a Python list or sequence."""
    heads, bodies = [], []
    for element, kind in module.item_readers:
        forms = reader_forms(module, element, kind)
        if forms is None:
            continue
        record, take = forms
        eid = kinds.element_id(module, element)
        heads.append("bool read_array_arg_%s(const VariantArg* arg, Value* out);" % eid)
        bodies.append("""bool take_item_%(eid)s(%(record)s const& record, Value* out) {
    %(take)s
}

// False with the reader's Python error pending or a managed exception raised.
bool read_array_arg_%(eid)s(const VariantArg* arg, Value* out) {
    if (arg == nullptr || (arg->kind == 0 && arg->value == nullptr)) {
        *out = Value{ObjectRef{}};
        return true;
    }
    if (arg->kind == 0) {
        ObjectRef array = live(arg->value);
        if (!array) return false;
        *out = Value{array};
        return true;
    }
    std::vector<Value> items;
    if (!read_python_items<%(record)s>(arg, %(ls)d, %(ss)d, &take_item_%(eid)s, &items)) return false;
    *out = Value{ObjectRef{std::make_shared<ArrayObject>(array_type_of("%(full)s"), std::move(items))}};
    return true;
}""" % dict(eid=eid, record=record, take=take, ls=reader_slot(module, element, "list"),
            ss=reader_slot(module, element, "seq"), full=element_name(module, element)))
    if not heads:
        return ""
    return ("// ---- array arguments read item by item ------------------------------------------\n\n"
            + "\n".join(heads) + "\n\n" + "\n\n".join(bodies) + "\n")


def _array(module: Module, element: str, eid: str, text: list, members: list) -> None:
    """The array of one element: its type and casts, and for an array with a
    Python type its members, enumerable and enumerator."""
    host = "kArray_%s" % eid
    full = element_name(module, element)
    text.append('constexpr const char* %s = "%s";' % (host, managed_type(eid)))
    text.append('const RuntimeType& array_%s() { return array_type_of("%s"); }' % (eid, full))
    text.append("using ArrayCasts_%s = CastMembers<&array_%s, &%s>;" % (eid, eid, host))
    if not has_python_type(module, element):
        members += cast_rows(host, "ArrayCasts_%s" % eid, ("btp_IsAssignable",), records=False)
        return
    e = element_forms(module, element)
    ep = e["param"]
    el = elements.element(module, element)
    values = dict(eid=eid, host=host, otype=e["otype"])
    nocheck = (_NOCHECK_FILLED if el is not None and el.nocheck_out else _NOCHECK_RETURNED) % values
    text.append((_ARRAY_MEMBERS + _ENUMERATION) % dict(nocheck=nocheck,
        eid=eid, host=host, value=e["value"], out=e["out"], ep=ep, otype=e["otype"],
        sort=(_ORDERED_SORT % e["less"]) if e["less"] else _UNORDERED_SORT,
        elog="element" if ep in ("std::int32_t", "float") else "Opaque{element}",
        full=full, enumerable=managed_type(eid, "Enumerable"), enumerator=managed_type(eid, "Enumerator")))
    for name, _, _ in ARRAY_DELEGATES:
        if not name.startswith("btp_"):
            members.append('    {%s, "%s", fn(&array_%s_%s)},' % (host, name, eid, name))
    members += cast_rows(host, "ArrayCasts_%s" % eid, CLASS_CASTS, records=False)
    members += _enumeration_rows(eid)


def _enumeration_rows(eid: str) -> list:
    """The member lines of an element's enumerable and enumerator."""
    return (['    {kEnumerable_%s, "GetEnumerator", fn(&enumerable_%s_GetEnumerator)},' % (eid, eid),
             '    {kEnumerator_%s, "MoveNext", fn(&enumerator_%s_MoveNext)},' % (eid, eid)]
            + cast_rows("kEnumerator_%s" % eid, "EnumeratorCasts_%s" % eid, RECORD_CASTS, records=True))


def _enumeration(module: Module, g, text: list, members: list) -> None:
    """An enumerable without an array: its enumerators run over a managed
    array handed in for it (collections of the object model come later)."""
    eid = g.eid
    e = element_forms(module, g.element)
    text.append(("""
namespace {

bool hand_out_%(eid)s(const Value& item, %(otype)s* out) {
    %(out)s
    return true;
}

}  // namespace

""" + _ENUMERATION) % dict(eid=eid, out=e["out"], otype=e["otype"],
                                    full=element_name(module, g.element),
                                    enumerable=managed_type(eid, "Enumerable"),
                                    enumerator=managed_type(eid, "Enumerator")))
    members += _enumeration_rows(eid)


def _string_enumerable(module: Module, g, text: list, members: list) -> None:
    """The casts of a string enumerable, whose enumerable host answers them."""
    members += cast_rows("kEnumerable_%s" % g.eid, "EnumerableCasts_%s" % g.eid, RECORD_CASTS, records=True)
    text.append('const RuntimeType& enumerable_%s() { return define_type({"System.Collections.Generic.'
                'IEnumerable`1[%s]", 0, "", {}, false}); }\nusing EnumerableCasts_%s = '
                'CastMembers<&enumerable_%s, &kEnumerable_%s>;'
                % (g.eid, element_name(module, g.element), g.eid, g.eid, g.eid))


def sequence_maker(module: Module) -> str:
    """What the test collections of the stand-in need to know of this
    module's types: each type by its managed name (so that its hierarchy is
    the model's), a class implementing each interface, the enumerations
    (elements 0, 1, ...) and managed streams (new memory streams)."""
    types = "\n".join('        {"%s", &type_%s},' % (t.managed_name, sid(module, t)) for t in module.types)
    implementers = []
    for t in module.types:
        if t.kind != "interface":
            continue
        impl = next((c for c in module.types if c.kind in ("class", "abstract") and
                     any(module.find(i, c.submodule) is t for i in c.interfaces if not i.startswith("_"))), None)
        if impl is not None:
            implementers.append('        {"%s", &type_%s},' % (t.managed_name, sid(module, impl)))
    enums = "\n".join('        "%s.%s",' % (e.namespace, e.name) for e in module.enums)
    streams = any(g.element == "stream" for g in module.generic_elements())
    records = _record_elements(module)
    stream_code = """    if (element == "System.IO.Stream" || element == "System.IO.MemoryStream") {
        std::uint8_t byte = static_cast<std::uint8_t>(index);
        *out = Value{tovrin_standin::interop::make_memory_stream(&byte, 1, {})};
        return true;
    }
""" if streams else ""
    return """
// ---- test collections of this module's types -------------------------------------

namespace {

using TypeFn = const RuntimeType& (*)();

const std::unordered_map<std::string, TypeFn>& sequence_types() {
    static const std::unordered_map<std::string, TypeFn> table{
%(types)s
    };
    return table;
}

const RuntimeType* sequence_type_named(const std::string& full_name) {
    auto it = sequence_types().find(full_name);
    return it == sequence_types().end() ? nullptr : &it->second();
}

bool sequence_element(const std::string& element, std::size_t index, Value* out) {
    static const std::unordered_map<std::string, TypeFn> implementers{
%(implementers)s
    };
    static const std::unordered_set<std::string> enumerations{
%(enums)s
    };
    if (enumerations.count(element)) {
        *out = Value{static_cast<std::int64_t>(index)};
        return true;
    }
    auto it = implementers.find(element);
    if (it != implementers.end()) {
        *out = Value{make_object(it->second())};
        return true;
    }
%(streams)s%(records)s    return false;
}

const SequenceMaker sequence_maker{&sequence_type_named, &sequence_element};
const bool sequence_maker_registered = (register_sequence_maker(&sequence_maker), true);

}  // namespace
""" % dict(types=types, implementers="\n".join(implementers), enums=enums, streams=stream_code, records=records)


# Element `i` of a test collection of records: distinct values per position
# (the type `i` is given in, and the record's fields).
_RECORD_FILLS = {
    "Color": ("unsigned char", "unsigned char v[8] = {255, i, 2, 3, 0, 0, 0, 0};"),
    "Point": ("std::int32_t", "std::int32_t v[2] = {i, i + 1};"),
    "Size": ("std::int32_t", "std::int32_t v[2] = {i, i + 1};"),
    "Rectangle": ("std::int32_t", "std::int32_t v[4] = {i, i + 1, i + 2, i + 3};"),
    "PointF": ("std::int32_t", "double v[2] = {i + 0.5, i + 1.5};"),
    "SizeF": ("std::int32_t", "double v[2] = {i + 0.5, i + 1.5};"),
    "RectangleF": ("std::int32_t", "double v[4] = {i + 0.5, i + 1.5, i + 2.5, i + 3.5};"),
    "UUID": ("unsigned char", "unsigned char v[16] = {i, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};"),
    "bytes": ("unsigned char",
              "unsigned char v[3] = {i, static_cast<unsigned char>(i + 1), static_cast<unsigned char>(i + 2)};"),
}


def _record_elements(module: Module) -> str:
    """Test collections of the elements the stand-in keeps as record bytes."""
    out = []
    for g in module.generic_elements():
        el = elements.element(module, g.element)
        if not g.has("array") or el is None or el.kind not in (elements.VALUE, elements.GUID, elements.BYTES):
            continue
        index_type, fill = _RECORD_FILLS[g.element]
        out.append("""    if (element == "%s") {
        const auto i = static_cast<%s>(index);
        %s
        *out = Value{record_text(v, sizeof v)};
        return true;
    }
""" % (element_name(module, g.element), index_type, fill))
    return "".join(out)
