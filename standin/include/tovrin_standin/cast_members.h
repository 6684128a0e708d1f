// The cast members every wrapper type of an assembly has ("btp_TypeOf",
// "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable"), over
// the stand-in's object model: one template for the generated assemblies and
// the hand-written test assemblies alike.
#pragma once

#include <cstdint>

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

// A scripted status: the native side ignores the out handle of a failed
// cast, so one made here must not stay live.
inline std::int32_t scripted(const Call& call, std::int32_t status, void** out) {
    if (!call.has_result) return status;
    auto forced = static_cast<std::int32_t>(call.result);
    if (forced == 0 && *out) {
        free_handle(*out);
        *out = nullptr;
    }
    return forced;
}

// The cast members of a wrapper type over `Target`.
template <const RuntimeType& (*Target)(), const char* const* Host>
struct CastMembers {
    static std::int32_t TypeOf(void** out) noexcept {
        Call call = enter(*Host, "btp_TypeOf", Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(make_type_object(Target()));
        return scripted(call, 1, out);
    }

    static std::int32_t cast(const char* method, const void* source, void** out, bool as) {
        Call call = enter(*Host, method, Opaque{source}, Opaque{out});
        if (call.raised) return -1;
        std::int32_t status = 1;
        if (source) {
            ObjectRef object = live(source);
            if (!object) return -1;
            if (object->type().is_assignable_to(Target())) *out = as_target(object);
            else if (!as) status = 0;  // "as" gives null instead of failing
        }
        return scripted(call, status, out);
    }

    static std::int32_t CastTo(const VariantArg* arg, void** out) noexcept {
        return cast("btp_CastTo", arg->value, out, false);
    }
    static std::int32_t CastAs(void* handle, void** out) noexcept { return cast("btp_CastAs", handle, out, true); }
    static std::int32_t CastAsVariant(const VariantArg* arg, void** out) noexcept {
        return cast("btp_CastAs", arg->value, out, true);
    }

    static std::int32_t assignable(const void* handle) {
        Call call = enter(*Host, "btp_IsAssignable", handle);
        if (call.raised) return 0;
        ObjectRef object = object_of(handle);
        return call.result_or<std::int32_t>(object && object->type().is_assignable_to(Target()) ? 1 : 0);
    }
    static std::int32_t IsAssignable(void* handle) noexcept { return assignable(handle); }
    static std::int32_t IsAssignableVariant(const VariantArg* arg) noexcept { return assignable(arg->value); }

    static std::int32_t ReInterpretObj(void* handle, void** out) noexcept {
        Call call = enter(*Host, "btp_ReInterpretObj", handle, Opaque{out});
        if (call.raised) return 0;
        if (handle) {
            ObjectRef object = object_of(handle);
            if (!object || !object->type().is_assignable_to(Target())) {
                raise_managed("System.InvalidCastException", "Specified cast is not valid.");
                return 0;
            }
            *out = as_target(object);
        }
        return scripted(call, 1, out);
    }
};

}  // namespace tovrin_standin::interop
