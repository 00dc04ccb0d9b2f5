/*
 * Holds rtcm::SinCos against the C library's sine and cosine. Chosen angles and a fine sweep may
 * differ from the library by one double, while large and non-finite angles must give just what the
 * library gives.
 */
#include "rtcm/Trigonometry.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The double itself, or its neighbour towards `value`.
bool WithinOneStep(double value, double expected)
{
    // nextafter moves one double from `expected` towards `value`, so it returns `value` only if
    // the two are neighbours. A NaN on either side fails both comparisons.
    return value == expected || value == std::nextafter(expected, value);
}

struct AngleCase
{
    const char* name;
    double radians;

    friend void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }
};

class SinCosTest : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(SinCosTest, IsTheLibrarysValueOrTheNextDouble)
{
    const double radians = GetParam().radians;
    const rtcm::SineCosine result = rtcm::SinCos(radians);
    EXPECT_PRED2(WithinOneStep, result.sine, std::sin(radians));
    EXPECT_PRED2(WithinOneStep, result.cosine, std::cos(radians));
    // Zero and negative zero compare equal above, so only the sign bit shows that the sine of -0.0
    // stays negative.
    EXPECT_EQ(std::signbit(result.sine), std::signbit(std::sin(radians)));
}

// kPi is itself rounded, so the cosine of kPi / 2 is about 6.1e-17 and not 0, and must still match
// to one double.
INSTANTIATE_TEST_SUITE_P(
    Angles, SinCosTest,
    ::testing::Values(AngleCase{"Zero", 0.0}, AngleCase{"NegativeZero", -0.0},
                      AngleCase{"Smallest", std::numeric_limits<double>::denorm_min()},
                      AngleCase{"Tiny", 1e-300}, AngleCase{"AQuarterTurnInEighths", kPi / 4},
                      AngleCase{"QuarterTurn", kPi / 2}, AngleCase{"HalfTurn", kPi},
                      AngleCase{"NegativeHalfTurn", -kPi}, AngleCase{"ThreeQuarterTurns", 1.5 * kPi},
                      AngleCase{"FullTurn", 2 * kPi}, AngleCase{"JustInsideTheRange", 1e6},
                      AngleCase{"NegativeJustInsideTheRange", -999999.5}),
    test::CaseName());

// Where the program's own series does not reach, the library answers, infinities and NaN included.
TEST(SinCosRangeTest, BeyondAMillionRadiansAndNotFiniteTheLibraryAnswers)
{
    for (const double radians : {1e6 + 1, -3e9, 1e300}) {
        const rtcm::SineCosine result = rtcm::SinCos(radians);
        EXPECT_EQ(result.sine, std::sin(radians)) << radians;
        EXPECT_EQ(result.cosine, std::cos(radians)) << radians;
    }
    for (const double radians : {kInfinity, -kInfinity, std::numeric_limits<double>::quiet_NaN()}) {
        const rtcm::SineCosine result = rtcm::SinCos(radians);
        // NaN equals nothing, itself included, so equality with the library cannot be tested here.
        EXPECT_TRUE(std::isnan(result.sine)) << radians;
        EXPECT_TRUE(std::isnan(result.cosine)) << radians;
    }
}

// Every latitude and longitude to a thousandth of a degree: never more than the next double from
// the library's value, and that only rarely, so that positions convert as they did with it.
TEST(SinCosRangeTest, AgreesWithTheLibraryOverAllLatitudesAndLongitudes)
{
    int differing = 0;
    int count = 0;
    for (int step = -180000; step <= 180000; ++step) {
        const double radians = step * 0.001 * (kPi / 180);
        const rtcm::SineCosine result = rtcm::SinCos(radians);
        // ASSERT ends the sweep at the first bad step instead of reporting up to 360001 of them.
        ASSERT_PRED2(WithinOneStep, result.sine, std::sin(radians)) << step;
        ASSERT_PRED2(WithinOneStep, result.cosine, std::cos(radians)) << step;
        differing += (result.sine != std::sin(radians)) + (result.cosine != std::cos(radians));
        count += 2;
    }
    // The sweep makes 720002 comparisons, so fewer than 3600 of them, half a percent, may differ.
    EXPECT_LT(differing, count / 200);
}

} // namespace
