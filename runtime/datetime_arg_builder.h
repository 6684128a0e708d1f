// Calendar breakdown of the managed DateTime word.
//
// The word holds the ticks (100 ns) since 0001-01-01 00:00:00 of the proleptic
// Gregorian calendar in bits 0 to 61 and the kind in bits 62 and 63.
#pragma once

#include <cstdint>

namespace tovrin {

class DateTimeArgBuilder {
public:
    static constexpr int32_t kKindUnspecified = 0;
    static constexpr int32_t kKindUtc = 1;
    static constexpr int32_t kKindLocal = 2;  // 3 is read as local too

    static constexpr int64_t kTicksPerMicrosecond = 10;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerMinute = 600000000;
    static constexpr int64_t kTicksPerHour = 36000000000;
    static constexpr int64_t kTicksPerDay = 864000000000;
    // 9999-12-31 23:59:59.9999999
    static constexpr int64_t kMaxTicks = 3155378975999999999;
    static constexpr uint64_t kTicksMask = (uint64_t{1} << 62) - 1;

    DateTimeArgBuilder() = default;
    explicit DateTimeArgBuilder(int64_t word) noexcept { from_ticks(word); }

    static bool is_leap_year(int32_t year) noexcept;

    // The clock fields as ticks, without the kind; false when a field is out of
    // range or the result lies beyond the largest DateTime.
    bool to_ticks_non_kind(int64_t* out) const noexcept;
    // The fields with the kind bits.
    bool to_ticks(int64_t* out) const noexcept;
    // The fields taken as a clock time at `offset` (ticks east of UTC), moved to
    // UTC; false when the UTC time leaves the DateTime range.
    bool to_utc_ticks(int64_t offset, int64_t* out) const noexcept;
    // A time of day at `offset`, moved to UTC and wrapped into the first day.
    bool to_time_ticks(int64_t offset, int64_t* out) const noexcept;
    // ORs the kind into bits 62 and 63 of `out`.
    void add_shift(int64_t* out) const noexcept;
    void from_ticks(int64_t word) noexcept;

    int32_t kind = kKindUnspecified;
    int32_t year = 1;
    int32_t month = 1;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t microsecond = 0;

    static const int32_t m_days_to_month365[13];
    static const int32_t m_days_to_month366[13];
};

}  // namespace tovrin
