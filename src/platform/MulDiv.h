#pragma once

#include <cstdint>

namespace platform {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero. Returns -1 when c is 0 or the result does not fit in
// 32 bits, as the Windows function of the same name does.
constexpr int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t num = std::int64_t(a) * b;
    const std::int64_t den = c;
    const bool negative = (num < 0) != (den < 0);
    const std::uint64_t n = num < 0 ? std::uint64_t(-num) : std::uint64_t(num);
    const std::uint64_t d = den < 0 ? std::uint64_t(-den) : std::uint64_t(den);
    const std::uint64_t q = (n + d / 2) / d; // d/2 rounds halves up in magnitude
    if (q > std::uint64_t(INT32_MAX) + (negative ? 1 : 0))
        return -1;
    return negative ? int(-std::int64_t(q)) : int(q);
}

} // namespace platform
