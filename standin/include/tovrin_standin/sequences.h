#pragma once

// What the managed side's interop kinds share: managed collections with their
// enumerators, building Python values from managed ones through the module's
// write callbacks, and the cast members ("btp_...") of the SiApi types.
//
// Collections are objects of the object model; every collection kind of the
// stand-in (enumerable, collection, list, array, ...) is a Sequence, so the
// one enumerator and the one "GetEnumerator" serve them all.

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

// A managed collection: its items, and a version that every change bumps so
// that enumerators notice a collection changed under them.
class Sequence : public Object {
public:
    explicit Sequence(const RuntimeType& type) : Object(type) {}
    ObjectRef clone() const override { return std::make_shared<Sequence>(*this); }

    std::vector<Value> items;
    std::uint64_t version = 0;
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
ObjectRef new_enumerator(const std::shared_ptr<Sequence>& source);

// ---- cast members of a SiApi type ---------------------------------------------
//
// `Type` is the SiApi type name the members are registered under, `Target` the
// managed type its kind stands for. Interface-like kinds take an argument
// record in "btp_IsAssignable"; class-like kinds a handle, and have
// "btp_ReInterpretObj".

// Applies a scripted status to a cast; a handle made for a cast that is
// forced to fail is released, since the native side ignores it.
std::int32_t scripted_cast_status(const Call& call, std::int32_t status, void** out);

template <const char* const* Type, const char* const* Target>
struct SiCastMembers {
    static const RuntimeType& target() {
        TypeInfo info;
        info.full_name = *Target;
        return define_type(info);
    }

    static bool assignable(const ObjectRef& object) { return object && object->type().is_assignable_to(target()); }

    static std::int32_t TypeOf(void** out) noexcept {
        Call call = enter(*Type, "btp_TypeOf", Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(make_type_object(target()));
        return scripted_cast_status(call, 1, out);
    }

    // Casting null succeeds with null; "as" of an object of another type gives
    // null, a cast of it fails.
    static std::int32_t cast(const char* method, const SiVariantArg* arg, void** out, bool as) {
        Call call = enter(*Type, method, Opaque{arg}, Opaque{out});
        if (call.raised) return -1;
        std::int32_t status = 1;
        if (arg->value) {
            ObjectRef object = object_of(arg->value);
            if (!object) {
                raise_null_reference();
                return -1;
            }
            if (assignable(object)) *out = new_handle(object);
            else if (!as) status = 0;
        }
        return scripted_cast_status(call, status, out);
    }

    static std::int32_t CastTo(const SiVariantArg* arg, void** out) noexcept {
        return cast("btp_CastTo", arg, out, false);
    }
    static std::int32_t CastAs(const SiVariantArg* arg, void** out) noexcept {
        return cast("btp_CastAs", arg, out, true);
    }

    static std::int32_t IsAssignableArg(const SiVariantArg* arg) noexcept {
        Call call = enter(*Type, "btp_IsAssignable", Opaque{arg});
        if (call.raised) return 0;
        return call.result_or<std::int32_t>(assignable(object_of(arg ? arg->value : nullptr)) ? 1 : 0);
    }

    static std::int32_t IsAssignableHandle(void* handle) noexcept {
        Call call = enter(*Type, "btp_IsAssignable", handle);
        if (call.raised) return 0;
        return call.result_or<std::int32_t>(assignable(object_of(handle)) ? 1 : 0);
    }

    static std::int32_t ReInterpretObj(void* handle, void** out) noexcept {
        Call call = enter(*Type, "btp_ReInterpretObj", handle, Opaque{out});
        if (call.raised) return 0;
        if (handle) {
            ObjectRef object = object_of(handle);
            if (!assignable(object)) {
                raise_managed("System.InvalidCastException", "Specified cast is not valid.");
                return 0;
            }
            *out = new_handle(object);
        }
        return scripted_cast_status(call, 1, out);
    }

    // The members in the order the kind's host binds them.
    static void add_interface_like(std::vector<Member>& members) {
        members.push_back({*Type, "btp_IsAssignable", reinterpret_cast<void*>(&IsAssignableArg)});
        members.push_back({*Type, "btp_TypeOf", reinterpret_cast<void*>(&TypeOf)});
        members.push_back({*Type, "btp_CastTo", reinterpret_cast<void*>(&CastTo)});
        members.push_back({*Type, "btp_CastAs", reinterpret_cast<void*>(&CastAs)});
    }
    static void add_class_like(std::vector<Member>& members) {
        members.push_back({*Type, "btp_IsAssignable", reinterpret_cast<void*>(&IsAssignableHandle)});
        members.push_back({*Type, "btp_TypeOf", reinterpret_cast<void*>(&TypeOf)});
        members.push_back({*Type, "btp_CastTo", reinterpret_cast<void*>(&CastTo)});
        members.push_back({*Type, "btp_ReInterpretObj", reinterpret_cast<void*>(&ReInterpretObj)});
        members.push_back({*Type, "btp_CastAs", reinterpret_cast<void*>(&CastAs)});
    }
};

} // namespace tovrin_standin::interop
