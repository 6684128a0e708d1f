/*
 * Raises ten to a power by squaring, with one multiplication per set bit.
 */
#include "runtime/ten_pow.h"

namespace tovrin {

uint64_t TenPow::pow(unsigned n) noexcept {
    uint64_t result = 1;
    uint64_t base = 10;
    while (n != 0) {
        if ((n & 1u) != 0) result *= base;
        n >>= 1;
        if (n != 0) base *= base;
    }
    return result;
}

}  // namespace tovrin
