#include "tovrin_standin/managed_values.h"

#include "tovrin_standin/interop.h"

#include <cmath>

namespace tovrin_standin::interop {

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr int kMaxScale = 28;
constexpr std::int64_t kTicksPerMinute = 600000000;
constexpr std::int64_t kMaxOffset = 14 * 60 * kTicksPerMinute;
constexpr std::int64_t kMaxTicks = 3155378975999999999;

constexpr double kPowersOfTen[kMaxScale + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14,
    1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28,
};

void set_mantissa(unsigned __int128 mantissa, DecimalBits* bits) {
    bits->lo = static_cast<std::uint32_t>(mantissa);
    bits->mid = static_cast<std::uint32_t>(mantissa >> 32);
    bits->hi = static_cast<std::uint32_t>(mantissa >> 64);
}

}  // namespace

bool check_decimal_bits(const DecimalBits& bits) {
    if ((bits.flags & ~(kSignBit | 0x00FF0000u)) == 0 && ((bits.flags >> 16) & 0xFFu) <= kMaxScale) return true;
    raise_managed("System.ArgumentException",
                  "Decimal byte array constructor requires an array of length four containing valid decimal bytes.");
    return false;
}

// The runtime's conversion, step for step, since its results differ from a
// correctly rounded one in the last digit now and then: the power of ten is
// estimated from the binary exponent, the value scaled by it in double
// precision (once more by ten when that left fewer than 15 digits), and the
// scaled value rounded half to even to an integer.
bool decimal_from_double(double value, DecimalBits* bits) {
    *bits = DecimalBits{0, 0, 0, 0};
    if (value == 0 || std::isnan(value)) return true;  // no NaN reaches here: the module refuses it first
    int exponent = 0;
    std::frexp(value, &exponent);  // |value| = m * 2^exponent, 0.5 <= m < 1
    if (exponent < -94) return true;  // below 1E-29: zero
    if (exponent > 96 || std::isinf(value)) {
        raise_managed("System.OverflowException", "Value was either too large or too small for a Decimal.");
        return false;
    }
    double scaled = std::fabs(value);
    int power = 14 - ((exponent * 19728) >> 16);  // 19728 / 2^16: log10(2)
    if (power >= 0) {
        if (power > kMaxScale) power = kMaxScale;
        scaled *= kPowersOfTen[power];
    } else if (power != -1 || scaled >= 1e15) {
        scaled /= kPowersOfTen[-power];
    } else {
        power = 0;
    }
    if (scaled < 1e14 && power < kMaxScale) {
        scaled *= 10;
        ++power;
    }
    auto mantissa = static_cast<std::uint64_t>(scaled);
    const double rest = scaled - static_cast<double>(mantissa);
    if (rest > 0.5 || (rest == 0.5 && (mantissa & 1) != 0)) ++mantissa;
    if (mantissa == 0) return true;
    unsigned __int128 wide = mantissa;
    if (power < 0) {
        for (; power < 0; ++power) wide *= 10;
        if (wide >> 96 != 0) {
            raise_managed("System.OverflowException", "Value was either too large or too small for a Decimal.");
            return false;
        }
    } else {
        // Trailing zeros go, as far as the scaling put them there.
        for (int strip = power < 14 ? power : 14; strip > 0 && wide % 10 == 0; --strip, --power) wide /= 10;
    }
    set_mantissa(wide, bits);
    bits->flags = static_cast<std::uint32_t>(power) << 16 | (value < 0 ? kSignBit : 0u);
    return true;
}

bool check_date_time_offset(std::int64_t clock_ticks, std::int64_t offset) {
    if (offset % kTicksPerMinute != 0) {
        raise_managed("System.ArgumentException", "Offset must be specified in whole minutes.\nParameter name: offset");
        return false;
    }
    if (offset < -kMaxOffset || offset > kMaxOffset) {
        raise_managed("System.ArgumentOutOfRangeException",
                      "Offset must be within plus or minus 14 hours.\nParameter name: offset");
        return false;
    }
    const std::int64_t utc = clock_ticks - offset;
    if (utc < 0 || utc > kMaxTicks) {
        raise_managed("System.ArgumentOutOfRangeException",
                      "The UTC time represented when the offset is applied must be between year 0 and 10,000.\n"
                      "Parameter name: offset");
        return false;
    }
    return true;
}

}  // namespace tovrin_standin::interop
