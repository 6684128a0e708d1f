// "Tovrin.Testing.Interop": managed collections, streams and plain objects for
// the tests of the built-in interop wrapper types.
//
// "Tovrin.Testing.Interop.Factory" holds what every kind uses; each kind's
// file next to this one defines its own test types and members (a MemberTable
// of its own), so the kinds' files stay apart.

#include "tovrin_standin/interop.h"
#include "tovrin_standin/object_model.h"
#include "tovrin_standin/sequences.h"

#include <string>

namespace {

using namespace tovrin_standin;
using namespace tovrin_standin::interop;

constexpr const char* kFactory = "Tovrin.Testing.Interop.Factory";

// A new collection of a defined collection type (see sequences.h for the
// item notation); null with a managed exception.
void* NewSequence(const StringArg* type_name, const StringArg* items) noexcept {
    if (enter(kFactory, "NewSequence", type_name, items).raised) return nullptr;
    auto sequence = new_sequence(to_utf8(type_name), to_utf8(items));
    return sequence ? new_handle(sequence) : nullptr;
}

// A new plain object of any type (defined on the fly as a plain class).
void* NewObject(const StringArg* type_name) noexcept {
    if (enter(kFactory, "NewObject", type_name).raised) return nullptr;
    TypeInfo info;
    info.full_name = to_utf8(type_name);
    return new_handle(make_object(define_type(info)));
}

std::string describe(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return "n";
    if (const bool* b = std::get_if<bool>(&value)) return *b ? "b:1" : "b:0";
    if (const auto* i = std::get_if<std::int64_t>(&value)) return "i:" + std::to_string(*i);
    if (const double* d = std::get_if<double>(&value)) return "d:" + std::to_string(*d);
    if (const auto* s = std::get_if<std::u16string>(&value)) return "s:" + utf16_to_utf8(*s);
    const ObjectRef& object = std::get<ObjectRef>(value);
    return object ? "o:" + object->type().full_name() : "n";
}

// The items of a collection in the notation NewSequence reads, as a str:
// what the managed side holds, independent of any wrapper.
PyObj Describe(void* handle) noexcept {
    if (enter(kFactory, "Describe", handle).raised) return nullptr;
    auto sequence = std::dynamic_pointer_cast<Sequence>(object_of(handle));
    if (!sequence) {
        raise_null_reference();
        return nullptr;
    }
    std::string text;
    for (std::size_t i = 0; i < sequence->items().size(); ++i) {
        if (i) text += '|';
        text += describe(sequence->items()[i]);
    }
    return build_str(text);
}

const MemberTable members{
    {kFactory, "NewSequence", reinterpret_cast<void*>(&NewSequence)},
    {kFactory, "NewObject", reinterpret_cast<void*>(&NewObject)},
    {kFactory, "Describe", reinterpret_cast<void*>(&Describe)},
};

} // namespace
