#include "FixedText.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace platform {

QString FixedText(double value, int decimals)
{
    constexpr std::array<uint64_t, 4> kPowersOfTen = {1, 10, 100, 1000};
    if (!(value >= 0 && value < 0x1p53) || std::signbit(value) || decimals < 0 ||
        decimals >= static_cast<int>(kPowersOfTen.size())) {
        return QString::number(value, 'f', decimals);
    }
    // value = mantissa * 2^-shift exactly, with a shift of 0 or more below 2^53.
    const auto bits = std::bit_cast<uint64_t>(value);
    const auto biased = static_cast<int>(bits >> 52 & 0x7ff);
    const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    const uint64_t mantissa = biased == 0 ? fraction : fraction | uint64_t{1} << 52;
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    // Below 2^63: the mantissa has 53 bits, a thousand takes 10.
    const uint64_t scaled = mantissa * kPowersOfTen[static_cast<size_t>(decimals)];
    uint64_t rounded = 0;
    if (shift == 0) {
        rounded = scaled;
    } else if (shift < 64) {
        // The first bit shifted out is the half.
        rounded = (scaled >> shift) + ((scaled >> (shift - 1)) & 1);
    } // else below a half: 0

    // The digits, with the point before the last `decimals` of them and at least one before it.
    std::array<char, 32> text{};
    auto end = text.size();
    auto start = end;
    for (int place = 0; rounded != 0 || place <= decimals; ++place) {
        if (place == decimals && decimals > 0) {
            text[--start] = '.';
        }
        text[--start] = static_cast<char>('0' + rounded % 10);
        rounded /= 10;
    }
    return QString::fromLatin1(text.data() + start, static_cast<qsizetype>(end - start));
}

} // namespace platform
