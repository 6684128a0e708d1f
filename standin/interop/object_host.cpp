// "Tovrin.WrpGen.Interop.ObjectHost": the members of System.Object for any
// handle, plus type queries and disposal.

#include "members.h"
#include "tovrin_standin/object_model.h"
#include "tovrin_standin/records.h"

namespace tovrin_standin::interop {
namespace {

constexpr const char* kType = "Tovrin.WrpGen.Interop.ObjectHost";

// The other operand of the object members, as the handle converters of the
// modules fill it: kind 0 a class, 1 a structure, and the handle; a null
// handle stands for None.
// The object a variant names; null for None (and for a record that is missing).
ObjectRef operand(const void* variant) {
    auto* arg = static_cast<const VariantArg*>(variant);
    return arg ? object_of(arg->value) : nullptr;
}

// The object behind a handle; a managed NullReferenceException when there is none.
ObjectRef target(void* handle) {
    ObjectRef object = object_of(handle);
    if (!object) raise_null_reference();
    return object;
}

// A scripted status other than success reports a failure without a value.
bool scripted_failure(const Call& call) { return call.has_result && call.result != 1; }

std::int32_t to_string(const char* method, void* handle, PyObj* out) {
    Call call = enter(kType, method, handle, Opaque{out});
    if (call.raised) return 0;
    if (scripted_failure(call)) return static_cast<std::int32_t>(call.result);
    ObjectRef object = target(handle);
    if (!object) return 0;
    if (!out) {
        raise_managed("System.ArgumentNullException", "Value cannot be null.");
        return 0;
    }
    PyObj text = build_str(object->to_string());
    if (!text) return 0;  // the builder left its Python error
    *out = text;
    return 1;
}

std::int32_t hash_of(const char* method, void* handle) {
    Call call = enter(kType, method, handle);
    if (call.raised) return 0;
    ObjectRef object = target(handle);
    if (!object) return 0;
    return call.result_or(object->hash_code());
}

// Object.Equals(other): nothing equals null.
std::uint8_t equals_of(const char* method, void* handle, const void* other) {
    Call call = enter(kType, method, handle, Opaque{other});
    if (call.raised) return 0;
    ObjectRef object = target(handle);
    if (!object) return 0;
    if (call.has_result) return call.result_or<std::uint8_t>(0);
    ObjectRef that = operand(other);
    return that && object->equals(*that) ? 1 : 0;
}

std::int32_t type_of(const char* method, void* handle, void** out) {
    Call call = enter(kType, method, handle, Opaque{out});
    if (call.raised) return 0;
    if (scripted_failure(call)) return static_cast<std::int32_t>(call.result);
    ObjectRef object = target(handle);
    if (!object) return 0;
    if (!out) {
        raise_managed("System.ArgumentNullException", "Value cannot be null.");
        return 0;
    }
    *out = new_handle(make_type_object(object->type()));
    return 1;
}

std::int32_t ToStringOfObj(void* h, PyObj* out) noexcept { return to_string("ToStringOfObj", h, out); }
std::int32_t ToStringOfStc(void* h, PyObj* out) noexcept { return to_string("ToStringOfStc", h, out); }
std::int32_t GetHashOfObj(void* h) noexcept { return hash_of("GetHashOfObj", h); }
std::int32_t GetHashOfStc(void* h) noexcept { return hash_of("GetHashOfStc", h); }
std::uint8_t IsEqualsOfObj(void* h, const void* other) noexcept { return equals_of("IsEqualsOfObj", h, other); }
std::uint8_t IsEqualsOfStc(void* h, const void* other) noexcept { return equals_of("IsEqualsOfStc", h, other); }

std::int32_t IsTypeOf(void* type_handle, const void* variant) noexcept {
    Call call = enter(kType, "IsTypeOf", type_handle, Opaque{variant});
    if (call.raised) return 0;
    ObjectRef object = object_of(type_handle);
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    if (!type) return -2;
    if (call.has_result) return call.result_or<std::int32_t>(0);
    // The exact run-time type, as GetType() == type compares; null is of no type.
    ObjectRef that = operand(variant);
    return that && &that->type() == &type->represented() ? 1 : 0;
}

std::int32_t GetTypeName(const void* variant, PyObj* out) noexcept {
    Call call = enter(kType, "GetTypeName", Opaque{variant}, Opaque{out});
    if (call.raised) return 0;
    ObjectRef object = operand(variant);
    if (!object) {
        raise_null_reference();
        return 0;
    }
    if (!out) {
        raise_managed("System.ArgumentNullException", "Value cannot be null.");
        return 0;
    }
    PyObj name = build_str(object->type().full_name());
    if (!name) return 0;
    *out = name;
    return 1;
}

std::int32_t GetObjType(void* h, void** out) noexcept { return type_of("GetObjType", h, out); }
std::int32_t GetStcType(void* h, void** out) noexcept { return type_of("GetStcType", h, out); }

void Dispose(void* h) noexcept {
    if (enter(kType, "Dispose", h).raised) return;
    if (ObjectRef object = target(h)) object->dispose();
}

template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

const std::vector<Member>& object_host_members() {
    static const std::vector<Member> members{
        {kType, "ToStringOfObj", fn(&ToStringOfObj)},
        {kType, "ToStringOfStc", fn(&ToStringOfStc)},
        {kType, "GetHashOfObj", fn(&GetHashOfObj)},
        {kType, "GetHashOfStc", fn(&GetHashOfStc)},
        {kType, "IsEqualsOfObj", fn(&IsEqualsOfObj)},
        {kType, "IsEqualsOfStc", fn(&IsEqualsOfStc)},
        {kType, "IsTypeOf", fn(&IsTypeOf)},
        {kType, "GetTypeName", fn(&GetTypeName)},
        {kType, "GetObjType", fn(&GetObjType)},
        {kType, "GetStcType", fn(&GetStcType)},
        {kType, "Dispose", fn(&Dispose)},
    };
    return members;
}

} // namespace tovrin_standin::interop
