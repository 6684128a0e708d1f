// "Tovrin.Testing.DateDec.Values": the managed side of dates, time spans and
// decimals. Its members receive the exchange forms as generated wrappers pass
// them and render them as managed code would see them (with a calendar of its
// own, so a test compares two independent readings); they read Python values
// through the read table and build Python values through the write table that
// the module handed over.

#include "tovrin_standin/interop.h"
#include "tovrin_standin/managed_values.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace tovrin_standin::interop;

constexpr const char* kType = "Tovrin.Testing.DateDec.Values";

// The exchange forms as the managed side declares them.
struct DateTimeRecord {
    std::int64_t word;
    std::int64_t offset;
};

struct DecimalRecord {
    std::uint32_t lo, mid, hi, flags;
};

enum ReadSlot { kReadDecimal = 4, kReadDecimalTuple, kReadVersDateTime, kReadVersDate, kReadVersTime, kReadTimeSpan };
enum WriteSlot { kWriteDecimal = 7, kWriteDateTime, kWriteDateTimeOffset, kWriteTimeSpan };

// The forms an argument of DescribeArg arrives in.
enum ArgForm { kFormDateTime, kFormDateTimeOffset, kFormTimeSpan, kFormDecimal };

using ReadDecimal = std::int32_t (*)(PyObj, DecimalRecord*);
using ReadTwoWords = std::int32_t (*)(PyObj, DateTimeRecord*);
using ReadWord = std::int32_t (*)(PyObj, std::int64_t*);
using WriteDecimal = PyObj (*)(DecimalRecord*);
using WriteDateTime = PyObj (*)(const DateTimeRecord*);
using WriteTicks = PyObj (*)(std::int64_t);

template <class F>
F slot_of(int table, int slot) {
    void*** tables = static_callbacks();
    if (!tables || !tables[table]) return nullptr;
    return reinterpret_cast<F>(tables[table][slot]);
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    return buf;
}

// ---- the managed side's own readings -----------------------------------------

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerDay = 864000000000;
constexpr std::uint64_t kTicksMask = (std::uint64_t{1} << 62) - 1;

// Civil date of a day count since 0001-01-01, through the era arithmetic of
// the Gregorian cycle rather than the module's period tables.
void civil_from_days(std::int64_t days_since_0001, std::int64_t* y, unsigned* m, unsigned* d) {
    const std::int64_t z = days_since_0001 + 306;  // days since 0000-03-01
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2 ? 1 : 0);
}

std::string clock_text(std::int64_t ticks) {
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civil_from_days(ticks / kTicksPerDay, &year, &month, &day);
    const std::int64_t in_day = ticks % kTicksPerDay;
    return format("%04" PRId64 "-%02u-%02uT%02" PRId64 ":%02" PRId64 ":%02" PRId64 ".%07" PRId64, year, month, day,
                  in_day / (3600 * kTicksPerSecond), in_day / (60 * kTicksPerSecond) % 60,
                  in_day / kTicksPerSecond % 60, in_day % kTicksPerSecond);
}

const char* kind_text(std::uint64_t word) {
    switch (word >> 62) {
    case 0: return "Unspecified";
    case 1: return "Utc";
    default: return "Local";
    }
}

// "+hh:mm", with ":ss" and ".fffffff" only where the offset has them.
std::string offset_text(std::int64_t offset) {
    const char sign = offset < 0 ? '-' : '+';
    const std::uint64_t a = offset < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(offset)
                                       : static_cast<std::uint64_t>(offset);
    const std::uint64_t seconds = a / kTicksPerSecond;
    std::string text = format("%c%02" PRIu64 ":%02" PRIu64, sign, seconds / 3600, seconds / 60 % 60);
    if (a % (60 * kTicksPerSecond) != 0) text += format(":%02" PRIu64, seconds % 60);
    if (a % kTicksPerSecond != 0) text += format(".%07" PRIu64, a % kTicksPerSecond);
    return text;
}

std::string datetime_text(std::int64_t word) {
    const std::uint64_t bits = static_cast<std::uint64_t>(word);
    return clock_text(static_cast<std::int64_t>(bits & kTicksMask)) + " " + kind_text(bits);
}

std::string datetimeoffset_text(const DateTimeRecord& record) {
    return datetime_text(record.word) + " " + offset_text(record.offset);
}

// The constant format of a TimeSpan: [-][d.]hh:mm:ss[.fffffff]
std::string timespan_text(std::int64_t ticks) {
    const bool negative = ticks < 0;
    const std::uint64_t a = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(ticks)
                                     : static_cast<std::uint64_t>(ticks);
    const std::uint64_t days = a / kTicksPerDay;
    const std::uint64_t seconds = a / kTicksPerSecond;
    std::string text = negative ? "-" : "";
    if (days != 0) text += format("%" PRIu64 ".", days);
    text += format("%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    if (a % kTicksPerSecond != 0) text += format(".%07" PRIu64, a % kTicksPerSecond);
    return text;
}

// The decimal in positional notation with its scale; "double:<value>" for the
// marker record, which managed code would turn into a decimal itself.
std::string decimal_text(const DecimalRecord& d) {
    if (d.flags == 1) {
        double value = 0;
        std::memcpy(&value, &d, sizeof value);
        return format("double:%.17G", value);  // as the runtime's "G17" writes it
    }
    if ((d.flags & ~0x80FF0000u) != 0 || ((d.flags >> 16) & 0xFFu) > 28) return format("invalid:%08x", d.flags);
    unsigned __int128 mantissa = (static_cast<unsigned __int128>(d.hi) << 64) |
                                 (static_cast<unsigned __int128>(d.mid) << 32) | d.lo;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mantissa % 10)));
        mantissa /= 10;
    } while (mantissa != 0);
    const std::size_t scale = (d.flags >> 16) & 0xFFu;
    if (digits.size() <= scale) digits.insert(0, scale - digits.size() + 1, '0');
    if (scale != 0) digits.insert(digits.size() - scale, ".");
    if ((d.flags & 0x80000000u) != 0) digits.insert(0, "-");
    return digits;
}

// ---- members -------------------------------------------------------------------

PyObj missing_callback() {
    raise_managed("System.InvalidOperationException", "callback table not handed over");
    return nullptr;
}

// A slot or form outside those a member serves, refused before any table is read.
PyObj out_of_range(const char* parameter) {
    raise_managed("System.ArgumentOutOfRangeException",
                  ("Specified argument was out of the range of valid values.\nParameter name: " + std::string(parameter)).c_str());
    return nullptr;
}

bool read_slot_served(std::int32_t slot) { return slot >= kReadDecimal && slot <= kReadTimeSpan; }
bool write_slot_served(std::int32_t slot) { return slot >= kWriteDecimal && slot <= kWriteTimeSpan; }

// A decimal read from Python as the managed side holds it: a double the
// record carries becomes a decimal as the runtime converts it.
bool managed_decimal(DecimalRecord* d) {
    if (d->flags != 1) return true;
    double value = 0;
    std::memcpy(&value, d, sizeof value);
    DecimalBits bits{};
    if (!decimal_from_double(value, &bits)) return false;
    *d = DecimalRecord{bits.lo, bits.mid, bits.hi, bits.flags};
    return true;
}

// DescribeArg(form, record): an argument as a generated wrapper passes it.
PyObj DescribeArg(std::int32_t form, const void* record) noexcept {
    if (enter(kType, "DescribeArg", form, Opaque{record}).raised) return nullptr;
    switch (form) {
    case kFormDateTime: return build_str(datetime_text(*static_cast<const std::int64_t*>(record)));
    case kFormDateTimeOffset: return build_str(datetimeoffset_text(*static_cast<const DateTimeRecord*>(record)));
    case kFormTimeSpan: return build_str(timespan_text(*static_cast<const std::int64_t*>(record)));
    case kFormDecimal: return build_str(decimal_text(*static_cast<const DecimalRecord*>(record)));
    default: return out_of_range("form");
    }
}

// Read(value, slot) -> text: a Python value of a known kind read through the
// read table, as "<status>|<reading>"; null when the callback failed.
PyObj Read(PyObj value, std::int32_t slot) noexcept {
    if (enter(kType, "Read", Obj{value}, slot).raised) return nullptr;
    if (!read_slot_served(slot)) return out_of_range("slot");
    void*** tables = static_callbacks();
    if (!tables || !tables[0] || !tables[0][slot]) return missing_callback();
    std::int32_t status = 0;
    std::string text;
    switch (slot) {
    case kReadDecimal:
    case kReadDecimalTuple: {
        DecimalRecord d{0, 0, 0, 0};
        status = slot_of<ReadDecimal>(0, slot)(value, &d);
        text = decimal_text(d);
        break;
    }
    case kReadVersDateTime:
    case kReadVersTime: {
        DateTimeRecord r{0, 0};
        status = slot_of<ReadTwoWords>(0, slot)(value, &r);
        text = status == 2 ? datetimeoffset_text(r) : datetime_text(r.word);
        break;
    }
    case kReadVersDate: {
        std::int64_t word = 0;
        status = slot_of<ReadWord>(0, slot)(value, &word);
        text = datetime_text(word);
        break;
    }
    case kReadTimeSpan: {
        std::int64_t ticks = 0;
        status = slot_of<ReadWord>(0, slot)(value, &ticks);
        text = timespan_text(ticks);
        break;
    }
    default: return out_of_range("slot");
    }
    if (status == 0) return nullptr;  // the callback left its Python error
    return build_str(format("%d|", status) + text);
}

// Echo(value, slot): reads a Python value through the read table into a
// managed value and builds it again through the write table, as a boxed
// managed value handed back would be. Making the managed value can fail as
// the runtime's does (a DateTimeOffset it cannot hold).
PyObj Echo(PyObj value, std::int32_t slot) noexcept {
    if (enter(kType, "Echo", Obj{value}, slot).raised) return nullptr;
    if (!read_slot_served(slot)) return out_of_range("slot");
    void*** tables = static_callbacks();
    if (!tables || !tables[0] || !tables[1] || !tables[0][slot]) return missing_callback();
    switch (slot) {
    case kReadDecimal:
    case kReadDecimalTuple: {
        DecimalRecord d{0, 0, 0, 0};
        if (slot_of<ReadDecimal>(0, slot)(value, &d) != 1 || !managed_decimal(&d)) return nullptr;
        return slot_of<WriteDecimal>(1, kWriteDecimal)(&d);
    }
    case kReadVersDateTime:
    case kReadVersTime: {
        DateTimeRecord r{0, 0};
        switch (slot_of<ReadTwoWords>(0, slot)(value, &r)) {
        case 1: return slot_of<WriteDateTime>(1, kWriteDateTime)(&r);
        case 2:
            if (!check_date_time_offset(r.word, r.offset)) return nullptr;
            return slot_of<WriteDateTime>(1, kWriteDateTimeOffset)(&r);
        default: return nullptr;
        }
    }
    case kReadVersDate: {
        DateTimeRecord r{0, 0};
        if (slot_of<ReadWord>(0, slot)(value, &r.word) != 1) return nullptr;
        return slot_of<WriteDateTime>(1, kWriteDateTime)(&r);
    }
    case kReadTimeSpan: {
        std::int64_t ticks = 0;
        if (slot_of<ReadWord>(0, slot)(value, &ticks) != 1) return nullptr;
        return slot_of<WriteTicks>(1, kWriteTimeSpan)(ticks);
    }
    default: return out_of_range("slot");
    }
}

// Make(slot, a, b, c, d): a managed value handed back through the write table.
// DateTime results and DateTimeOffsets take (word, offset) from a and b, a
// TimeSpan its ticks from a, a decimal its four integers from a to d as
// decimal.GetBits gives them (flags no decimal has are refused).
PyObj Make(std::int32_t slot, std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) noexcept {
    if (enter(kType, "Make", slot, a, b, c, d).raised) return nullptr;
    if (!write_slot_served(slot)) return out_of_range("slot");
    void*** tables = static_callbacks();
    if (!tables || !tables[1] || !tables[1][slot]) return missing_callback();
    switch (slot) {
    case kWriteDecimal: {
        // The module takes the mantissa of the record apart: a copy it may keep.
        DecimalRecord record{static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b),
                             static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(d)};
        if (!check_decimal_bits(DecimalBits{record.lo, record.mid, record.hi, record.flags})) return nullptr;
        return slot_of<WriteDecimal>(1, slot)(&record);
    }
    case kWriteDateTime:
    case kWriteDateTimeOffset: {
        const DateTimeRecord record{a, b};
        return slot_of<WriteDateTime>(1, slot)(&record);
    }
    case kWriteTimeSpan: return slot_of<WriteTicks>(1, slot)(a);
    default: return out_of_range("slot");
    }
}

const MemberTable members{
    {kType, "DescribeArg", reinterpret_cast<void*>(&DescribeArg)},
    {kType, "Read", reinterpret_cast<void*>(&Read)},
    {kType, "Echo", reinterpret_cast<void*>(&Echo)},
    {kType, "Make", reinterpret_cast<void*>(&Make)},
};

}  // namespace
