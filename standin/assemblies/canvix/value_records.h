// The drawing value structures as the managed side of "WrpInterop.Tovrin.Canvix"
// declares them: the exchange records, the boxed form of a value and the
// cast members that every structure's wrapper type has.
#pragma once

#include "tovrin_standin/interop.h"
#include "tovrin_standin/records.h"
#include "tovrin_standin/object_model.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tovrin_standin::canvix {

using namespace tovrin_standin::interop;

struct ColorRec {
    std::uint8_t a, r, g, b;
    std::int32_t state;
};
struct PointRec {
    std::int32_t x, y;
};
struct PointFRec {
    double x, y;
};
struct SizeRec {
    std::int32_t width, height;
};
struct SizeFRec {
    double width, height;
};
struct RectRec {
    std::int32_t x, y, width, height;
};
struct RectFRec {
    double x, y, width, height;
};
static_assert(sizeof(ColorRec) == 8 && sizeof(RectFRec) == 32, "record layouts");

// A record's bytes as one number for the call log (the records are 8 bytes
// or a multiple of them; the log shows the first eight).
template <class R>
std::int64_t first_word(const R* record) {
    std::int64_t word = 0;
    std::memcpy(&word, record, sizeof(word));
    return word;
}

// The managed structure type, defined on first use.
inline const RuntimeType& value_type(const char* full_name) {
    TypeInfo info;
    info.full_name = full_name;
    info.is_value_type = true;
    return define_type(info);
}

// Boxing keeps the record's bytes in the property store, eight at a time.
template <class R>
ObjectRef box(const RuntimeType& type, const R& value) {
    ObjectRef object = make_object(type);
    std::int64_t words[sizeof(R) / 8];
    std::memcpy(words, &value, sizeof(R));
    for (std::size_t i = 0; i < sizeof(R) / 8; ++i) object->set("raw" + std::to_string(i), words[i]);
    return object;
}

template <class R>
bool unbox(const ObjectRef& object, const RuntimeType& type, R* out) {
    if (!object || &object->type() != &type) return false;
    std::int64_t words[sizeof(R) / 8];
    for (std::size_t i = 0; i < sizeof(R) / 8; ++i) words[i] = object->get<std::int64_t>("raw" + std::to_string(i));
    std::memcpy(out, words, sizeof(R));
    return true;
}

// The cast members ("btp_...") of one structure's wrapper type.
template <class R, const char* const* Wrapper, const char* const* Managed>
struct ValueCasts {
    static const RuntimeType& type() { return value_type(*Managed); }

    static std::int32_t TypeOf(void** out) noexcept {
        Call call = enter(*Wrapper, "btp_TypeOf", Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(make_type_object(type()));
        return call.result_or<std::int32_t>(1);
    }

    static std::int32_t GetType(const R* value, void** out) noexcept {
        Call call = enter(*Wrapper, "btp_GetType", first_word(value), Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(make_type_object(type()));
        return call.result_or<std::int32_t>(1);
    }

    static std::int32_t AsUniObj(const R* value, void** out) noexcept {
        Call call = enter(*Wrapper, "btp_AsUniObj", first_word(value), Opaque{out});
        if (call.raised) return 0;
        *out = new_handle(box(type(), *value));
        return call.result_or<std::int32_t>(1);
    }

    // Status 0 when the object is not a boxed value of this structure (a
    // null object cannot become a structure either).
    static std::int32_t unbox_status(const Call& call, void* handle, R* out) {
        if (call.raised) return -1;
        std::int32_t status = unbox(object_of(handle), type(), out) ? 1 : 0;
        return call.result_or<std::int32_t>(status);
    }

    static std::int32_t CastTo(const VariantArg* arg, R* out) noexcept {
        Call call = enter(*Wrapper, "btp_CastTo", arg->value, first_word(out));
        return unbox_status(call, arg->value, out);
    }

    static std::int32_t CastAs(void* handle, R* out) noexcept {
        Call call = enter(*Wrapper, "btp_CastAs", handle, first_word(out));
        return unbox_status(call, handle, out);
    }

    static std::int32_t ReInterpretObj(void* handle, R* out) noexcept {
        Call call = enter(*Wrapper, "btp_ReInterpretObj", handle, first_word(out));
        if (call.raised) return 0;
        if (!unbox(object_of(handle), type(), out)) {
            raise_managed("System.InvalidCastException", "Specified cast is not valid.");
            return 0;
        }
        return call.result_or<std::int32_t>(1);
    }

    static std::int32_t IsAssignable(void* handle) noexcept {
        Call call = enter(*Wrapper, "btp_IsAssignable", handle);
        if (call.raised) return 0;
        ObjectRef object = object_of(handle);
        return call.result_or<std::int32_t>(object && object->type().is_assignable_to(type()) ? 1 : 0);
    }

    // The value boxed and seen as `target`: only the structure itself, its
    // base ValueType and Object accept it.
    static std::int32_t CastFrom(const R* value, void* target, void** out) noexcept {
        Call call = enter(*Wrapper, "btp_CastFrom", first_word(value), target, Opaque{out});
        if (call.raised) return -1;
        auto* type_object = dynamic_cast<const TypeObject*>(object_of(target).get());
        if (!type_object) {
            raise_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'type')");
            return -1;
        }
        std::int32_t status = 0;
        if (type().is_assignable_to(type_object->represented())) {
            *out = new_handle(box(type(), *value));
            status = 1;
        }
        return call.result_or<std::int32_t>(status);
    }
};

// The member-table rows of the cast members.
#define CANVIX_VALUE_CASTS(Wrapper, Casts)                                                      \
    {Wrapper, "btp_TypeOf", reinterpret_cast<void*>(&Casts::TypeOf)},                           \
        {Wrapper, "btp_CastTo", reinterpret_cast<void*>(&Casts::CastTo)},                       \
        {Wrapper, "btp_ReInterpretObj", reinterpret_cast<void*>(&Casts::ReInterpretObj)},       \
        {Wrapper, "btp_AsUniObj", reinterpret_cast<void*>(&Casts::AsUniObj)},                   \
        {Wrapper, "btp_CastAs", reinterpret_cast<void*>(&Casts::CastAs)},                       \
        {Wrapper, "btp_IsAssignable", reinterpret_cast<void*>(&Casts::IsAssignable)},           \
        {Wrapper, "btp_GetType", reinterpret_cast<void*>(&Casts::GetType)}

}  // namespace tovrin_standin::canvix
