// Type.GetEnumValues and Enum.GetValues: the values of an enumeration as a
// managed array of boxed values ("<enumeration>[]"), which the native side
// wraps as the interop array type (the array's element type is not one the
// module has an instantiation of).
#include "WrpInterop.Tovrin.Mirrox.h"
#include "enumerations.h"

#include "tovrin_standin/sequences.h"

#include <string>

namespace tovrin_standin::generated::mirrox {
namespace {

// Kind 0: a managed object handed over; null (with the managed exception
// raised) for a type that is not an enumeration.
void fill_values(void* type_handle, PyCollectionArg* out) {
    ObjectRef object = live(type_handle);
    auto* type = dynamic_cast<const TypeObject*>(object.get());
    if (!type) {
        if (object) raise_managed("System.InvalidCastException", "The object is not a System.Type.");
        return;
    }
    const Enumeration* e = find_enumeration(type->represented().full_name());
    if (!e) {
        raise_managed("System.ArgumentException", "Type provided must be an Enum.");
        return;
    }
    std::string name = e->type->full_name() + "[]";
    define_sequence_type(name, {"System.Collections.IList", "System.Collections.ICollection"});
    std::string items_text;
    for (const auto& member : e->members) items_text += (items_text.empty() ? "i:" : "|i:") + std::to_string(member.second);
    auto values = new_sequence(name, items_text);
    if (!values) return;
    out->kind = 0;
    out->value = new_handle(values);
    out->type_key = values->type().key();
}

}  // namespace

void Type_call_000_GetEnumValues(void* handle, PyCollectionArg* out) { fill_values(handle, out); }
void Enum_call_000_GetValues(void* enum_type, PyCollectionArg* out) { fill_values(enum_type, out); }

}  // namespace tovrin_standin::generated::mirrox
