// "Tovrin.Testing.Variant.Receiver": members that take open-typed, nullable and
// by-reference arguments and read them as managed code does: the argument
// record by its own declaration, Python values through the read and buffer
// callbacks of the module's static table, and results built through its write
// callbacks. What a member read is told back as text, so a test sees the
// record from this side of the border.

#include "tovrin_standin/interop.h"
#include "tovrin_standin/managed_values.h"
#include "tovrin_standin/records.h"
#include "tovrin_standin/object_model.h"

#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tovrin_standin;
using namespace tovrin_standin::interop;

constexpr const char* kType = "Tovrin.Testing.Variant.Receiver";

// DateTime result and DateTimeOffset records: the DateTime word and an offset.
struct DateTimeRecord {
    std::int64_t word;
    std::int64_t offset;
};

struct DecimalRecord {
    std::uint32_t lo, mid, hi, flags;
};

// Slots of the read, write and buffer tables, in table order.
enum ReadSlot {
    kReadString, kReadBool, kReadVersLong, kReadDouble, kReadDecimal, kReadDecimalTuple,
    kReadVersDateTime, kReadVersDate, kReadVersTime, kReadTimeDelta, kReadGuid
};
enum WriteSlot {
    kWriteTpo, kWriteBool, kWriteLong, kWriteULong, kWriteLongLong, kWriteULongLong, kWriteDouble,
    kWriteDecimal, kWriteDateTime, kWriteDateTimeOffset, kWriteTimeDelta, kWriteGuid, kWriteChar
};
enum BufferSlot { kBufferSize, kBufferCreate, kBufferRead, kBufferRelease };

using ReadString = std::int32_t (*)(PyObj, StringArg*);
using ReadBool = std::uint8_t (*)(PyObj);
using ReadVersLong = std::int32_t (*)(PyObj, std::int64_t*);
using ReadDouble = std::int32_t (*)(PyObj, double*);
using ReadDecimal = std::int32_t (*)(PyObj, DecimalRecord*);
using ReadTwoWords = std::int32_t (*)(PyObj, DateTimeRecord*);
using ReadWord = std::int32_t (*)(PyObj, std::int64_t*);
using ReadGuid = std::int32_t (*)(PyObj, std::uint8_t*);
using WriteBool = PyObj (*)(std::int32_t);
using WriteInt32 = PyObj (*)(std::int32_t);
using WriteInt64 = PyObj (*)(std::int64_t);
using WriteUInt64 = PyObj (*)(std::uint64_t);
using WriteDouble = PyObj (*)(double);
using WriteDecimal = PyObj (*)(const DecimalRecord*);
using WriteDateTime = PyObj (*)(const DateTimeRecord*);
using WriteTicks = PyObj (*)(std::int64_t);
using WriteGuid = PyObj (*)(const std::uint8_t*);
using BufferSize = std::int32_t (*)();
using BufferCreate = void (*)(void*);
using BufferRead = std::int32_t (*)(PyObj, void*, BytesArg*);
using BufferRelease = void (*)(void*);

// The callback in slot `slot` of table `table`; null when it was not handed over.
template <class F>
F slot_of(int table, int slot) {
    void*** tables = static_callbacks();
    if (!tables || !tables[table]) return nullptr;
    return reinterpret_cast<F>(tables[table][slot]);
}

template <class F>
F read_slot(int slot) { return slot_of<F>(0, slot); }
template <class F>
F write_slot(int slot) { return slot_of<F>(1, slot); }
template <class F>
F buffer_slot(int slot) { return slot_of<F>(2, slot); }

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

std::string hex_of(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += format("%02x", bytes[i]);
    return out;
}

std::string describe_decimal(const DecimalRecord& d) {
    return format("Decimal:%" PRIu32 ",%" PRIu32 ",%" PRIu32 ",%08" PRIx32, d.lo, d.mid, d.hi, d.flags);
}

// What one decoding produced: its text and the rebuilt Python value (new
// reference). ok false: a callback failed (its Python error is pending) or a
// managed exception was reported.
struct Decoded {
    bool ok = false;
    std::string text;
    PyObj value = nullptr;
};

Decoded failed() { return Decoded{}; }

Decoded done(std::string text, PyObj value) {
    Decoded d;
    d.ok = value != nullptr;
    d.text = std::move(text);
    d.value = value;
    return d;
}

Decoded missing_callback() {
    raise_managed("System.InvalidOperationException", "callback table not handed over");
    return failed();
}

Decoded decode_handle(const VariantArg& arg) {
    ObjectRef object = object_of(arg.value);
    if (!object) {
        raise_null_reference();
        return failed();
    }
    const char* what = arg.kind == 1 ? "class" : "structure";
    return done(format("%s %s", what, object->type().full_name().c_str()), py_none());
}

Decoded decode_string(PyObj object) {
    auto read = read_slot<ReadString>(kReadString);
    if (!read) return missing_callback();
    StringArg text{-1, 0, nullptr};
    if (read(object, &text) != 1) return failed();
    return done(format("String(%d):", text.width) + to_utf8(&text), build_str(to_utf16(&text)));
}

Decoded decode_bytes(PyObj object) {
    auto size = buffer_slot<BufferSize>(kBufferSize);
    auto create = buffer_slot<BufferCreate>(kBufferCreate);
    auto read = buffer_slot<BufferRead>(kBufferRead);
    auto release = buffer_slot<BufferRelease>(kBufferRelease);
    if (!size || !create || !read || !release) return missing_callback();
    // The view record is the module's; it says how large it is.
    std::vector<std::uint64_t> view((static_cast<std::size_t>(size()) + 7) / 8);
    create(view.data());
    BytesArg bytes{0, -1, nullptr};
    Decoded d;
    if (read(object, view.data(), &bytes) == 1) {
        const auto* data = static_cast<const std::uint8_t*>(bytes.data);
        std::size_t count = static_cast<std::size_t>(bytes.length);
        d = done(format("Bytes(%d):", bytes.length) + hex_of(data, count), build_bytearray(data, count));
    }
    if (bytes.buffer_held) release(view.data());
    return d;
}

Decoded decode_integer(PyObj object) {
    auto read = read_slot<ReadVersLong>(kReadVersLong);
    if (!read) return missing_callback();
    std::int64_t bits = 0;
    switch (read(object, &bits)) {
    case 1: {
        auto write = write_slot<WriteInt32>(kWriteLong);
        return done(format("Int32:%" PRId64, bits), write(static_cast<std::int32_t>(bits)));
    }
    case 2: {
        auto write = write_slot<WriteInt64>(kWriteLongLong);
        return done(format("Int64:%" PRId64, bits), write(bits));
    }
    case 3: {
        auto write = write_slot<WriteUInt64>(kWriteULongLong);
        std::uint64_t value = static_cast<std::uint64_t>(bits);
        return done(format("UInt64:%" PRIu64, value), write(value));
    }
    default: return failed();
    }
}

Decoded decode_decimal(PyObj object, int slot) {
    auto read = read_slot<ReadDecimal>(slot);
    if (!read) return missing_callback();
    DecimalRecord record{0, 0, 0, 0};
    if (read(object, &record) != 1) return failed();
    // The writer consumes the record's mantissa: describe it first.
    std::string text = describe_decimal(record);
    return done(std::move(text), write_slot<WriteDecimal>(kWriteDecimal)(&record));
}

// Naive values come back through the DateTime writer, aware ones (2) through
// the DateTimeOffset writer.
Decoded date_time_result(std::int32_t form, const DateTimeRecord& record) {
    if (form == 2) {
        return done(format("DateTimeOffset:%" PRId64 ",%" PRId64, record.word, record.offset),
                    write_slot<WriteDateTime>(kWriteDateTimeOffset)(&record));
    }
    return done(format("DateTime:%" PRId64, record.word), write_slot<WriteDateTime>(kWriteDateTime)(&record));
}

Decoded decode_two_words(PyObj object, int slot) {
    auto read = read_slot<ReadTwoWords>(slot);
    if (!read) return missing_callback();
    DateTimeRecord record{0, 0};
    std::int32_t form = read(object, &record);
    if (form != 1 && form != 2) return failed();
    // An aware value is read into a DateTimeOffset, which holds only what the runtime's does.
    if (form == 2 && !check_date_time_offset(record.word, record.offset)) return failed();
    return date_time_result(form, record);
}

Decoded decode_date(PyObj object) {
    auto read = read_slot<ReadWord>(kReadVersDate);
    if (!read) return missing_callback();
    DateTimeRecord record{0, 0};
    if (read(object, &record.word) != 1) return failed();
    return date_time_result(1, record);
}

Decoded decode_timedelta(PyObj object) {
    auto read = read_slot<ReadWord>(kReadTimeDelta);
    if (!read) return missing_callback();
    std::int64_t ticks = 0;
    if (read(object, &ticks) != 1) return failed();
    return done(format("TimeSpan:%" PRId64, ticks), write_slot<WriteTicks>(kWriteTimeDelta)(ticks));
}

Decoded decode_guid(PyObj object) {
    auto read = read_slot<ReadGuid>(kReadGuid);
    if (!read) return missing_callback();
    std::uint8_t guid[16] = {};
    if (read(object, guid) != 1) return failed();
    return done("Guid:" + hex_of(guid, sizeof guid), write_slot<WriteGuid>(kWriteGuid)(guid));
}

// The Python object itself comes back: the list and sequence callbacks are
// what managed code would use to read it further.
Decoded same_object(const char* text, PyObj object) {
    py_incref(object);
    return done(text, object);
}

Decoded decode(const VariantArg* arg) {
    void*** tables = static_callbacks();
    if (!tables || !tables[0] || !tables[1] || !tables[2]) return missing_callback();
    if (!arg) {
        raise_managed("System.ArgumentNullException", "Value cannot be null.");
        return failed();
    }
    PyObj object = arg->value;
    switch (arg->kind) {
    case 0: return done("None", py_none());
    case 1:
    case 2: return decode_handle(*arg);
    case 3: return decode_string(object);
    case 4: return decode_bytes(object);
    case 5: {
        auto read = read_slot<ReadBool>(kReadBool);
        if (!read) return missing_callback();
        std::uint8_t value = read(object);
        return done(value ? "Boolean:true" : "Boolean:false", write_slot<WriteBool>(kWriteBool)(value));
    }
    case 6: return decode_integer(object);
    case 7: {
        auto read = read_slot<ReadDouble>(kReadDouble);
        if (!read) return missing_callback();
        double value = 0.0;
        if (read(object, &value) != 1) return failed();
        return done(format("Double:%.17g", value), write_slot<WriteDouble>(kWriteDouble)(value));
    }
    case 8: return decode_decimal(object, kReadDecimal);
    case 9: return decode_decimal(object, kReadDecimalTuple);
    case 10: return decode_two_words(object, kReadVersDateTime);
    case 11: return decode_date(object);
    case 12: return decode_two_words(object, kReadVersTime);
    case 13: return decode_timedelta(object);
    case 14: return decode_guid(object);
    case 15: return same_object("List", object);
    case 16: return same_object("Tuple", object);
    default:
        raise_managed("System.ArgumentException", format("unknown variant kind %d", arg->kind).c_str());
        return failed();
    }
}

// Logs the call with the decoded argument, then applies the scripts.
Call enter_decoded(const char* method, const std::string& decoded) {
    if (log_active()) log_call(kType, method, decoded);
    return check_script(kType, method);
}

// Decode(value, out text, out value): 1 with both outs set (new references),
// 0 on failure with the outs untouched.
std::int32_t Decode(const VariantArg* arg, PyObj* text_out, PyObj* value_out) noexcept {
    Decoded d = decode(arg);
    if (!d.ok) {
        if (d.value) py_decref(d.value);
        return 0;
    }
    Call call = enter_decoded("Decode", d.text);
    // A scripted result 0 is a failure that reports no exception.
    if (call.raised || call.result_or<std::int32_t>(1) == 0) {
        py_decref(d.value);
        return 0;
    }
    PyObj text = build_str(d.text);
    if (!text) {
        py_decref(d.value);
        return 0;
    }
    *text_out = text;
    *value_out = d.value;
    return 1;
}

// A nullable Int32 property: the setter receives the has-value flag beside
// the value; the getter reports the flag through its out argument.
std::int32_t g_has_value = 0;
std::int32_t g_value = 0;

void SetNullableInt32(std::int32_t has_value, std::int32_t value) noexcept {
    if (enter(kType, "SetNullableInt32", has_value, value).raised) return;
    g_has_value = has_value;
    g_value = value;
}

std::int32_t GetNullableInt32(std::int32_t* has_value) noexcept {
    if (enter(kType, "GetNullableInt32").raised) return 0;
    *has_value = g_has_value;
    return g_value;
}

// GetValue(fieldName, ref fieldValue): the output is the field name and what
// came in; an empty field name finds nothing (false, output None).
std::uint8_t GetValue(const StringArg* field_name, const VariantArg* field_value, PyObj* out) noexcept {
    Decoded in;
    if (field_value && field_value->kind == 0 && !field_value->value) {
        in = done("default", py_none());
    } else {
        in = decode(field_value);
        if (!in.ok) {
            if (in.value) py_decref(in.value);
            return 0;
        }
    }
    py_decref(in.value);
    std::string name = to_utf8(field_name);
    Call call = enter_decoded("GetValue", "'" + name + "', " + in.text);
    if (call.raised) return 0;
    if (name.empty()) {
        *out = py_none();
        return 0;
    }
    PyObj result = build_str(name + "=" + in.text);
    if (!result) return 0;
    *out = result;
    return call.result_or<std::uint8_t>(1);
}

const MemberTable members{
    {kType, "Decode", reinterpret_cast<void*>(&Decode)},
    {kType, "SetNullableInt32", reinterpret_cast<void*>(&SetNullableInt32)},
    {kType, "GetNullableInt32", reinterpret_cast<void*>(&GetNullableInt32)},
    {kType, "GetValue", reinterpret_cast<void*>(&GetValue)},
};

} // namespace
