#include "rtcm/Trigonometry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace rtcm {

namespace {

// Extended precision where the compiler has it (x87 on x86-64), computed in place: the result
// rounds to the nearest double nearly always.
using Real = long double;

constexpr double kLargest = 1e6;
// π/2 in three parts; the first two have 33 significant bits, so that their products with a
// quadrant count below 2^20 are exact.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 2.0222662487959506e-21;

// Taylor series on |x| <= π/4, in x²: the first term left out is below 1e-21.
constexpr Real kSine[] = {1,
                          -1.0L / 6,
                          1.0L / 120,
                          -1.0L / 5040,
                          1.0L / 362880,
                          -1.0L / 39916800,
                          1.0L / 6227020800,
                          -1.0L / 1307674368000,
                          1.0L / 355687428096000,
                          -1.0L / 121645100408832000};
constexpr Real kCosine[] = {1,
                            -1.0L / 2,
                            1.0L / 24,
                            -1.0L / 720,
                            1.0L / 40320,
                            -1.0L / 3628800,
                            1.0L / 479001600,
                            -1.0L / 87178291200,
                            1.0L / 20922789888000,
                            -1.0L / 6402373705728000};

template <size_t N> Real Series(const Real (&coefficients)[N], Real y)
{
    Real sum = coefficients[N - 1];
    for (size_t i = N - 1; i-- > 0;) {
        sum = sum * y + coefficients[i];
    }
    return sum;
}

} // namespace

SineCosine SinCos(double radians)
{
    if (!(std::abs(radians) <= kLargest)) {
        return {std::sin(radians), std::cos(radians)};
    }
    if (radians == 0) {
        return {radians, 1};
    }
    // The nearest multiple of π/2, and what is left of the angle beyond it.
    const auto quadrant = static_cast<int32_t>(radians * (2 / std::numbers::pi) + (radians < 0 ? -0.5 : 0.5));
    const Real rest = ((Real{radians} - Real{quadrant * kHalfPi1}) - Real{quadrant * kHalfPi2}) -
                      Real{static_cast<double>(quadrant)} * kHalfPi3;
    const Real square = rest * rest;
    const auto sine = static_cast<double>(rest * Series(kSine, square));
    const auto cosine = static_cast<double>(Series(kCosine, square));
    switch (quadrant & 3) {
    case 0:
        return {sine, cosine};
    case 1:
        return {cosine, -sine};
    case 2:
        return {-sine, -cosine};
    default:
        return {-cosine, sine};
    }
}

} // namespace rtcm
