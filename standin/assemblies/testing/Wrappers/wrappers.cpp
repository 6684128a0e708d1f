// "Tovrin.Testing.Wrappers": the managed side of a small family of wrapped
// types, shaped as the generated wrapper types of a module are:
//
//   Tovrin.Testing.Wrappers.Sample          class, property Name
//   Tovrin.Testing.Wrappers.SampleDerived   class derived from Sample, implements ISampleShape
//   Tovrin.Testing.Wrappers.SampleOther     class implementing ISampleShape
//   Tovrin.Testing.Wrappers.ISampleShape    interface
//   Tovrin.Testing.Wrappers.SamplePoint     structure implementing ISampleShape
//   Tovrin.Testing.Wrappers.Unregistered    class implementing ISampleShape, with no Python type
//   Tovrin.Testing.Wrappers.ShapeStruct     structure implementing ISampleShape, with no Python type
//
// Every wrapper type has the cast members ("btp_..."); Sample has a
// constructor, a property, a static field and factories returning results of
// each wrapping rule.

#include "tovrin_standin/interop.h"
#include "tovrin_standin/cast_members.h"
#include "tovrin_standin/records.h"
#include "tovrin_standin/object_model.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace tovrin_standin;
using namespace tovrin_standin::interop;

constexpr const char* kNs = "Tovrin.Testing.Wrappers.";

// Records as the managed side declares them.
const RuntimeType& define(const char* name, const char* base, bool value_type, bool shape = true) {
    TypeInfo info;
    info.full_name = std::string(kNs) + name;
    if (base) info.base_name = std::string(kNs) + base;
    if (shape) info.interfaces.push_back(std::string(kNs) + "ISampleShape");
    info.is_value_type = value_type;
    return define_type(info);
}

// Defined when the assembly is loaded, before any member runs.
struct Types {
    const RuntimeType& shape = define("ISampleShape", nullptr, false, false);
    const RuntimeType& sample = define("Sample", nullptr, false, false);
    const RuntimeType& derived = define("SampleDerived", "Sample", false);
    const RuntimeType& other = define("SampleOther", nullptr, false);
    const RuntimeType& point = define("SamplePoint", nullptr, true);
    const RuntimeType& unregistered = define("Unregistered", nullptr, false);
    const RuntimeType& shape_struct = define("ShapeStruct", nullptr, true);
};

const Types& types() {
    static const Types t;
    return t;
}

const RuntimeType* named_type(const StringArg* name) {
    std::string text = to_utf8(name);
    const RuntimeType* type = find_type(text);
    if (!type) type = find_type(kNs + text);
    if (!type) raise_managed("System.TypeLoadException", ("Could not load type '" + text + "'.").c_str());
    return type;
}

// ---- the cast members, one set per wrapper type ----------------------------

const RuntimeType& sample_type() { return types().sample; }
const RuntimeType& derived_type() { return types().derived; }
const RuntimeType& shape_type() { return types().shape; }

constexpr const char* kSampleHost = "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_Sample_5A3C17E2";
constexpr const char* kDerivedHost = "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_SampleDerived_9B04D6F1";
constexpr const char* kShapeHost = "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_ISampleShape_C3F1825D";

using SampleCasts = CastMembers<&sample_type, &kSampleHost>;
using DerivedCasts = CastMembers<&derived_type, &kDerivedHost>;
using ShapeCasts = CastMembers<&shape_type, &kShapeHost>;

// ---- Sample ------------------------------------------------------------------

void* ctor_000_Sample(const StringArg* name) noexcept {
    if (enter(kSampleHost, "ctor_000_Sample", name).raised) return nullptr;
    if (!name || name->length < 0) {
        raise_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'name')");
        return nullptr;
    }
    ObjectRef object = make_object(types().sample);  // NOLINT
    object->set("Name", to_utf16(name));
    return new_handle(object);
}

PyObj get_Name(void* handle) noexcept {
    if (enter(kSampleHost, "get_Name", handle).raised) return nullptr;
    ObjectRef object = object_of(handle);
    if (!object) {
        raise_null_reference();
        return nullptr;
    }
    return build_str(object->get<std::u16string>("Name"));
}

void set_Name(void* handle, const StringArg* value) noexcept {
    if (enter(kSampleHost, "set_Name", handle, value).raised) return;
    if (ObjectRef object = object_of(handle)) object->set("Name", to_utf16(value));
    else raise_null_reference();
}

// Another handle to the same managed object.
void* call_000_Same(void* handle) noexcept {
    if (enter(kSampleHost, "call_000_Same", handle).raised) return nullptr;
    ObjectRef object = object_of(handle);
    if (!object) raise_null_reference();
    return object ? new_handle(object) : nullptr;
}

// An empty name gives null.
ObjectRef create(const StringArg* type_name) {
    types();
    if (to_utf8(type_name).empty()) return nullptr;
    const RuntimeType* type = named_type(type_name);
    return type ? make_object(*type) : nullptr;
}

void* call_000_Create(const StringArg* type_name) noexcept {
    if (enter(kSampleHost, "call_000_Create", type_name).raised) return nullptr;
    ObjectRef object = create(type_name);
    return object ? new_handle(object) : nullptr;
}

void call_000_CreateShape(const StringArg* type_name, PyObjectOutArg* out) noexcept {
    if (enter(kSampleHost, "call_000_CreateShape", type_name, Opaque{out}).raised) return;
    if (ObjectRef object = create(type_name)) {
        out->type_key = object->type().key();
        out->handle = new_handle(object);
    }
}

// The name "python" hands back a Python object that this side holds.
void call_000_Produce(const StringArg* type_name, PyCollectionArg* out) noexcept {
    if (enter(kSampleHost, "call_000_Produce", type_name, Opaque{out}).raised) return;
    if (to_utf8(type_name) == "python") {
        static PyObj held = build_str(std::string("handed back"));
        out->kind = 2;
        out->value = held;
        return;
    }
    if (ObjectRef object = create(type_name)) {
        out->kind = object->type().is_value_type() ? 1 : 0;
        out->type_key = object->type().key();
        out->value = new_handle(object);
    }
}

// A static field whose value changes on every read.
std::int32_t getsa_Count() noexcept {
    static std::int32_t reads = 0;
    Call call = enter(kSampleHost, "getsa_Count");
    if (call.raised) return 0;
    return call.result_or(++reads);
}

template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

const MemberTable members{
    {kSampleHost, "ctor_000_Sample", fn(&ctor_000_Sample)},
    {kSampleHost, "get_Name", fn(&get_Name)},
    {kSampleHost, "set_Name", fn(&set_Name)},
    {kSampleHost, "call_000_Same", fn(&call_000_Same)},
    {kSampleHost, "call_000_Create", fn(&call_000_Create)},
    {kSampleHost, "call_000_CreateShape", fn(&call_000_CreateShape)},
    {kSampleHost, "call_000_Produce", fn(&call_000_Produce)},
    {kSampleHost, "getsa_Count", fn(&getsa_Count)},
#define TVS_CAST_MEMBERS(host, casts)                                   \
    {host, "btp_TypeOf", fn(&casts::TypeOf)},                           \
    {host, "btp_CastTo", fn(&casts::CastTo)},                           \
    {host, "btp_CastAs", fn(&casts::CastAsVariant)},                    \
    {host, "btp_IsAssignable", fn(&casts::IsAssignable)},               \
    {host, "btp_ReInterpretObj", fn(&casts::ReInterpretObj)}
    TVS_CAST_MEMBERS(kSampleHost, SampleCasts),
    TVS_CAST_MEMBERS(kDerivedHost, DerivedCasts),
    TVS_CAST_MEMBERS(kShapeHost, ShapeCasts),
#undef TVS_CAST_MEMBERS
};

} // namespace
