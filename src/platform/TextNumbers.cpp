/*
 * Reads a leading decimal number from UTF-16 or 8-bit text through one shared template; the two
 * overloads differ in how they fetch a unit and in what they take for white space.
 */
#include "TextNumbers.h"

#include <limits>

namespace platform {

namespace {

// `unit(i)` is the character code at i, `isSpace` tells white space.
template <class Unit, class IsSpace> int32_t Leading(qsizetype size, Unit unit, IsSpace isSpace)
{
    qsizetype i = 0;
    while (i < size && isSpace(unit(i))) {
        ++i;
    }
    bool negative = false;
    if (i < size && (unit(i) == '+' || unit(i) == '-')) {
        negative = unit(i) == '-';
        ++i;
    }
    int64_t value = 0;
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < size && unit(i) >= '0' && unit(i) <= '9'; ++i) {
        // Clamped at each digit, so that long input cannot overflow; the cap 2147483648 is one
        // above the largest result because its negation is the smallest: "-9999999999" gives
        // -2147483648.
        value = std::min(value * 10 + (unit(i) - '0'), limit);
    }
    if (negative) {
        return static_cast<int32_t>(-value);
    }
    return static_cast<int32_t>(std::min(value, limit - 1));
}

} // namespace

int32_t LeadingInteger(QStringView text)
{
    return Leading(
        text.size(), [text](qsizetype i) { return int{text[i].unicode()}; },
        [](int unit) { return QChar(char16_t(unit)).isSpace(); });
}

int32_t LeadingInteger(QByteArrayView text)
{
    // Through unsigned char, so that bytes above 127 do not turn negative.
    return Leading(
        text.size(), [text](qsizetype i) { return int{static_cast<unsigned char>(text[i])}; },
        [](int unit) { return unit == ' ' || (unit >= '\t' && unit <= '\r'); });
}

} // namespace platform
