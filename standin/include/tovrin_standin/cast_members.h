// The cast members every wrapper type of an assembly has ("btp_TypeOf",
// "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"), over
// the stand-in's object model: one template for the generated assemblies, the
// hand-written test assemblies and the interop kinds (sequences.h) alike.
#pragma once

#include <cstdint>
#include <vector>

#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"
#include "tovrin_standin/records.h"

namespace tovrin_standin::interop {

// The object behind a handle, or a managed NullReferenceException.
inline ObjectRef live(const void* handle) {
    ObjectRef object = object_of(handle);
    if (!object) raise_null_reference();
    return object;
}

// A handle to `object` seen as a type: a boxed copy for a structure.
inline void* as_target(const ObjectRef& object) {
    return object->type().is_value_type() ? new_handle(object->clone()) : new_handle(object);
}

// Applies a scripted status to a cast; a handle made for a cast that is
// forced to fail is released, since the native side ignores it.
std::int32_t scripted_cast_status(const Call& call, std::int32_t status, void** out);

// What the members of a kind log of a record argument and hand out for an
// object: the wrapper types of an assembly log the handle the record carries
// and hand out a structure as a boxed copy; the interop kinds log the record
// itself and hand out the object as it is.
enum class CastStyle { wrapper, interop };

// The cast members of a type over `Target`, registered under `Host`. The
// members ending in "Variant" take an argument record where their plain forms
// take a handle; a kind's member table picks the forms its host binds.
template <const RuntimeType& (*Target)(), const char* const* Host, CastStyle Style = CastStyle::wrapper>
struct CastMembers {
    static std::int32_t TypeOf(void** out) noexcept {
        Call call = enter(*Host, "btp_TypeOf", Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(make_type_object(Target()));
        return scripted_cast_status(call, 1, out);
    }

    // Casting null succeeds with null; "as" of an object of another type gives
    // null where a cast fails. `shown` is what the call log shows of the source.
    static std::int32_t cast(const char* method, const void* shown, const void* source, void** out, bool as) {
        Call call = enter(*Host, method, Opaque{shown}, Opaque{out});
        if (call.raised) return -1;
        std::int32_t status = 1;
        if (source) {
            ObjectRef object = live(source);
            if (!object) return -1;
            if (object->type().is_assignable_to(Target())) *out = hand_out(object);
            else if (!as) status = 0;
        }
        return scripted_cast_status(call, status, out);
    }

    static std::int32_t CastTo(const VariantArg* arg, void** out) noexcept {
        return cast("btp_CastTo", shown(arg), arg->value, out, false);
    }
    static std::int32_t CastAs(void* handle, void** out) noexcept { return cast("btp_CastAs", handle, handle, out, true); }
    static std::int32_t CastAsVariant(const VariantArg* arg, void** out) noexcept {
        return cast("btp_CastAs", shown(arg), arg->value, out, true);
    }

    static std::int32_t assignable(const Call& call, const void* handle) {
        if (call.raised) return 0;
        ObjectRef object = object_of(handle);
        return call.result_or<std::int32_t>(object && object->type().is_assignable_to(Target()) ? 1 : 0);
    }
    static std::int32_t IsAssignable(void* handle) noexcept {
        Call call = enter(*Host, "btp_IsAssignable", handle);
        return assignable(call, handle);
    }
    static std::int32_t IsAssignableVariant(const VariantArg* arg) noexcept {
        if constexpr (Style == CastStyle::interop) {
            Call call = enter(*Host, "btp_IsAssignable", Opaque{arg});
            return assignable(call, arg ? arg->value : nullptr);
        } else {
            return IsAssignable(arg->value);
        }
    }

    static std::int32_t ReInterpretObj(void* handle, void** out) noexcept {
        Call call = enter(*Host, "btp_ReInterpretObj", handle, Opaque{out});
        if (call.raised) return 0;
        if (handle) {
            ObjectRef object = object_of(handle);
            if (!object || !object->type().is_assignable_to(Target())) {
                raise_managed("System.InvalidCastException", "Specified cast is not valid.");
                return 0;
            }
            *out = hand_out(object);
        }
        return scripted_cast_status(call, 1, out);
    }

    // The members in the order the host of an interface-like or a class-like
    // kind binds them.
    static void add_interface_like(std::vector<Member>& members) {
        members.push_back({*Host, "btp_IsAssignable", reinterpret_cast<void*>(&IsAssignableVariant)});
        members.push_back({*Host, "btp_TypeOf", reinterpret_cast<void*>(&TypeOf)});
        members.push_back({*Host, "btp_CastTo", reinterpret_cast<void*>(&CastTo)});
        members.push_back({*Host, "btp_CastAs", reinterpret_cast<void*>(&CastAsVariant)});
    }
    static void add_class_like(std::vector<Member>& members) {
        members.push_back({*Host, "btp_IsAssignable", reinterpret_cast<void*>(&IsAssignable)});
        members.push_back({*Host, "btp_TypeOf", reinterpret_cast<void*>(&TypeOf)});
        members.push_back({*Host, "btp_CastTo", reinterpret_cast<void*>(&CastTo)});
        members.push_back({*Host, "btp_ReInterpretObj", reinterpret_cast<void*>(&ReInterpretObj)});
        members.push_back({*Host, "btp_CastAs", reinterpret_cast<void*>(&CastAsVariant)});
    }

private:
    static const void* shown(const VariantArg* arg) {
        if constexpr (Style == CastStyle::interop) return arg;
        else return arg->value;
    }
    static void* hand_out(const ObjectRef& object) {
        if constexpr (Style == CastStyle::interop) return new_handle(object);
        else return as_target(object);
    }
};

}  // namespace tovrin_standin::interop
