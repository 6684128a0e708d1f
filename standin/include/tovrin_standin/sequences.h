#pragma once

// What the managed side's interop kinds share: managed collections with their
// enumerators, building Python values from managed ones through the module's
// write callbacks, and the cast members ("btp_...") of the SiApi types.
//
// Collections are objects of the object model; every collection kind of the
// stand-in (enumerable, collection, list, array, ...) is a Sequence, so the
// one enumerator and the one "GetEnumerator" serve them all.

#include "tovrin_standin/cast_members.h"
#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrin_standin::interop {

// Records as the managed side declares them.
struct SiVariantArg {
    std::int32_t kind;  // 0 class (null: None), 1 structure, 2 a Python object, 3 another sequence
    void* value;
};
static_assert(offsetof(SiVariantArg, value) == 8 && sizeof(SiVariantArg) == 16, "VariantArg layout");

struct SiObjectOutArg {
    void* handle;
    std::uint64_t type_key;
};

// The interface names the kinds are assignable to.
constexpr const char* kIDisposable = "System.IDisposable";
constexpr const char* kIEnumerator = "System.Collections.IEnumerator";
constexpr const char* kIEnumerable = "System.Collections.IEnumerable";

// A managed collection of the interop kinds: the items of the object model
// (with the version every change bumps, so that enumerators notice a
// collection changed under them), and what its enumerator does.
class Sequence : public ItemsObject {
public:
    explicit Sequence(const RuntimeType& type) : ItemsObject(type, {}) {}
    ObjectRef clone() const override { return std::make_shared<Sequence>(*this); }

    bool null_enumerator = false;  // GetEnumerator answers a null handle
};

// A type for collections: defined once, implementing IEnumerable and the
// further interfaces given.
const RuntimeType& define_sequence_type(const std::string& full_name, std::vector<std::string> interfaces = {});

// A new collection of the named (already defined) type holding the items of
// `items_text`: items separated by '|', each "i:<integer>", "d:<double>",
// "b:0"/"b:1", "s:<text>", "n" (null) or "o:<type name>" (a new object of
// that type). Null with a managed exception for a malformed items_text or an
// unknown type.
std::shared_ptr<Sequence> new_sequence(const std::string& type_name, const std::string& items_text);

// A new reference to the Python value of a managed value, built through the
// module's callbacks; null when building failed (the Python error pending) or
// the callbacks are missing (a managed exception reported).
PyObj build_py_value(const Value& value);

// The enumerator over a Sequence that "GetEnumerator" hands out.
const RuntimeType& enumerator_type();
ObjectRef new_enumerator(const std::shared_ptr<ItemsObject>& source);

// ---- cast members of a SiApi type ---------------------------------------------
//
// `Type` is the SiApi type name the members are registered under, `Target` the
// name of the managed type its kind stands for. Every kind takes an argument
// record in "btp_CastTo" and "btp_CastAs"; interface-like kinds take one in
// "btp_IsAssignable" too, class-like kinds a handle, and have
// "btp_ReInterpretObj".

// A managed type known by its name alone.
template <const char* const* Name>
const RuntimeType& named_type() {
    TypeInfo info;
    info.full_name = *Name;
    return define_type(info);
}

template <const char* const* Type, const char* const* Target>
using SiCastMembers = CastMembers<&named_type<Target>, Type, CastStyle::interop>;

} // namespace tovrin_standin::interop
