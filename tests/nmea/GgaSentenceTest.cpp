/*
 * Feeds whole GGA sentences to the nmea functions and compares what comes back with values worked
 * out by hand. One table gives ParseGga a sentence and the expected kind and fix, a second asks
 * IsSendableGga for a yes or no, and a third checks the words of FixQualityText. Plain tests
 * between them cover every quality digit, cut-off input and the time. The PrintTo overloads and
 * the helpers Shown, Near and ExpectFix only serve to make a failure readable. A changed sentence
 * needs a new checksum, or it is rejected before the field under test is read.
 */
#include "nmea/GgaSentence.h"

#include "CaseName.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace nmea {

// GoogleTest finds this by the namespace of its argument, so it has to stay in nmea beside the
// enum. The switch has no default: a value outside the enumerators falls through to the last line
// and prints as a number, such as GgaParse(9).
void PrintTo(GgaParse kind, std::ostream* os)
{
    switch (kind) {
    case GgaParse::Fix:
        *os << "Fix";
        return;
    case GgaParse::BadChecksum:
        *os << "BadChecksum";
        return;
    case GgaParse::NotGga:
        *os << "NotGga";
        return;
    case GgaParse::Malformed:
        *os << "Malformed";
        return;
    }
    *os << "GgaParse(" << static_cast<int>(kind) << ')';
}

} // namespace nmea

namespace {

using nmea::GgaFix;
using nmea::GgaParse;

// One row of the ParseGga table. Rows for rejected sentences give an empty fix, which the test
// does not look at.
struct GgaCase
{
    const char* name;
    // Given without a line end: even one blank after the checksum makes it a bad one, as the row
    // BytesAfterChecksum shows.
    QByteArray sentence;
    GgaParse kind;
    GgaFix fix; // compared only for GgaParse::Fix
};

// Keeps GoogleTest from dumping the bytes of the struct when a case fails.
void PrintTo(const GgaCase& c, std::ostream* os)
{
    *os << c.name;
}

// Puts an optional into a failure message, with "unset" for an empty one.
template <class T> std::string Shown(const std::optional<T>& value)
{
    return value ? ::testing::PrintToString(*value) : std::string("unset");
}

// Angles and heights come from decimal text: equal within far less than a millimetre.
::testing::AssertionResult Near(const char* field, const std::optional<double>& actual,
                                const std::optional<double>& expected)
{
    // Two unset values agree, and one set against one unset does not. The order of the conditions
    // matters: once the first holds, an unset actual means that expected is unset too, so neither
    // optional is dereferenced while empty. A NaN fails, since no comparison with it is true.
    if (actual.has_value() == expected.has_value() && (!actual || std::abs(*actual - *expected) < 1e-9)) {
        return ::testing::AssertionSuccess();
    }
    // Names the field, because EXPECT_TRUE on its own would not tell which value differed: "hdop
    // is unset, not 0.9".
    return ::testing::AssertionFailure() << field << " is " << Shown(actual) << ", not " << Shown(expected);
}

// Uses EXPECT throughout, so that one run shows every field that differs. Whole numbers must match
// exactly; values with decimals go through Near, as minutes divided by 60 need not give the same
// last bits as the literal.
void ExpectFix(const GgaFix& actual, const GgaFix& expected)
{
    EXPECT_EQ(actual.quality, expected.quality);
    EXPECT_EQ(actual.satellites, expected.satellites);
    EXPECT_EQ(actual.stationId, expected.stationId);
    EXPECT_TRUE(Near("hdop", actual.hdop, expected.hdop));
    EXPECT_TRUE(Near("correction age", actual.correctionAge, expected.correctionAge));
    EXPECT_TRUE(Near("latitude", actual.latitude, expected.latitude));
    EXPECT_TRUE(Near("longitude", actual.longitude, expected.longitude));
    EXPECT_TRUE(Near("height", actual.height, expected.height));
}

// The instantiation below registers this suite as Sentences/ParseGgaTest, so the plain tests named
// ParseGgaTest do not share its fixture, and a filter of ParseGgaTest.* runs only those plain
// ones.
class ParseGgaTest : public ::testing::TestWithParam<GgaCase>
{
};

TEST_P(ParseGgaTest, ReadsWhatTheSentenceSays)
{
    const nmea::GgaResult result = nmea::ParseGga(GetParam().sentence);
    // Ends the test on a wrong kind, as comparing the fix would then only add misleading failures.
    ASSERT_EQ(result.kind, GetParam().kind);
    if (result.kind == GgaParse::Fix) {
        ExpectFix(result.fix, GetParam().fix);
    }
}

// The checksums were computed apart from the code under test.
const QByteArray kRtkFixed = "$GPGGA,123519.00,4807.0380,N,01131.0000,E,4,14,0.9,545.4,M,46.9,M,1.0,0023*4F";
// In the order quality, satellites, HDOP, correction age, station, latitude, longitude, height.
// Latitude 4807.0380 is 48 degrees and 7.038 minutes, 48 + 7.038 / 60 = 48.1173. The height is
// above the ellipsoid: altitude 545.4 plus geoid separation 46.9 makes 592.3.
const GgaFix kRtkFixedFix{4, 14, 0.9, 1.0, 23, 48.1173, 11 + 31.0 / 60, 592.3};
// The same place from a sentence that stops after the HDOP, so correction age, station and height
// stay unset.
const GgaFix kMunich{1, 8, 0.9, {}, {}, 48.1173, 11 + 31.0 / 60, {}};

INSTANTIATE_TEST_SUITE_P(
    Sentences, ParseGgaTest,
    ::testing::Values(
        GgaCase{"RtkFixed", kRtkFixed, GgaParse::Fix, kRtkFixedFix},
        GgaCase{"LowerCaseChecksum",
                "$GPGGA,123519.00,4807.0380,N,01131.0000,E,4,14,0.9,545.4,M,46.9,M,1.0,0023*4f",
                GgaParse::Fix, kRtkFixedFix},
        GgaCase{"GnTalkerRtkFloat",
                "$GNGGA,083015.20,5231.5000,N,01323.7500,E,5,21,0.7,34.567,M,-2.5,M,2.4,4095*77",
                GgaParse::Fix, GgaFix{5, 21, 0.7, 2.4, 4095, 52.525, 13 + 23.75 / 60, 32.067}},
        GgaCase{"SouthWestWithoutSeparation",
                "$GPGGA,000001,3352.1280,S,15112.5580,W,1,08,1.2,58.1,M,,M,,*67", GgaParse::Fix,
                GgaFix{1, 8, 1.2, {}, {}, -33.8688, -151.2093, 58.1}},
        GgaCase{"DgpsGalileoTalker",
                "$GAGGA,101010.00,0000.0000,N,00000.0000,W,2,06,2.0,-3.2,M,0.0,M,4,0100*40", GgaParse::Fix,
                GgaFix{2, 6, 2.0, 4.0, 100, 0.0, 0.0, -3.2}},
        // What a receiver sends before its first fix.
        GgaCase{"ReceiverWithoutFix", "$GNGGA,,,,,,0,00,99.99,,,,,,*56", GgaParse::Fix,
                GgaFix{0, 0, 99.99, {}, {}, {}, {}, {}}},
        GgaCase{"FieldsMissingAfterHdop", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9*7C", GgaParse::Fix,
                kMunich},
        GgaCase{"GarbledMinorFieldsStayUnset",
                "$GPGGA,123519,4807.038,N,01131.000,E,1,1x,-0.9,545.4,M,4e1,M,nan,4096*34", GgaParse::Fix,
                GgaFix{1, {}, {}, {}, {}, 48.1173, 11 + 31.0 / 60, 545.4}},

        GgaCase{"WrongChecksum",
                "$GPGGA,123519.00,4807.0380,N,01131.0000,E,4,14,0.9,545.4,M,46.9,M,1.0,0023*4E",
                GgaParse::BadChecksum,
                {}},
        GgaCase{"NoChecksum",
                "$GPGGA,123519.00,4807.0380,N,01131.0000,E,4,14,0.9,545.4,M,46.9,M,1.0,0023",
                GgaParse::BadChecksum,
                {}},
        GgaCase{"OneChecksumDigit", "$GNGGA,,,,,,0,00,99.99,,,,,,*5", GgaParse::BadChecksum, {}},
        GgaCase{"ChecksumNotHex", "$GNGGA,,,,,,0,00,99.99,,,,,,*5G", GgaParse::BadChecksum, {}},
        GgaCase{"BytesAfterChecksum", "$GNGGA,,,,,,0,00,99.99,,,,,,*56 ", GgaParse::BadChecksum, {}},
        // "AD" sums to 05: a checksum digit is a hex digit, never a sign or a blank before one.
        GgaCase{"ShortChecksumRight", "$AD*05", GgaParse::NotGga, {}},
        GgaCase{"SignInTheChecksum", "$AD*+5", GgaParse::BadChecksum, {}},
        GgaCase{"BlankInTheChecksum", "$AD* 5", GgaParse::BadChecksum, {}},
        GgaCase{"NoDollar", "GNGGA,,,,,,0,00,99.99,,,,,,*56", GgaParse::BadChecksum, {}},
        GgaCase{"Empty", "", GgaParse::BadChecksum, {}},

        GgaCase{"Rmc",
                "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
                GgaParse::NotGga,
                {}},
        GgaCase{"LongerAddress",
                "$GPGGAX,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*1F",
                GgaParse::NotGga,
                {}},

        GgaCase{"CutBeforeQuality", "$GPGGA,123519,4807.038,N,01131.000,E*4E", GgaParse::Malformed, {}},
        GgaCase{"EmptyQuality",
                "$GPGGA,123519,4807.038,N,01131.000,E,,08,0.9,545.4,M,46.9,M,,*76",
                GgaParse::Malformed,
                {}},
        GgaCase{"QualityNotANumber",
                "$GPGGA,123519,4807.038,N,01131.000,E,x,08,0.9,545.4,M,46.9,M,,*0E",
                GgaParse::Malformed,
                {}},
        GgaCase{"SixtyMinutes",
                "$GPGGA,123519,4860.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4D",
                GgaParse::Malformed,
                {}},
        GgaCase{"LatitudeBeyondThePole",
                "$GPGGA,123519,9000.001,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4F",
                GgaParse::Malformed,
                {}},
        GgaCase{"LongitudeBeyond180",
                "$GPGGA,123519,4807.038,N,18100.000,E,1,08,0.9,545.4,M,46.9,M,,*4D",
                GgaParse::Malformed,
                {}},
        GgaCase{"LatitudeInTheEast",
                "$GPGGA,123519,4807.038,E,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4C",
                GgaParse::Malformed,
                {}},
        GgaCase{"LatitudeWithoutHemisphere",
                "$GPGGA,123519,4807.038,,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*09",
                GgaParse::Malformed,
                {}},
        GgaCase{"LatitudeNotANumber",
                "$GPGGA,123519,48o7.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*18",
                GgaParse::Malformed,
                {}}),
    test::CaseName());

// Every fix quality a receiver may send; the checksums were computed apart from the code under test.
TEST(ParseGgaTest, ReadsEveryFixQuality)
{
    // Indexed by quality. The checksum is the XOR of the characters between $ and *, so only the
    // digit changes it: quality 0 gives 66, and quality 5 gives 66 XOR 05 = 63, in hex.
    const char* const checksums[] = {"66", "67", "64", "65", "62", "63", "60", "61", "6E", "6F"};
    for (int quality = 0; quality < 10; ++quality) {
        const QByteArray sentence =
            "$GPGGA,,,,,," + QByteArray::number(quality) + ",,,,,,,,*" + checksums[quality];
        const nmea::GgaResult result = nmea::ParseGga(sentence);
        ASSERT_EQ(result.kind, GgaParse::Fix) << sentence.constData();
        // With the other fields empty, nothing but the quality may be set. No decimals are
        // involved, so the fixes can be compared exactly.
        GgaFix onlyQuality;
        onlyQuality.quality = quality;
        EXPECT_EQ(result.fix, onlyQuality) << sentence.constData();
    }
}

// The sentence ends where its view ends, even when the bytes after it would complete it.
TEST(ParseGgaTest, ReadsNothingBeyondItsView)
{
    const QByteArray bytes = kRtkFixed;
    // Goes from the empty view up to one byte short of the whole, where a single checksum digit is
    // left. The views share the buffer of the full sentence, so a read past the end would find the
    // very bytes that complete it.
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        EXPECT_NE(nmea::ParseGga(QByteArrayView(bytes).first(length)).kind, GgaParse::Fix) << length;
    }
    // Shows that the sentence is good when whole, so the loop did not pass for some other reason.
    EXPECT_EQ(nmea::ParseGga(bytes).kind, GgaParse::Fix);
}

// The time of the fix, to the millisecond; a time that does not read leaves the fix as it is.
TEST(ParseGgaTest, ReadsTheTimeOfTheFix)
{
    // Milliseconds since midnight: 12:35:19 is 45319 seconds, hence 45319000.
    EXPECT_EQ(nmea::ParseGga(kRtkFixed).time, nmea::UtcTime{(12 * 3600 + 35 * 60 + 19) * 1000});
    EXPECT_EQ(nmea::ParseGga("$GNGGA,,,,,,0,00,99.99,,,,,,*56").time, std::nullopt);
    // The literal is split after \x1B because a hex escape takes in all hex digits that follow and
    // would swallow the 0. The checksum counts the escape byte, so the sentence gets past that
    // check and only its time is unreadable.
    const nmea::GgaResult escape =
        nmea::ParseGga("$GPGGA,1015\x1B"
                       "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*40");
    EXPECT_EQ(escape.kind, GgaParse::Fix);
    EXPECT_EQ(escape.time, std::nullopt);
}

struct SendableCase
{
    const char* name;
    // Sentences with a control byte carry the _ba suffix, which keeps the length of the literal; a
    // conversion from a plain char pointer would end at the NUL.
    QByteArray sentence;
    bool sendable;

    friend void PrintTo(const SendableCase& c, std::ostream* os) { *os << c.name; }
};

class SendableGgaTest : public ::testing::TestWithParam<SendableCase>
{
};

// A sentence that ParseGga accepts may still be refused here: the one with an escape byte in its
// time parses as a Fix but must not be sent. An empty time is no obstacle.
TEST_P(SendableGgaTest, NeedsAFixAPositionAndPrintableText)
{
    EXPECT_EQ(nmea::IsSendableGga(GetParam().sentence), GetParam().sendable);
}

// The checksums were computed apart from the code under test.
INSTANTIATE_TEST_SUITE_P(
    Sentences, SendableGgaTest,
    ::testing::Values(
        SendableCase{"RtkFixed", kRtkFixed, true},
        SendableCase{"BeiDouTalker", "$BDGGA,101500.00,3954.9000,N,11623.4000,E,1,09,1.1,50.0,M,-9.0,M,,*51",
                     true},
        SendableCase{"InertialTalker",
                     "$INGGA,101500.00,3954.9000,N,11623.4000,E,6,09,1.1,50.0,M,-9.0,M,,*57", true},
        SendableCase{"WithoutATime", "$GPGGA,,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*40", true},
        SendableCase{"NoFixAndNoPosition", "$GNGGA,074151.799,,,,,0,00,25.5,,,,,,*7B", false},
        SendableCase{"NoFixWithAPosition",
                     "$GPGGA,101501.00,4807.0380,N,01131.0000,E,0,03,9.9,545.4,M,46.9,M,,*63", false},
        SendableCase{"FixWithoutAPosition", "$GPGGA,101500.00,,,,,1,04,3.0,,,,,,*65", false},
        SendableCase{"EmptyQuality", "$GPGGA,101500.00,4807.0380,N,01131.0000,E,,12,0.8,545.4,M,46.9,M,,*5A",
                     false},
        SendableCase{"WrongChecksum", kRtkFixed.chopped(1) + "E", false},
        SendableCase{"NotAGga", "$GPRMC,101501.00,A,4807.0380,N,01131.0000,E,0.0,,251226,,,A*76", false},
        SendableCase{"EscapeInTheTime",
                     "$GPGGA,1015\x1B"
                     "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*40"_ba,
                     false},
        SendableCase{"NulInTheTime",
                     "$GPGGA,1015\x00"
                     "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*5B"_ba,
                     false},
        SendableCase{"ByteFFInTheTime",
                     "$GPGGA,1015\xFF"
                     "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*A4"_ba,
                     false}),
    test::CaseName());

// A quality and the exact words expected for it.
struct QualityTextCase
{
    const char* name;
    int quality;
    const char* text;
};

void PrintTo(const QualityTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class FixQualityTextTest : public ::testing::TestWithParam<QualityTextCase>
{
};

TEST_P(FixQualityTextTest, NamesTheQuality)
{
    EXPECT_EQ(nmea::FixQualityText(GetParam().quality), QString::fromLatin1(GetParam().text));
}

// Qualities 0 to 8 have words of their own. Other numbers must show the number itself, so 9 stands
// for the first one past the named range and 42 for one of two digits.
INSTANTIATE_TEST_SUITE_P(
    Qualities, FixQualityTextTest,
    ::testing::Values(QualityTextCase{"NoFix", 0, "no fix"}, QualityTextCase{"Single", 1, "single"},
                      QualityTextCase{"Dgps", 2, "DGPS"}, QualityTextCase{"Pps", 3, "PPS"},
                      QualityTextCase{"RtkFixed", 4, "RTK fixed"},
                      QualityTextCase{"RtkFloat", 5, "RTK float"},
                      QualityTextCase{"DeadReckoning", 6, "dead reckoning"},
                      QualityTextCase{"Manual", 7, "manual"}, QualityTextCase{"Simulated", 8, "simulated"},
                      QualityTextCase{"Unknown", 9, "fix quality 9"},
                      QualityTextCase{"Large", 42, "fix quality 42"}),
    test::CaseName());

} // namespace
