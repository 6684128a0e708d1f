/*
 * Unpacks a decimal record into digits, scale and sign. The digits come from repeated division of
 * the mantissa by ten, last digit first, and are then reversed.
 */
#include "runtime/decimal_arg_in_builder.h"

#include <algorithm>
#include <initializer_list>

namespace tovrin {

namespace {

// Divides the 96-bit mantissa by 10 in place and returns the remainder.
uint32_t divide_by_ten(DecimalRecord* record) {
    uint64_t rest = 0;
    for (uint32_t* limb : {&record->hi, &record->mid, &record->lo}) {
        // The rest is below 10, so each quotient fits 32 bits. With mid 1 and lo 0, the rest 1
        // moves down and 4294967296 yields 429496729, remainder 6.
        const uint64_t current = (rest << 32) | *limb;
        *limb = static_cast<uint32_t>(current / 10);
        rest = current % 10;
    }
    return static_cast<uint32_t>(rest);
}

bool is_zero(const DecimalRecord* record) { return record->lo == 0 && record->mid == 0 && record->hi == 0; }

}  // namespace

void DecimalArgInBuilder::assign(DecimalRecord* source) noexcept {
    m_source = source;
    m_exponent = static_cast<int32_t>((source->flags >> 16) & 0xffu);
    m_sign = (source->flags & DecimalArgOutBuilder::kSignBit) != 0 ? 1 : 0;
    m_length = 0;
    if (is_zero(source)) {
        m_digits[m_length++] = 0;
        return;
    }
    while (!is_zero(source) && m_length < kMaxDigits) {
        m_digits[m_length++] = static_cast<uint8_t>(divide_by_ten(source));
    }
    std::reverse(m_digits, m_digits + m_length);
}

}  // namespace tovrin
