// Builds the managed 16-byte decimal in place from decimal digits, a 64-bit
// integer or a double.
#pragma once

#include <cstdint>

namespace tovrin {

// The managed decimal: an unsigned 96-bit mantissa (low, middle, high 32 bits)
// and a flags word with the scale in bits 16 to 23 and the sign in bit 31.
// Flags equal to 1, which no decimal has, mark a record whose first 8 bytes
// hold a double that the managed side turns into a decimal itself.
struct DecimalRecord {
    uint32_t lo;
    uint32_t mid;
    uint32_t hi;
    uint32_t flags;
};
static_assert(sizeof(DecimalRecord) == 16, "the managed decimal is 16 bytes");

class DecimalArgOutBuilder {
public:
    static constexpr int32_t kMaxScale = 28;
    static constexpr int32_t kMaxDigits = 29;
    static constexpr uint32_t kSignBit = 0x80000000u;
    static constexpr uint32_t kDoubleMarker = 1;

    // Zeroes the target: a failed build never leaves the caller's old value.
    explicit DecimalArgOutBuilder(DecimalRecord* target) noexcept;

    // round_position: the digit count at which the last digit received is
    // rounded away, or -1.
    void begin_accept_decimal(int32_t sign, int64_t exponent, int32_t round_position) noexcept;
    // Appends the next `digit_count` digits, worth `group_value`.
    void accept_decimal_mantissa(uint32_t group_value, int32_t digit_count) noexcept;
    // Writes the flags; false when the value does not fit.
    bool end_accept_decimal() noexcept;

    void accept_long(uint64_t magnitude, bool negative) noexcept;
    // False when the magnitude is 2^96 or more (infinities included).
    bool accept_double(double value) noexcept;

    // Whether mantissa x 100 + group_value would exceed 2^96 - 1.
    bool is_overflow_estimated(uint32_t group_value) const noexcept;
    bool is_zero() const noexcept;
    // mantissa = mantissa x multiplier + addend; a carry out of 96 bits sets
    // the overflow flag.
    void imul_and_add(uint32_t multiplier, uint32_t addend) noexcept;
    // Drops the last digit of group_value, rounding half to even on that digit
    // alone; `limit` is the half-way digit.
    static uint32_t round_last(uint32_t group_value, uint32_t limit) noexcept;
    // Multiplies a positive exponent into the mantissa; false on overflow.
    bool move_exponent_to_mantissa() noexcept;

    // (2^96 - 1) / 100, whose remainder is 35.
    static const DecimalRecord est_max_value;

private:
    DecimalRecord* m_target;
    bool m_overflow = false;
    int32_t m_round_position = -1;
    int64_t m_exponent = 0;
    int32_t m_sign = 0;
    int32_t m_digits = 0;
};

}  // namespace tovrin
