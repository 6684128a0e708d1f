// The behaviour of System.Type over the stand-in's object model: names, type
// keys, the class hierarchy and enumerations. Delegates not defined here keep
// the generated defaults (false, 0, null, None).
#include "WrpInterop.Tovrin.Mirrox.h"
#include "enumerations.h"

#include <cstring>

namespace tovrin_standin::generated::mirrox {
namespace {

// The run-time type a System.Type handle describes; null (with the managed
// exception raised) for a dead handle or another object.
const RuntimeType* described(const void* handle) {
    ObjectRef object = live(handle);
    if (!object) return nullptr;
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    if (!type) {
        raise_managed("System.InvalidCastException", "The object is not a System.Type.");
        return nullptr;
    }
    // Callers go on using this pointer after the local reference to the object is gone, so it
    // points at the represented type and not at the object.
    return &type->represented();
}

// Passes null through, so callers can hand over the result of described(), find_type() or base()
// unchecked.
void* type_handle(const RuntimeType* type) { return type ? new_handle(make_type_object(*type)) : nullptr; }

// Tries the exact name first, then the case-insensitive list, and raises only if both fail and the
// caller asked for it; otherwise a missing type is a plain null.
void* lookup(const StringArg* name, bool throw_on_error, bool ignore_case) {
    std::string text = to_utf8(name);
    const RuntimeType* type = find_type(text);
    if (!type && ignore_case) {
        // Ignoring case works for these four names only: "system.type" finds System.Type, while
        // any other type needs its exact spelling.
        for (const char* known : {"System.Object", "System.Type", "System.Enum", "System.DayOfWeek"}) {
            if (strcasecmp(known, text.c_str()) == 0) type = find_type(known);
        }
    }
    if (!type && throw_on_error) {
        raise_managed("System.TypeLoadException", ("Could not load type '" + text + "'.").c_str());
    }
    return type_handle(type);
}

// Looks at the direct base and not at the enumeration table, so System.DayOfWeek qualifies through
// its base System.Enum.
bool is_enum(const RuntimeType& type) { return type.base() && type.base()->full_name() == "System.Enum"; }

}  // namespace

void* Type_call_000_GetType(const StringArg* name, bool throw_on_error, bool ignore_case) {
    return lookup(name, throw_on_error, ignore_case);
}
void* Type_call_001_GetType(const StringArg* name, bool throw_on_error) { return lookup(name, throw_on_error, false); }
void* Type_call_002_GetType(const StringArg* name) { return lookup(name, false, false); }

// The run-time type of the System.Type object itself.
void* Type_call_003_GetType(void* handle) {
    // Uses live() and not described(), because the object's own type is wanted and not the type it
    // represents.
    ObjectRef object = live(handle);
    return object ? type_handle(&object->type()) : nullptr;
}

PyObj Type_get_FullName(void* handle) {
    const RuntimeType* type = described(handle);
    return type ? build_str(type->full_name()) : nullptr;
}

PyObj Type_get_Namespace(void* handle) {
    const RuntimeType* type = described(handle);
    if (!type) return nullptr;
    const std::string& name = type->full_name();
    auto dot = name.rfind('.');
    // Everything before the last dot: "System.DayOfWeek" gives "System". A name without a dot
    // gives None, whereas the null above means that an exception is raised.
    return dot == std::string::npos ? py_none() : build_str(name.substr(0, dot));
}

PyObj Type_get_AssemblyQualifiedName(void* handle) {
    const RuntimeType* type = described(handle);
    return type ? build_str(type->full_name() + ", " + assembly_name()) : nullptr;
}

void* Type_get_BaseType(void* handle) {
    const RuntimeType* type = described(handle);
    // A type without a base gives null with no exception, unlike a bad handle.
    return type ? type_handle(type->base()) : nullptr;
}

void* Type_get_UnderlyingSystemType(void* handle) { return type_handle(described(handle)); }

bool Type_get_IsValueType(void* handle) {
    const RuntimeType* type = described(handle);
    return type && type->is_value_type();
}
bool Type_get_IsClass(void* handle) {
    const RuntimeType* type = described(handle);
    // A bad handle is false here and in Type_get_IsValueType, so one answer cannot be had by
    // negating the other.
    return type && !type->is_value_type();
}
bool Type_get_IsEnum(void* handle) {
    const RuntimeType* type = described(handle);
    return type && is_enum(*type);
}
bool Type_get_IsPublic(void* handle) { return described(handle) != nullptr; }

// A GUID derived from the type key, stable per name.
void Type_get_GUID(void* handle, std::uint8_t* out) {
    const RuntimeType* type = described(handle);
    // On a bad handle the caller's buffer is left unwritten.
    if (!type) return;
    TypeKey key = type->key();
    std::memcpy(out, &key, sizeof key);
    // The key's bytes go in twice, at offsets 0 and 8, so the buffer needs room for 8 bytes plus
    // the size of a key.
    std::memcpy(out + 8, &key, sizeof key);
}

bool Type_call_000_IsAssignableFrom(void* handle, void* other) {
    const RuntimeType* self = described(handle);
    // A null argument is simply false; described() is reached only with a handle, where a wrong
    // object raises.
    if (!self || !other) return false;
    const RuntimeType* from = described(other);
    // The direction is reversed: asking System.Enum about System.DayOfWeek tests whether
    // System.DayOfWeek is assignable to System.Enum.
    return from && from->is_assignable_to(*self);
}

bool Type_call_000_IsSubclassOf(void* handle, void* other) {
    const RuntimeType* self = described(handle);
    if (!self || !other) return false;
    const RuntimeType* of = described(other);
    if (!of) return false;
    // The walk starts at the base, so a type is not a subclass of itself. Interfaces are not on
    // this chain and never match.
    for (const RuntimeType* base = self->base(); base; base = base->base()) {
        if (base == of) return true;
    }
    return false;
}

bool Type_call_000_Equals(void* handle, void* other) {
    const RuntimeType* self = described(handle);
    // Compares the addresses of the represented types, so two separate handles to one type are
    // equal. This needs each type to exist as a single RuntimeType object.
    return self && other && described(other) == self;
}
bool Type_call_000_IsEquivalentTo(void* handle, void* other) { return Type_call_000_Equals(handle, other); }

void* Type_call_000_MakeArrayType(void* handle) {
    const RuntimeType* type = described(handle);
    return type ? type_handle(&array_type_of(type->full_name())) : nullptr;
}

void* Type_call_000_GetInterfaces(void* handle) {
    const RuntimeType* type = described(handle);
    if (!type) return nullptr;
    std::vector<Value> items;
    for (const std::string& name : type->interfaces()) {
        // Interfaces are listed by name, and a name that find_type does not know is skipped, so
        // the array can be shorter than the list.
        if (const RuntimeType* ifc = find_type(name)) items.emplace_back(make_type_object(*ifc));
    }
    return new_array("System.Type", std::move(items));
}

void* Type_call_000_GetEnumNames(void* handle) {
    const RuntimeType* type = described(handle);
    if (!type) return nullptr;
    std::vector<Value> items;
    // A type that is no enumeration gives an empty array here, where Enum_call_000_GetNames
    // raises.
    if (const Enumeration* e = find_enumeration(type->full_name())) {
        for (const auto& member : e->members) items.emplace_back(utf8_to_utf16(member.first));
    }
    return new_array("System.String", std::move(items));
}

std::uint16_t Type_getsa_Delimiter() { return u'.'; }
// Makes a new empty array on each call, so callers cannot rely on getting the same object twice.
void* Type_getsa_EmptyTypes() { return new_array("System.Type", {}); }
PyObj Type_getsa_Missing() { return build_str(std::string("System.Reflection.Missing")); }

}  // namespace tovrin_standin::generated::mirrox
