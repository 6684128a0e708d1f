#pragma once

// What the runtime's own value types do when managed code makes them from an
// exchange form: the checks and conversions of System.Decimal and
// System.DateTimeOffset, with the exceptions the runtime raises. A member
// that makes such a value calls these; a false result means the managed
// exception was reported.

#include <cstdint>

namespace tovrin_standin::interop {

// The four integers of decimal.GetBits: mantissa low, middle, high, flags.
struct DecimalBits {
    std::uint32_t lo, mid, hi, flags;
};

// new decimal(int[]): the flags hold a scale up to 28 and a sign, nothing else.
bool check_decimal_bits(const DecimalBits& bits);

// new decimal(double): 15 significant digits at most, at most 28 decimal
// places, no trailing zeros; OverflowException beyond the decimal's range.
bool decimal_from_double(double value, DecimalBits* bits);

// new DateTimeOffset(clockTicks, offset): an offset of whole minutes within
// 14 hours, and a UTC time (clock minus offset) within the calendar.
bool check_date_time_offset(std::int64_t clock_ticks, std::int64_t offset);

}  // namespace tovrin_standin::interop
