// The array-like collections of the stand-in and "Tovrin.WrpGen.Interop.SiApiArray":
// a fixed-size managed array ("System.Object[]").

#include "si_array.h"
#include "si_seq_members.h"

#include <string>

namespace tovrin_standin::interop {

// Defines the managed type hierarchy of the array-like collections, turns Python items into
// managed values and lists the members of the fixed-size array kind. Items flow from
// items_from_python, which takes the length and each item record through the module's callbacks,
// into value_from_variant, which unpacks one record by its kind. The callback tables must have
// been handed over before items are read; otherwise the conversion ends in a managed exception.
// What a collection permits is answered from its run-time type, so those queries make sure the
// types are defined first.
const char* const kArrayTypeName = "System.Object[]";
const char* const kSystemArrayTypeName = "System.Array";
const char* const kArrayListTypeName = "System.Collections.ArrayList";
const char* const kCollectionBaseTypeName = "System.Collections.CollectionBase";
const char* const kReadOnlyCollectionBaseTypeName = "System.Collections.ReadOnlyCollectionBase";
const char* const kSampleCollectionTypeName = "Tovrin.Testing.Interop.SampleCollection";
const char* const kSampleReadOnlyCollectionTypeName = "Tovrin.Testing.Interop.SampleReadOnlyCollection";

namespace {

void define(const char* name, const char* base, std::vector<std::string> interfaces) {
    TypeInfo info;
    info.full_name = name;
    if (base) info.base_name = base;
    info.interfaces = std::move(interfaces);
    define_type(info);
}

} // namespace

void define_array_like_types() {
    // The initialiser of a function-local static runs once, even when first calls overlap, so the
    // queries below can call this each time without defining a type twice.
    static const bool defined = [] {
        define(kSystemArrayTypeName, nullptr, {kIList, kICollection, kIEnumerable});
        // Derived types pass no interfaces of their own and name a base that was defined earlier
        // in this list.
        define(kArrayTypeName, kSystemArrayTypeName, {});
        define(kArrayListTypeName, nullptr, {kIList, kICollection, kIEnumerable});
        define(kCollectionBaseTypeName, nullptr, {kIList, kICollection, kIEnumerable});
        define(kReadOnlyCollectionBaseTypeName, nullptr, {kICollection, kIEnumerable});
        define(kSampleCollectionTypeName, kCollectionBaseTypeName, {});
        define(kSampleReadOnlyCollectionTypeName, kReadOnlyCollectionBaseTypeName, {});
        return true;
    }();
    (void)defined;
}

// Defined when the assembly is loaded, before the cast members of the kinds
// define their target types on their own (as plain classes).
const bool array_like_types_defined = (define_array_like_types(), true);

// True for System.Array itself and for types derived from it, which is how System.Object[]
// matches. The definitions must come first because the result of find_type is dereferenced
// unchecked.
bool is_fixed_size(const Object& sequence) {
    define_array_like_types();
    return sequence.type().is_assignable_to(*find_type(kSystemArrayTypeName));
}

bool is_read_only(const Object& sequence) {
    define_array_like_types();
    return sequence.type().is_assignable_to(*find_type(kReadOnlyCollectionBaseTypeName));
}

// ---- items across the border -----------------------------------------------------

namespace {

// What value points at depends on kind: an object handle for a class or structure, a Python object
// for a string, bool, integer or float. The item callbacks fill this record in place, so its
// layout has to agree with theirs.
struct VariantRecord {
    std::int32_t kind;
    void* value;
};

// Kinds of the module's variant converter.
enum : std::int32_t {
    // Number 4 has no name here, so a record of that kind ends in the default branch of
    // value_from_variant.
    kNone = 0, kClass = 1, kStructure = 2, kString = 3, kBool = 5, kInteger = 6, kFloat = 7,
};

// Tables and slots of the module's static callback table.
enum { kReadTable = 0, kUcolTable = 5, kOlistTable = 6, kOseqTable = 7 };
enum { kReadString = 0, kReadBool = 1, kReadVersLong = 2, kReadDouble = 3 };
enum { kUcolListLength = 0, kUcolSequenceLength = 4 };
enum { kOlistGetItem = 0 };
enum { kOseqGetItem = 0 };

// Yields null when the tables, the one table or the slot is absent, so callers test the result
// before calling it. F has to match the callback's real signature, as the cast checks nothing.
template <class F>
F slot_of(int table, int slot) {
    void*** tables = static_callbacks();
    if (!tables || !tables[table]) return nullptr;
    return reinterpret_cast<F>(tables[table][slot]);
}

// Returns false so that a converter can raise and leave in one statement.
bool missing_callback() {
    raise_managed("System.InvalidOperationException", "callback table not handed over");
    return false;
}

} // namespace

// Writes *out only on success. A null record counts as None, just like kind 0.
bool value_from_variant(const void* variant, Value* out) {
    const auto* arg = static_cast<const VariantRecord*>(variant);
    if (!arg) {
        *out = std::monostate{};
        return true;
    }
    switch (arg->kind) {
    case kNone:
        *out = std::monostate{};
        return true;
    case kClass:
    case kStructure: {
        ObjectRef object = object_of(arg->value);
        // An empty reference is refused rather than stored, since None has its own kind.
        if (!object) {
            raise_null_reference();
            return false;
        }
        *out = object;
        return true;
    }
    case kString: {
        auto read = slot_of<std::int32_t (*)(PyObj, StringArg*)>(kReadTable, kReadString);
        if (!read) return missing_callback();
        StringArg text{-1, 0, nullptr};
        // Any status but 1 fails without raising here, which leaves the callback's own Python
        // error as the report.
        if (read(arg->value, &text) != 1) return false;
        *out = to_utf16(&text);
        return true;
    }
    case kBool: {
        auto read = slot_of<std::uint8_t (*)(PyObj)>(kReadTable, kReadBool);
        // The callback returns the value itself, not a status: any nonzero byte becomes true.
        if (!read) return missing_callback();
        *out = read(arg->value) != 0;
        return true;
    }
    case kInteger: {
        auto read = slot_of<std::int32_t (*)(PyObj, std::int64_t*)>(kReadTable, kReadVersLong);
        if (!read) return missing_callback();
        std::int64_t bits = 0;
        switch (read(arg->value, &bits)) {
        case 1:
        case 2: *out = bits; return true;
        case 3:
            // With status 3 the bits count only if they are non-negative as a signed number. 2^63
            // - 1 is kept, while the pattern 0x8000000000000000 reads as -2^63 and raises the
            // overflow. Statuses 1 and 2 take negative numbers as they are.
            if (bits >= 0) {
                *out = bits;
                return true;
            }
            raise_managed("System.OverflowException", "Value was either too large or too small for an Int64.");
            return false;
        default: return false;
        }
    }
    case kFloat: {
        auto read = slot_of<std::int32_t (*)(PyObj, double*)>(kReadTable, kReadDouble);
        if (!read) return missing_callback();
        double value = 0;
        if (read(arg->value, &value) != 1) return false;
        *out = value;
        return true;
    }
    default:
        raise_managed("System.NotSupportedException",
                      ("item kind " + std::to_string(arg->kind) + " is not kept by this collection").c_str());
        return false;
    }
}

bool values_equal(const Value& a, const Value& b) {
    // Values of different kinds are never equal, so the integer 1 does not match the float 1.0.
    if (a.index() != b.index()) return false;
    if (const ObjectRef* x = std::get_if<ObjectRef>(&a)) {
        const ObjectRef& y = std::get<ObjectRef>(b);
        // Null references are settled before equals dereferences them: two nulls are equal, a null
        // and an object are not.
        if (!*x || !y) return !*x && !y;
        return (*x)->equals(*y);
    }
    return a == b;
}

// The record kinds mean something else here than in value_from_variant: 2 is a list and 3 a
// sequence, not a structure and a string. Items gather in a local vector, so a failure halfway
// leaves *out as it was.
bool items_from_python(const void* variant, std::vector<Value>* out) {
    const auto* arg = static_cast<const VariantRecord*>(variant);
    if (!arg || (arg->kind != 2 && arg->kind != 3)) {
        raise_managed("System.ArgumentException", "a Python list or sequence was expected");
        return false;
    }
    bool list = arg->kind == 2;
    auto length = slot_of<std::int32_t (*)(PyObj)>(kUcolTable, list ? kUcolListLength : kUcolSequenceLength);
    auto list_item = slot_of<std::int32_t (*)(PyObj, std::int32_t, VariantRecord*)>(kOlistTable, kOlistGetItem);
    auto seq_item = slot_of<std::int32_t (*)(PyObj, std::int32_t, PyObj*, VariantRecord*)>(kOseqTable, kOseqGetItem);
    // Both item getters are required, although a call uses just one of them.
    if (!length || !list_item || !seq_item) return missing_callback();
    std::int32_t count = length(arg->value);
    // A negative length signals failure; zero is valid and yields an empty vector.
    if (count < 0) return false;
    std::vector<Value> items;
    items.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        VariantRecord record{0, nullptr};
        PyObj held = nullptr;  // a sequence hands its item over; a list lends it
        std::int32_t status = list ? list_item(arg->value, i, &record) : seq_item(arg->value, i, &held, &record);
        // The item getters report success with 0, unlike the string, integer and float readers,
        // whose success is 1.
        if (status != 0) return false;
        Value value;
        bool ok = value_from_variant(&record, &value);
        // Released only after the conversion, which may still read the item through the record,
        // and before ok is tested, so that a failed conversion releases it too.
        if (held) py_decref(held);
        if (!ok) return false;
        items.push_back(std::move(value));
    }
    *out = std::move(items);
    return true;
}

// ---- SiApiArray ----------------------------------------------------------------------

namespace {

// The templates below take the address of this pointer as an argument, so it must be an object
// with static storage, not a literal.
constexpr const char* kSiApiArray = "Tovrin.WrpGen.Interop.SiApiArray";

using M = SeqMembers<&kSiApiArray>;
using Casts = SiCastMembers<&kSiApiArray, &kSystemArrayTypeName>;

// 2 and 3 are the list and sequence kinds that items_from_python tells apart.
void* CreateInstanceFromPyList(PyObj list) noexcept { return M::create(list, 2, kArrayTypeName); }
void* CreateInstanceFromPySequence(PyObj sequence) noexcept { return M::create(sequence, 3, kArrayTypeName); }

} // namespace

// Members that would change the length, such as Add, Insert or Clear, are left out because an
// array keeps its size. The registry compares names exactly, so the key SqSetItemNoChek has to
// keep its spelling although the method behind it is spelled differently.
const std::vector<Member>& si_array_members() {
    static const std::vector<Member> members = [] {
        std::vector<Member> m{
            {kSiApiArray, "SqLength", member_fn(&M::SqLength)},
            {kSiApiArray, "SqContains", member_fn(&M::SqContains)},
            {kSiApiArray, "SqGetItem", member_fn(&M::SqGetItem)},
            {kSiApiArray, "SqGetItemNoCheck", member_fn(&M::SqGetItemNoCheck)},
            {kSiApiArray, "SqSetItem", member_fn(&M::SqSetItem)},
            {kSiApiArray, "SqSetItemNoChek", member_fn(&M::SqSetItemNoCheck)},
            {kSiApiArray, "MpSetItems", member_fn(&M::MpSetItems)},
            {kSiApiArray, "Reverse", member_fn(&M::Reverse)},
            {kSiApiArray, "Sort", member_fn(&M::Sort)},
            {kSiApiArray, "IndexBy", member_fn(&M::IndexBy)},
            {kSiApiArray, "CountOf", member_fn(&M::CountOf)},
            {kSiApiArray, "CreateInstanceFromPyList", member_fn(&CreateInstanceFromPyList)},
            {kSiApiArray, "CreateInstanceFromPySequence", member_fn(&CreateInstanceFromPySequence)},
        };
        // Appended before the list becomes the static const vector, which is not changed
        // afterwards.
        Casts::add_class_like(m);
        return m;
    }();
    return members;
}

} // namespace tovrin_standin::interop
