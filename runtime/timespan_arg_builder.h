// The fields of a Python timedelta against the managed TimeSpan (signed 64-bit
// ticks of 100 ns).
#pragma once

#include <cstdint>

namespace tovrin {

class TimeSpanArgBuilder {
public:
    TimeSpanArgBuilder() = default;
    explicit TimeSpanArgBuilder(int64_t ticks) noexcept { from_ticks(ticks); }

    // False when the span does not fit a TimeSpan.
    bool to_ticks(int64_t* out) noexcept;
    // Splits ticks into timedelta fields; the rest below a microsecond is
    // dropped toward zero.
    void from_ticks(int64_t ticks) noexcept;
    // Moves a negative day count's positive seconds and microseconds into the
    // days, so that all three fields share one sign.
    void normalize() noexcept;
    static bool is_overflow(int64_t total_seconds, int32_t microseconds) noexcept;

    int32_t days = 0;
    int32_t seconds = 0;
    int32_t microseconds = 0;
};

}  // namespace tovrin
