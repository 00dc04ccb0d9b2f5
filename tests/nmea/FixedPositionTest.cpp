/*
 * Checks how a fixed position becomes a GGA sentence and how three typed texts become a fixed
 * position. One table of positions feeds two tests: the exact bytes, and the reading back through
 * ParseGga. The first catches a change of layout, the second a sentence that its reader would take
 * for another position. The time of day is passed in as seconds, so no clock is involved.
 */
#include "nmea/FixedPosition.h"

#include "CaseName.h"
#include "nmea/GgaSentence.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using nmea::FixedPosition;

struct MakeCase
{
    const char* name;
    FixedPosition position;
    // 45296.78 is 12 h, 34 min and 56.78 s, written as 123456.78.
    double secondsOfDay;
    // The two hex digits after the star are the XOR of the characters between $ and *, so changing
    // a field needs a new checksum as well.
    QByteArray sentence;
};

void PrintTo(const MakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class MakeGgaTest : public ::testing::TestWithParam<MakeCase>
{
};

// The sentences and their checksums were made apart from the code under test.
TEST_P(MakeGgaTest, WritesTheSentenceByteForByte)
{
    EXPECT_EQ(nmea::MakeGga(GetParam().position, GetParam().secondsOfDay), GetParam().sentence);
}

// What the receiver's side reads of the sentence is the position it was made of.
TEST_P(MakeGgaTest, ReadsBackAsItsPosition)
{
    const QByteArray sentence = nmea::MakeGga(GetParam().position, GetParam().secondsOfDay);
    ASSERT_TRUE(sentence.endsWith("\r\n"));
    // ParseGga gets the sentence without its line end; the check before makes sure that the two
    // bytes taken off are CR and LF.
    const nmea::GgaResult result = nmea::ParseGga(QByteArrayView(sentence).chopped(2));
    ASSERT_EQ(result.kind, nmea::GgaParse::Fix);
    EXPECT_EQ(result.fix.quality, 1);
    EXPECT_EQ(result.fix.satellites, 12);
    // Tests presence, not value, so a latitude of 0 passes. Without it the lines below could
    // dereference an empty optional.
    ASSERT_TRUE(result.fix.latitude && result.fix.longitude && result.fix.height);
    // Ten-millionths of a minute are under 2e-9 degrees; the height has three decimals.
    EXPECT_NEAR(*result.fix.latitude, GetParam().position.latitude, 2e-9);
    EXPECT_NEAR(*result.fix.longitude, GetParam().position.longitude, 2e-9);
    // Half of the last decimal, plus a little for binary rounding: -12.3456 is written as -12.346,
    // which is 4e-4 off.
    EXPECT_NEAR(*result.fix.height, GetParam().position.height, 5e-4 + 1e-9);
}

// Degrees and minutes run together: 48.1173 is 48 degrees and 0.1173 * 60 = 7.038 minutes, hence
// 4807.0380000. A time of 86400 s is held at 235959.99 instead of starting the next day.
INSTANTIATE_TEST_SUITE_P(
    Positions, MakeGgaTest,
    ::testing::Values(
        MakeCase{"NorthEast",
                 {48.1173, 11.5166666, 545.4},
                 45296.78,
                 "$GPGGA,123456.78,4807.0380000,N,01130.9999960,E,1,12,1.0,545.400,M,0.000,M,,*5A\r\n"},
        MakeCase{"SouthWestAtMidnight",
                 {-33.8688, -151.2093, 58.123},
                 0,
                 "$GPGGA,000000.00,3352.1280000,S,15112.5580000,W,1,12,1.0,58.123,M,0.000,M,,*6E\r\n"},
        // Minutes that round to 60 carry into the degrees; the last centisecond of the day is floored.
        MakeCase{"MinutesCarryIntoDegrees",
                 {47.99999999999, -8.999999999999, -12.3456},
                 86399.999,
                 "$GPGGA,235959.99,4800.0000000,N,00900.0000000,W,1,12,1.0,-12.346,M,0.000,M,,*57\r\n"},
        // 0.29 is a little less than 0.29 in binary, and still 29 centiseconds.
        MakeCase{"ZeroAndInexactCentiseconds",
                 {0, 0, 0},
                 0.29,
                 "$GPGGA,000000.29,0000.0000000,N,00000.0000000,E,1,12,1.0,0.000,M,0.000,M,,*55\r\n"},
        MakeCase{"SouthPoleAndDateLineAtDayEnd",
                 {-90, 180, 100000},
                 86400,
                 "$GPGGA,235959.99,9000.0000000,S,18000.0000000,E,1,12,1.0,100000.000,M,0.000,M,,*73\r\n"}),
    test::CaseName());

struct ParseCase
{
    const char* name;
    const char* latitude;
    const char* longitude;
    const char* height;
    // No position has two meanings, told apart by valid: three blank texts are a valid way of
    // giving none, while a bad or partly filled set is an error.
    std::optional<FixedPosition> position;
    bool valid;
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseFixedPositionTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseFixedPositionTest, TakesThreeNumbersInRangeOrNone)
{
    const nmea::FixedPositionText parsed = nmea::ParseFixedPosition(QString::fromLatin1(GetParam().latitude),
                                                                    QString::fromLatin1(GetParam().longitude),
                                                                    QString::fromLatin1(GetParam().height));
    EXPECT_EQ(parsed.valid, GetParam().valid);
    EXPECT_EQ(parsed.position, GetParam().position);
}

// The limits themselves are in range: -90, 180 and 100000 pass, 90.0001 does not. "nan" and "inf"
// have their own cases because QString's number parsing accepts both words, and comparisons with
// NaN are false, so a plain check for too small or too large would let it through.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseFixedPositionTest,
    ::testing::Values(ParseCase{"AllEmpty", "", "", "", std::nullopt, true},
                      ParseCase{"OnlyBlanks", " ", "\t", " ", std::nullopt, true},
                      ParseCase{"Valid", "48.1173", "11.5166666", "545.4",
                                FixedPosition{48.1173, 11.5166666, 545.4}, true},
                      ParseCase{"ValidWithBlanksAndSigns", " -33.8688 ", "-151.2093", "-12",
                                FixedPosition{-33.8688, -151.2093, -12}, true},
                      ParseCase{"Limits", "-90", "180", "100000", FixedPosition{-90, 180, 100000}, true},
                      ParseCase{"LatitudeOutOfRange", "90.0001", "0", "0", std::nullopt, false},
                      ParseCase{"LongitudeOutOfRange", "0", "-180.5", "0", std::nullopt, false},
                      ParseCase{"HeightOutOfRange", "0", "0", "-1000.1", std::nullopt, false},
                      ParseCase{"HeightMissing", "48.1", "11.5", "", std::nullopt, false},
                      ParseCase{"OnlyLatitude", "48.1", "", "", std::nullopt, false},
                      ParseCase{"Garbage", "north", "11.5", "500", std::nullopt, false},
                      ParseCase{"DecimalComma", "48,1", "11,5", "500", std::nullopt, false},
                      ParseCase{"TrailingText", "48.1N", "11.5", "500", std::nullopt, false},
                      ParseCase{"NotANumber", "nan", "11.5", "500", std::nullopt, false},
                      ParseCase{"Infinite", "0", "0", "inf", std::nullopt, false}),
    test::CaseName());

} // namespace
