/*
 * Converts between timedelta fields and ticks of 100 ns. On the way to ticks the signs of the
 * fields are made to agree, then the range is tested, and only then is the product formed, so
 * fields within timedelta's ranges cannot overflow it.
 */
#include "runtime/timespan_arg_builder.h"

namespace tovrin {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;
// The whole seconds and the further microseconds of the largest TimeSpan that
// a microsecond count can reach: 9223372036854775800 ticks.
constexpr int64_t kMaxSeconds = 922337203685;
constexpr int32_t kMaxMicrosecondsAtMaxSeconds = 477580;

}  // namespace

void TimeSpanArgBuilder::normalize() noexcept {
    if (days >= 0) return;
    days += 1;
    // Days -1, seconds 86399 and microseconds 999999 give t = -1, hence days 0, seconds 0 and
    // microseconds -1. Division and remainder both truncate toward zero, which keeps the signs
    // alike.
    const int64_t t = int64_t{seconds} * kMicrosecondsPerSecond + microseconds -
                      kSecondsPerDay * kMicrosecondsPerSecond;
    seconds = static_cast<int32_t>(t / kMicrosecondsPerSecond);
    microseconds = static_cast<int32_t>(t % kMicrosecondsPerSecond);
}

bool TimeSpanArgBuilder::is_overflow(int64_t total_seconds, int32_t us) noexcept {
    if (total_seconds < -kMaxSeconds || total_seconds > kMaxSeconds) return true;
    if (total_seconds == -kMaxSeconds || total_seconds == kMaxSeconds) {
        return us < -kMaxMicrosecondsAtMaxSeconds || us > kMaxMicrosecondsAtMaxSeconds;
    }
    return false;
}

bool TimeSpanArgBuilder::to_ticks(int64_t* out) noexcept {
    normalize();
    const int64_t total_seconds = int64_t{days} * kSecondsPerDay + seconds;
    if (is_overflow(total_seconds, microseconds)) return false;
    *out = (total_seconds * kMicrosecondsPerSecond + microseconds) * 10;
    return true;
}

void TimeSpanArgBuilder::from_ticks(int64_t ticks) noexcept {
    constexpr int64_t kTicksPerSecond = 10000000;
    constexpr int64_t kTicksPerDay = 864000000000;
    const int64_t d = ticks / kTicksPerDay;
    days = static_cast<int32_t>(d);
    // Every part keeps the sign of ticks: -15 ticks give 0 days, 0 seconds and -1 microsecond.
    seconds = static_cast<int32_t>(ticks / kTicksPerSecond - d * kSecondsPerDay);
    microseconds = static_cast<int32_t>(ticks / 10 - (ticks / kTicksPerSecond) * kMicrosecondsPerSecond);
}

}  // namespace tovrin
