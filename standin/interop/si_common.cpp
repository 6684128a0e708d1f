// Managed collections and Python values built from managed ones, shared by
// the SiApi kinds of every assembly.

#include "tovrin_standin/sequences.h"

#include <cerrno>
#include <cstdlib>

namespace tovrin_standin::interop {
namespace {

// Write table (index 1 of the static tables) slots used here.
constexpr int kWriteTable = 1;
constexpr int kWriteTpo = 0;
constexpr int kWriteBool = 1;
constexpr int kWriteLongLong = 4;
constexpr int kWriteDouble = 6;

// Gives null when there are no tables or the write table is not set, so callers have one pointer
// to test. The slot is one of the constants above.
void* write_slot(int slot) {
    void*** tables = static_callbacks();
    return tables && tables[kWriteTable] ? tables[kWriteTable][slot] : nullptr;
}

// The table holds untyped pointers, so Fn must spell out the exact signature of that slot; the
// cast checks nothing.
template <class Fn>
Fn write_callback(int slot) {
    return reinterpret_cast<Fn>(write_slot(slot));
}

bool parse_item(const std::string& text, Value* out) {
    if (text == "n") {
        *out = std::monostate{};
        return true;
    }
    // Apart from the lone "n", an item is one letter, a colon and a body: "i:42" is an integer,
    // "s:" an empty string.
    if (text.size() < 2 || text[1] != ':') return false;
    std::string body = text.substr(2);
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a stale value would make a good
    // number fail the test below.
    errno = 0;
    switch (text[0]) {
        case 'i': {
            long long v = std::strtoll(body.c_str(), &end, 10);
            // An empty body leaves end on the terminator just as a full parse does, so it needs
            // its own test; "12x" stops at the x and is refused.
            if (body.empty() || *end || errno) return false;
            *out = static_cast<std::int64_t>(v);
            return true;
        }
        case 'd': {
            double v = std::strtod(body.c_str(), &end);
            if (body.empty() || *end) return false;
            *out = v;
            return true;
        }
        case 'b':
            if (body != "0" && body != "1") return false;
            *out = body == "1";
            return true;
        case 's':
            *out = utf8_to_utf16(body);
            return true;
        case 'o': {
            const RuntimeType* type = find_type(body);
            if (!type) return false;
            *out = make_object(*type);
            return true;
        }
        default:
            return false;
    }
}

} // namespace

const RuntimeType& define_sequence_type(const std::string& full_name, std::vector<std::string> interfaces) {
    TypeInfo info;
    info.full_name = full_name;
    info.interfaces = std::move(interfaces);
    // Callers pass only the further interfaces; kIEnumerable is added here, in first place.
    info.interfaces.insert(info.interfaces.begin(), kIEnumerable);
    return define_type(info);
}

std::shared_ptr<Sequence> new_sequence(const std::string& type_name, const std::string& items_text) {
    const RuntimeType* type = find_type(type_name);
    if (!type) {
        raise_managed("System.TypeLoadException", ("Could not load type '" + type_name + "'.").c_str());
        return nullptr;
    }
    auto sequence = std::make_shared<Sequence>(*type);
    std::size_t start = 0;
    // Empty text gives an empty sequence. The bound includes the size itself, so "i:1|" goes round
    // once more with an empty last item, which parse_item refuses.
    while (!items_text.empty() && start <= items_text.size()) {
        std::size_t bar = items_text.find('|', start);
        std::string text = items_text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        Value value;
        if (!parse_item(text, &value)) {
            raise_managed("System.FormatException", ("Bad item '" + text + "'.").c_str());
            return nullptr;
        }
        sequence->items().push_back(std::move(value));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return sequence;
}

PyObj build_py_value(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return py_none();
    if (const auto* text = std::get_if<std::u16string>(&value)) return build_str(*text);
    // Null and strings have returned by now, so they do not depend on this test. The one slot
    // stands for the whole write table.
    if (!write_slot(kWriteTpo)) {
        raise_managed("System.InvalidOperationException", "The module handed over no write callbacks.");
        return nullptr;
    }
    if (const bool* b = std::get_if<bool>(&value)) {
        return write_callback<PyObj (*)(std::int32_t)>(kWriteBool)(*b ? 1 : 0);
    }
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return write_callback<PyObj (*)(std::int64_t)>(kWriteLongLong)(*i);
    }
    if (const double* d = std::get_if<double>(&value)) {
        return write_callback<PyObj (*)(double)>(kWriteDouble)(*d);
    }
    const ObjectRef& object = std::get<ObjectRef>(value);
    // An empty reference becomes None, just as a null value does, and never reaches the type
    // lookup below.
    if (!object) return py_none();
    // The type-object callback takes the handle over.
    return write_callback<PyObj (*)(void*, std::uint64_t)>(kWriteTpo)(new_handle(object), object->type().key());
}

// A scripted result replaces the real status. With a forced 0 the caller is handed no object, so a
// handle already made is freed here, as it would leak otherwise. A forced non-zero status leaves
// *out as it was.
std::int32_t scripted_cast_status(const Call& call, std::int32_t status, void** out) {
    if (!call.has_result) return status;
    auto forced = static_cast<std::int32_t>(call.result);
    if (forced == 0 && *out) {
        free_handle(*out);
        *out = nullptr;
    }
    return forced;
}

} // namespace tovrin_standin::interop
