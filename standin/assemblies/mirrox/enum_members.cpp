// The behaviour of System.Enum: enumerations with values, parsing and names.
// Values come back to Python as plain ints, the managed side's choice of
// ready object for a boxed enumeration value.
#include "WrpInterop.Tovrin.Mirrox.h"
#include "enumerations.h"

#include <strings.h>

namespace tovrin_standin::generated::mirrox {
namespace {

// Answers parsing, name, flag and text requests for enumerations from one table, built on the
// first call and holding System.DayOfWeek. Requests about a type turn its handle into a full name
// and search the table; requests about a boxed value read its number from "value__". Being a
// function-local static, the table is ready for whichever caller comes first, static initialisers
// in other files included. It does not change once built, so pointers to its entries can be handed
// out freely.
const std::vector<Enumeration>& enumerations() {
    static const std::vector<Enumeration> all = [] {
        TypeInfo info;
        info.full_name = "System.DayOfWeek";
        info.base_name = "System.Enum";
        info.is_value_type = true;
        type_Enum();  // the base first, so it is not made a plain class
        return std::vector<Enumeration>{
            {&define_type(info),
             {{"Sunday", 0}, {"Monday", 1}, {"Tuesday", 2}, {"Wednesday", 3}, {"Thursday", 4}, {"Friday", 5},
              {"Saturday", 6}}},
        };
    }();
    return all;
}

// Defined when the assembly is loaded, so that the types can be named at once.
const bool defined = !enumerations().empty();

const Enumeration* enumeration_of(void* type_handle) {
    ObjectRef object = live(type_handle);
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    const Enumeration* e = type ? find_enumeration(type->represented().full_name()) : nullptr;
    // Only a live object gets this exception, be it another kind of object or a type outside the
    // table. For a dead handle live() has raised already, and a second exception would replace the
    // first.
    if (object && !e) raise_managed("System.ArgumentException", "Type provided must be an Enum.");
    return e;
}

// The same test as enumeration_of but without raising, so that parse_or_raise can tell an unknown
// name from a type that was refused.
bool find_enumeration_of_handle(void* type_handle) {
    ObjectRef object = object_of(type_handle);
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    return type && find_enumeration(type->represented().full_name());
}

// A new Python int through the module's write callbacks.
PyObj py_int(std::int64_t value) {
    void*** tables = static_callbacks();
    if (!tables) return nullptr;
    // Slot 4 of table 1 is called as a function from int64 to a Python object. Nothing checks the
    // cast, so the signature must match what the module put there.
    auto write = reinterpret_cast<PyObj (*)(std::int64_t)>(tables[1][4]);
    return write(value);
}

// False has two meanings: the type was refused and an exception is raised, or no member has that
// name and nothing is raised. In both cases *value stays as it was.
bool parse(void* type_handle, const StringArg* text, bool ignore_case, std::int64_t* value) {
    const Enumeration* e = enumeration_of(type_handle);
    if (!e) return false;
    std::string name = to_utf8(text);
    for (const auto& member : e->members) {
        // Only names are compared: "monday" gives 1 when case is ignored and no match otherwise,
        // and the text "1" matches nothing.
        if (ignore_case ? strcasecmp(member.first.c_str(), name.c_str()) == 0 : member.first == name) {
            *value = member.second;
            return true;
        }
    }
    return false;
}

PyObj parse_or_raise(void* type_handle, const StringArg* text, bool ignore_case) {
    std::int64_t value = 0;
    if (parse(type_handle, text, ignore_case, &value)) return py_int(value);
    // A type that is no enumeration has raised already.
    if (find_enumeration_of_handle(type_handle)) {
        raise_managed("System.ArgumentException", ("Requested value '" + to_utf8(text) + "' was not found.").c_str());
    }
    return nullptr;
}

// Without a match the result is null (None), as the managed TryParse leaves it.
bool try_parse(void* type_handle, const StringArg* text, bool ignore_case, PyObj* out) {
    std::int64_t value = 0;
    // A type that is no enumeration still raises here; only an unknown name fails quietly.
    bool found = parse(type_handle, text, ignore_case, &value);
    *out = found ? py_int(value) : py_none();
    return found;
}

}  // namespace

const Enumeration* find_enumeration(const std::string& full_name) {
    for (const Enumeration& e : enumerations()) {
        // The match is exact and case-sensitive. The address is that of the table's own entry, so
        // callers must not free it.
        if (e.type->full_name() == full_name) return &e;
    }
    return nullptr;
}

PyObj Enum_call_000_Parse(void* type, const StringArg* text) { return parse_or_raise(type, text, false); }
PyObj Enum_call_001_Parse(void* type, const StringArg* text, bool ignore_case) {
    return parse_or_raise(type, text, ignore_case);
}

bool Enum_call_000_TryParse(void* type, const StringArg* text, const VariantArg*, PyObj* out) {
    return try_parse(type, text, false, out);
}
bool Enum_call_001_TryParse(void* type, const StringArg* text, bool ignore_case, const VariantArg*, PyObj* out) {
    return try_parse(type, text, ignore_case, out);
}

void* Enum_call_000_GetNames(void* type) {
    const Enumeration* e = enumeration_of(type);
    if (!e) return nullptr;
    std::vector<Value> names;
    // Names keep the order of the table, so "Sunday" comes first.
    for (const auto& member : e->members) names.emplace_back(utf8_to_utf16(member.first));
    return new_array("System.String", std::move(names));
}

void* Enum_call_000_GetUnderlyingType(void* type) {
    // Called for its check and its exception alone; the answer below is System.Int32 for every
    // enumeration, though the table holds 64-bit numbers.
    if (!enumeration_of(type)) return nullptr;
    TypeInfo info;
    info.full_name = "System.Int32";
    info.is_value_type = true;
    return new_handle(make_type_object(define_type(info)));
}

bool Enum_call_000_HasFlag(void* handle, void* flag) {
    ObjectRef self = live(handle);
    if (!self) return false;
    // Tested before live(), so that a null flag gets its own exception instead of being treated as
    // a handle.
    if (!flag) {
        raise_managed("System.ArgumentNullException", "Value cannot be null. (Parameter 'flag')");
        return false;
    }
    ObjectRef other = live(flag);
    if (!other) return false;
    std::int64_t bits = other->get<std::int64_t>("value__");
    // All bits of the flag must be set: value 6 with flag 2 gives 2 and is true, value 4 with flag
    // 6 gives 4 and is false. A flag of 0 is true for any value.
    return (self->get<std::int64_t>("value__") & bits) == bits;
}

PyObj Enum_call_000_ToString(void* handle, const StringArg*) {
    ObjectRef self = live(handle);
    if (!self) return nullptr;
    std::int64_t value = self->get<std::int64_t>("value__");
    if (const Enumeration* e = find_enumeration(self->type().full_name())) {
        for (const auto& member : e->members) {
            // The first member with the number wins: 3 gives "Wednesday". A number without a
            // member, such as 9, or a type outside the table falls through to the digits.
            if (member.second == value) return build_str(member.first);
        }
    }
    return build_str(std::to_string(value));
}

}  // namespace tovrin_standin::generated::mirrox
