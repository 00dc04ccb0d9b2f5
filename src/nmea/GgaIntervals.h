#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace nmea {

// One interval that the position may be sent to the caster again at, and its entry in the pick list.
struct GgaInterval
{
    int32_t seconds; // 0 sends it once
    const char* text;
};

// clang-format off
constexpr GgaInterval kGgaIntervals[] = {
    {0,  "once"},
    {5,  "5 s"},
    {10, "10 s"},
    {30, "30 s"},
    {60, "60 s"},
};
// clang-format on

constexpr int32_t kDefaultGgaInterval = 10;

// The pick list's index of `seconds`, or -1 when it offers no such interval.
constexpr int GgaIntervalIndex(int32_t seconds)
{
    const auto* found =
        std::find_if(std::begin(kGgaIntervals), std::end(kGgaIntervals),
                     [seconds](const GgaInterval& interval) { return interval.seconds == seconds; });
    return found == std::end(kGgaIntervals) ? -1 : static_cast<int>(found - std::begin(kGgaIntervals));
}

} // namespace nmea
