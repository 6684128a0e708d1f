/*
 * Converts between calendar fields and a 64-bit word of ticks with a kind on top. from_ticks
 * splits a word into the public fields. In the other direction to_ticks_non_kind checks the date
 * and counts the ticks; the other to_ functions build on it, move the result to UTC where asked,
 * and let add_shift put the kind back.
 */
#include "runtime/datetime_arg_builder.h"

namespace tovrin {

// Entry m counts the days of months 1 to m, so entry m - 1 is what lies before month m, and their
// difference is its length: 90 - 59 = 31 for March.
const int32_t DateTimeArgBuilder::m_days_to_month365[13] = {0,   31,  59,  90,  120, 151, 181,
                                                            212, 243, 273, 304, 334, 365};
const int32_t DateTimeArgBuilder::m_days_to_month366[13] = {0,   31,  60,  91,  121, 152, 182,
                                                            213, 244, 274, 305, 335, 366};

namespace {

constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;
constexpr int64_t kDaysPerYear = 365;

}  // namespace

bool DateTimeArgBuilder::is_leap_year(int32_t y) noexcept {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool DateTimeArgBuilder::to_ticks_non_kind(int64_t* out) const noexcept {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    const int32_t* days_to_month = is_leap_year(year) ? m_days_to_month366 : m_days_to_month365;
    if (day < 1 || day > days_to_month[month] - days_to_month[month - 1]) return false;

    const int64_t y = year - 1;
    // Whole years first, with their leap days, then the months and days before this one. For
    // 2000-03-01, y is 1999: 729635 + 499 - 19 + 4 + 60 + 1 - 1 = 730179.
    const int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + days_to_month[month - 1] + day - 1;
    // A leap second has no place in the managed clock: it is read as second 59.
    const int64_t sec = second == 60 ? 59 : second;
    const int64_t ticks = days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
                          sec * kTicksPerSecond + int64_t{microsecond} * kTicksPerMicrosecond;
    if (ticks > kMaxTicks) return false;
    *out = ticks;
    return true;
}

bool DateTimeArgBuilder::to_ticks(int64_t* out) const noexcept {
    if (!to_ticks_non_kind(out)) return false;
    add_shift(out);
    return true;
}

bool DateTimeArgBuilder::to_utc_ticks(int64_t offset, int64_t* out) const noexcept {
    int64_t ticks = 0;
    if (!to_ticks_non_kind(&ticks)) return false;
    // A utcoffset() of a subclass may return any span, so the difference is
    // taken with an overflow check.
    int64_t utc = 0;
    if (__builtin_sub_overflow(ticks, offset, &utc) || utc < 0 || utc > kMaxTicks) return false;
    *out = utc;
    add_shift(out);
    return true;
}

bool DateTimeArgBuilder::to_time_ticks(int64_t offset, int64_t* out) const noexcept {
    int64_t ticks = 0;
    if (!to_ticks_non_kind(&ticks)) return false;
    // Only the offset's part below a day matters for a time of day, and reducing it first keeps
    // the subtraction from overflowing. 01:00 at +02:00 gives -1 hour, which the lines below wrap
    // to 23:00.
    int64_t utc = ticks - offset % kTicksPerDay;
    utc %= kTicksPerDay;
    if (utc < 0) utc += kTicksPerDay;
    *out = utc;
    add_shift(out);
    return true;
}

void DateTimeArgBuilder::add_shift(int64_t* out) const noexcept {
    // Through unsigned arithmetic: kind 2 and 3 set the sign bit.
    const uint64_t word = static_cast<uint64_t>(*out) | (static_cast<uint64_t>(kind & 3) << 62);
    *out = static_cast<int64_t>(word);
}

void DateTimeArgBuilder::from_ticks(int64_t word) noexcept {
    const uint64_t bits = static_cast<uint64_t>(word);
    // The shift is done unsigned, so kind 3 arrives as 3 and not as -1.
    kind = static_cast<int32_t>(bits >> 62);
    const int64_t ticks = static_cast<int64_t>(bits & kTicksMask);

    int64_t n = ticks / kTicksPerDay;
    const int64_t y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int64_t y100 = n / kDaysPer100Years;
    // For 2000-12-31, n is 146096 here and the division gives 4. Held at 3, it leaves 36524 days,
    // then 24 four-year blocks and 1460 days, where y1 needs the same correction.
    if (y100 == 4) y100 = 3;  // the last day of a 400-year period
    n -= y100 * kDaysPer100Years;
    const int64_t y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int64_t y1 = n / kDaysPerYear;
    if (y1 == 4) y1 = 3;  // the last day of a leap year
    n -= y1 * kDaysPerYear;

    year = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int32_t day_of_year = static_cast<int32_t>(n);
    const int32_t* days_to_month = is_leap_year(year) ? m_days_to_month366 : m_days_to_month365;
    // No month is longer than 32 days, so day / 32 never overshoots.
    int32_t m = (day_of_year >> 5) + 1;
    while (day_of_year >= days_to_month[m]) ++m;
    month = m;
    day = day_of_year - days_to_month[m - 1] + 1;

    hour = static_cast<int32_t>(ticks / kTicksPerHour % 24);
    minute = static_cast<int32_t>(ticks / kTicksPerMinute % 60);
    second = static_cast<int32_t>(ticks / kTicksPerSecond % 60);
    // Ticks below a microsecond are dropped.
    microsecond = static_cast<int32_t>(ticks / kTicksPerMicrosecond % 1000000);
}

}  // namespace tovrin
