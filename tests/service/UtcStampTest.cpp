/*
 * Checks that UtcStamp writes a system_clock time as a UTC date and time to the second, comparing
 * each row's time with its exact text.
 */
#include "service/UtcStamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

struct StampCase
{
    // Also becomes part of the test's name, so it must be unique and free of spaces.
    const char* name;
    system_clock::time_point time;
    const char* stamp;
};

void PrintTo(const StampCase& c, std::ostream* out)
{
    *out << c.name;
}

class UtcStampTest : public ::testing::TestWithParam<StampCase>
{
};

TEST_P(UtcStampTest, IsTheWholeSecondInUtc)
{
    EXPECT_EQ(UtcStamp(GetParam().time), GetParam().stamp);
}

// `since` counts from midnight UTC of `day`.
system_clock::time_point At(sys_days day, system_clock::duration since)
{
    return system_clock::time_point(day) + since;
}

// One millisecond before the epoch must round down to second -1, which is 23:59:59; cutting toward
// zero would give 1970-01-01T00:00:00Z.
INSTANTIATE_TEST_SUITE_P(
    Times, UtcStampTest,
    ::testing::Values(
        StampCase{"Epoch", system_clock::time_point{}, "1970-01-01T00:00:00Z"},
        StampCase{"ChristmasMorning", At(2026y / 12 / 25, 5h + 40min + 1s), "2026-12-25T05:40:01Z"},
        // The fraction is cut, never rounded up into the next second, or day.
        StampCase{"LastMillisecondOfALeapDay", At(2024y / 2 / 29, 24h - 1ms), "2024-02-29T23:59:59Z"},
        StampCase{"NewYear", At(2027y / 1 / 1, 0s), "2027-01-01T00:00:00Z"},
        StampCase{"BeforeTheEpoch", system_clock::time_point{} - 1ms, "1969-12-31T23:59:59Z"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
