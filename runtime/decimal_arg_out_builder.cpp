/*
 * Builds a decimal record in place. For digits the order is begin_accept_decimal, then
 * accept_decimal_mantissa for each group from the most significant on, then end_accept_decimal,
 * which writes scale and sign. accept_long and accept_double each fill the record in one call.
 */
#include "runtime/decimal_arg_out_builder.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "runtime/ten_pow.h"

namespace tovrin {

const DecimalRecord DecimalArgOutBuilder::est_max_value = {687194767u, 4123168604u, 42949672u, 0u};

namespace {

constexpr uint32_t kEstMaxRemainder = 35;
constexpr uint32_t kGroupPower = 1000000000u;  // 10^9, the largest power of ten in 32 bits
constexpr int64_t kGroupDigits = 9;

}  // namespace

DecimalArgOutBuilder::DecimalArgOutBuilder(DecimalRecord* target) noexcept : m_target(target) {
    std::memset(m_target, 0, sizeof(DecimalRecord));
}

// Mantissa, digit count and overflow flag are not reset here, so a builder serves for one value
// built from digits.
void DecimalArgOutBuilder::begin_accept_decimal(int32_t sign, int64_t exponent, int32_t round_position) noexcept {
    m_sign = sign != 0 ? 1 : 0;
    m_exponent = exponent;
    m_round_position = round_position;
}

uint32_t DecimalArgOutBuilder::round_last(uint32_t group_value, uint32_t limit) noexcept {
    const uint32_t quotient = group_value / 10;
    const uint32_t dropped = group_value % 10;
    // 125 becomes 12 and 135 becomes 14: at the half-way digit an odd quotient goes up and an even
    // one stays.
    if (dropped > limit || (dropped == limit && (quotient & 1u) != 0)) return quotient + 1;
    return quotient;
}

void DecimalArgOutBuilder::accept_decimal_mantissa(uint32_t group_value, int32_t digit_count) noexcept {
    uint32_t g = group_value;
    // The multiplier must fit 32 bits, so a group has at most nine digits.
    uint32_t m = static_cast<uint32_t>(TenPow::pow(static_cast<unsigned>(digit_count)));
    m_digits += digit_count;
    if (m_digits == m_round_position) {
        g = round_last(g, 5);
        // The group is one digit shorter after rounding, so the mantissa moves up by one place
        // less.
        m /= 10;
        m_digits -= 1;
    }
    // The 29th digit may not fit 96 bits; a fractional one is given up then
    // rather than failing the whole value.
    if (m_digits == kMaxDigits && m_exponent < 0 && is_overflow_estimated(g)) {
        m_exponent += 1;
        g = round_last(g, 5);
        // Two digits such as 97 round to 10, which no longer fits the single place left: the carry
        // goes into the mantissa and a 0 is appended.
        if (g >= 10) {
            imul_and_add(1, 1);
            g = 0;
        }
        m = 10;
    }
    imul_and_add(m, g);
}

bool DecimalArgOutBuilder::is_overflow_estimated(uint32_t group_value) const noexcept {
    const DecimalRecord& e = est_max_value;
    const DecimalRecord& t = *m_target;
    if (t.hi != e.hi) return t.hi > e.hi;
    if (t.mid != e.mid) return t.mid > e.mid;
    if (t.lo != e.lo) return t.lo > e.lo;
    return group_value > kEstMaxRemainder;
}

bool DecimalArgOutBuilder::is_zero() const noexcept {
    return m_target->lo == 0 && m_target->mid == 0 && m_target->hi == 0;
}

void DecimalArgOutBuilder::imul_and_add(uint32_t multiplier, uint32_t addend) noexcept {
    uint64_t carry = addend;
    for (uint32_t* limb : {&m_target->lo, &m_target->mid, &m_target->hi}) {
        const uint64_t t = uint64_t{*limb} * multiplier + carry;
        *limb = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    // The flag is never cleared, so an overflow in an early group still fails end_accept_decimal.
    if (carry != 0) m_overflow = true;
}

bool DecimalArgOutBuilder::move_exponent_to_mantissa() noexcept {
    // The mantissa is not zero here, so at most four steps reach an overflow
    // whatever the exponent.
    while (m_exponent >= kGroupDigits) {
        // An exponent of 11 takes one step by 10^9, and the rest, 10^2, is multiplied in after the
        // loop.
        imul_and_add(kGroupPower, 0);
        if (m_overflow) return false;
        m_exponent -= kGroupDigits;
    }
    imul_and_add(static_cast<uint32_t>(TenPow::pow(static_cast<unsigned>(m_exponent))), 0);
    m_exponent = 0;
    return !m_overflow;
}

bool DecimalArgOutBuilder::end_accept_decimal() noexcept {
    if (m_overflow) return false;
    if (is_zero()) {
        // The managed zero keeps neither a sign nor trailing zeros.
        m_target->flags = 0;
        return true;
    }
    if (m_exponent > 0 && !move_exponent_to_mantissa()) return false;
    // The exponent is zero or negative by now. It has to be no lower than -kMaxScale, as the scale
    // is written unchecked.
    const uint32_t scale = static_cast<uint32_t>(-m_exponent);
    m_target->flags = (scale << 16) | (m_sign != 0 ? kSignBit : 0u);
    return true;
}

void DecimalArgOutBuilder::accept_long(uint64_t magnitude, bool negative) noexcept {
    m_target->lo = static_cast<uint32_t>(magnitude);
    m_target->mid = static_cast<uint32_t>(magnitude >> 32);
    m_target->hi = 0;
    m_target->flags = negative ? kSignBit : 0u;
}

bool DecimalArgOutBuilder::accept_double(double value) noexcept {
    // Written as a negated comparison so that NaN, which compares false, is refused too.
    if (!(std::fabs(value) < 0x1p96)) return false;
    std::memcpy(m_target, &value, sizeof(value));
    m_target->hi = 0;
    m_target->flags = kDoubleMarker;
    return true;
}

}  // namespace tovrin
