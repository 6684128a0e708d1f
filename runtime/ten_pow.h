// Powers of ten for the decimal builders.
#pragma once

#include <cstdint>

namespace tovrin {

struct TenPow {
    // 10^n in 64 bits; the builders ask for n up to 9, so it never overflows there.
    static uint64_t pow(unsigned n) noexcept;
};

}  // namespace tovrin
