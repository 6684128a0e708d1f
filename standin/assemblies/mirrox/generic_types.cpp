// System.Type over the stand-in's generic types: the definitions it knows by
// name (as it knows System.DayOfWeek), the types constructed from them, and
// the generic members of System.Type.
#include "WrpInterop.Tovrin.Mirrox.h"
#include "generic_types.h"

#include <cctype>
#include <map>
#include <mutex>
#include <utility>

namespace tovrin_standin::generated::mirrox {
namespace {

// Builds constructed generic types and answers the generic questions of System.Type. A definition
// is recognised by its name alone, while a constructed type is recognised by its entry in a table
// that construct_generic fills and the other functions read under one mutex. Each member function
// first resolves its handle through described(), which raises for anything but a type, and then
// consults the name, the table or both.
struct Constructed {
    const RuntimeType* definition;
    Types arguments;
};

// Constructed types, by type; they live as long as the types do.
std::mutex& constructed_mutex() {
    // Never deleted, like the table below, so both remain usable while other static objects are
    // being destroyed at exit.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}
std::map<const RuntimeType*, Constructed>& constructed() {
    static auto* table = new std::map<const RuntimeType*, Constructed>;
    return *table;
}

const Constructed* constructed_of(const RuntimeType& type) {
    std::lock_guard<std::mutex> lock(constructed_mutex());
    auto it = constructed().find(&type);
    // The pointer is used after the lock is released. That holds because entries are neither
    // erased nor changed and a std::map does not move its nodes when others are added.
    return it == constructed().end() ? nullptr : &it->second;
}

// Defined when the assembly is loaded, so that they can be named at once.
const bool defined = [] {
    for (const char* name : {"System.Collections.Generic.List`1", "System.Collections.Generic.Dictionary`2"}) {
        TypeInfo info;
        info.full_name = name;
        define_type(info);
    }
    // The value carries nothing; it only gives the initialiser something to set, so that the loop
    // runs at load.
    return true;
}();

const RuntimeType* described(const void* handle) {
    ObjectRef object = live(handle);
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    // A dead handle yields no object and has been reported by live(), so only a live object of
    // another kind raises here.
    if (object && !type) raise_managed("System.InvalidCastException", "The object is not a System.Type.");
    return type ? &type->represented() : nullptr;
}

void* type_array(const Types& types) {
    std::vector<Value> items;
    for (const RuntimeType* type : types) items.emplace_back(make_type_object(*type));
    return new_array("System.Type", std::move(items));
}

}  // namespace

int generic_arity(const RuntimeType& type) {
    const std::string& name = type.full_name();
    auto tick = name.rfind('`');
    // A name without a backtick, or with nothing after it, is not a definition.
    if (tick == std::string::npos || tick + 1 == name.size()) return 0;
    int arity = 0;
    for (std::size_t i = tick + 1; i < name.size(); ++i) {
        // This keeps constructed types out: "System.Collections.Generic.Dictionary`2" gives 2, but
        // in "...List`1[[System.Object, ...]]" the "[" after the 1 ends the scan with 0.
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        arity = arity * 10 + (name[i] - '0');
    }
    return arity;
}

const RuntimeType& construct_generic(const RuntimeType& definition, const Types& arguments) {
    std::string name = definition.full_name() + "[";
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Each argument gets its own brackets and assembly name. Two arguments A and B give "[[A,
        // <assembly>],[B, <assembly>]]" after the definition's name, the outer pair coming from
        // the lines around the loop.
        name += (i ? ",[" : "[") + arguments[i]->full_name() + ", " + assembly_name() + "]";
    }
    TypeInfo info;
    info.full_name = name + "]";
    const RuntimeType& type = define_type(info);
    std::lock_guard<std::mutex> lock(constructed_mutex());
    // Building the same type again leaves the first entry in place, since emplace does not
    // overwrite. The table is keyed by address, so this relies on define_type returning the same
    // object for the same name.
    constructed().emplace(&type, Constructed{&definition, arguments});
    return type;
}

bool Type_get_IsGenericTypeDefinition(void* handle) {
    const RuntimeType* type = described(handle);
    return type && generic_arity(*type) > 0;
}

bool Type_get_IsConstructedGenericType(void* handle) {
    const RuntimeType* type = described(handle);
    return type && constructed_of(*type);
}

bool Type_get_IsGenericType(void* handle) {
    const RuntimeType* type = described(handle);
    // Both tests are needed: the arity of a constructed type's name is 0, and a definition has no
    // entry in the table.
    return type && (generic_arity(*type) > 0 || constructed_of(*type));
}

bool Type_get_ContainsGenericParameters(void* handle) { return Type_get_IsGenericTypeDefinition(handle); }

void* Type_call_000_GetGenericTypeDefinition(void* handle) {
    const RuntimeType* type = described(handle);
    if (!type) return nullptr;
    // A definition is its own definition; a constructed type leads back to the one it was built
    // from, and any other type raises.
    if (generic_arity(*type) > 0) return new_handle(make_type_object(*type));
    if (const Constructed* c = constructed_of(*type)) return new_handle(make_type_object(*c->definition));
    raise_managed("System.InvalidOperationException", "This operation is only valid on generic types.");
    return nullptr;
}

// The arguments of a constructed type; none for any other (the stand-in's
// definitions have no parameter types).
void* Type_call_000_GetGenericArguments(void* handle) {
    const RuntimeType* type = described(handle);
    if (!type) return nullptr;
    const Constructed* c = constructed_of(*type);
    // A type without arguments gives an empty array; null is kept for a handle that failed.
    return type_array(c ? c->arguments : Types{});
}

void* Type_get_GenericTypeArguments(void* handle) {
    const RuntimeType* type = described(handle);
    if (!type) return nullptr;
    const Constructed* c = constructed_of(*type);
    return type_array(c ? c->arguments : Types{});
}

// The stand-in has no generic parameters.
std::int32_t Type_get_GenericParameterPosition(void* handle) {
    // Every valid type raises; with a bad handle described() has raised already, and the 0 below
    // is then only a filler.
    if (described(handle)) {
        raise_managed("System.InvalidOperationException",
                      "Method may only be called on a Type for which Type.IsGenericParameter is true.");
    }
    return 0;
}

}  // namespace tovrin_standin::generated::mirrox
