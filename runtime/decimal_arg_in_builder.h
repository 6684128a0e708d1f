// Reads the managed 16-byte decimal as decimal digits, scale and sign.
#pragma once

#include <cstdint>

#include "runtime/decimal_arg_out_builder.h"

namespace tovrin {

class DecimalArgInBuilder {
public:
    static constexpr int32_t kMaxDigits = 29;  // 2^96 - 1 has 29 digits

    // Consumes the source's mantissa: its three mantissa integers are zero
    // afterwards, so callers hand over a record they no longer need.
    explicit DecimalArgInBuilder(DecimalRecord* source) noexcept { assign(source); }

    void assign(DecimalRecord* source) noexcept;

    // The digits, most significant first (a zero mantissa is the single digit 0).
    const uint8_t* mantissa_cbegin() const noexcept { return m_digits; }
    int32_t mantissa_length() const noexcept { return m_length; }
    // The scale: the power of ten the mantissa is divided by.
    int32_t exponent() const noexcept { return m_exponent; }
    int32_t sign() const noexcept { return m_sign; }

private:
    DecimalRecord* m_source = nullptr;
    uint8_t m_digits[kMaxDigits] = {};
    int32_t m_length = 0;
    int32_t m_exponent = 0;
    int32_t m_sign = 0;
};

}  // namespace tovrin
