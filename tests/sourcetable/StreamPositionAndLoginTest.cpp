/*
 * Checks how the latitude, longitude and authentication fields of a source-table stream line
 * become coordinates and a login kind. The cases go through StreamOf, which turns one written line
 * into a parsed StreamRecord, so the real table parser runs before the functions under test. Two
 * parameterized suites then compare the results with the expected values held in their rows.
 */
#include "CaseName.h"
#include "QtPrinters.h"
#include "SourceTableLines.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"
#include "sourcetable/StreamLogin.h"
#include "sourcetable/StreamPosition.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using test::kEndLine;
using test::StrLine;

// The end line is appended so that the single stream line forms a finished table. The expectations
// here do not stop the test, so value(0) is used: with no stream parsed it gives a default record
// instead of reading out of range.
StreamRecord StreamOf(const StrLine& line)
{
    CSourceTable table;
    const QByteArray bytes = line.Bytes() + kEndLine;
    SourceTableBytesReader reader(bytes);
    EXPECT_TRUE(table.Parse(reader));
    EXPECT_EQ(table.m_streams.size(), 1);
    return table.m_streams.value(0);
}

struct CoordinatesCase
{
    // Becomes part of the GoogleTest name through test::CaseName, so it must be unique within the
    // suite and hold only letters, digits and underscores.
    const char* name;
    QByteArray latitude;
    QByteArray longitude;
    std::optional<StreamCoordinates> coordinates;
};

// GoogleTest finds this overload through the argument's namespace and shows the row's name instead
// of its raw bytes.
void PrintTo(const CoordinatesCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamCoordinatesTest : public ::testing::TestWithParam<CoordinatesCase>
{
};

TEST_P(StreamCoordinatesTest, ReadsOnlyFinitePositionsInRange)
{
    const CoordinatesCase& c = GetParam();
    EXPECT_EQ(StreamCoordinatesOf(StreamOf({.latitude = c.latitude, .longitude = c.longitude})),
              c.coordinates);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StreamCoordinatesTest,
    ::testing::Values(CoordinatesCase{"Plain", "52.38", "9.72", StreamCoordinates{52.38, 9.72}},
                      CoordinatesCase{"SouthWest", "-33.90", "-70.50", StreamCoordinates{-33.9, -70.5}},
                      CoordinatesCase{"EastFrom0To360", "0.00", "359.50", StreamCoordinates{0, 359.5}},
                      CoordinatesCase{"Poles", "-90", "180", StreamCoordinates{-90, 180}},
                      CoordinatesCase{"Empty", "", "", std::nullopt},
                      CoordinatesCase{"NotANumber", "52.38", "east", std::nullopt},
                      CoordinatesCase{"NanLatitude", "nan", "9.72", std::nullopt},
                      CoordinatesCase{"NanLongitude", "52.38", "NaN", std::nullopt},
                      CoordinatesCase{"Infinite", "inf", "9.72", std::nullopt},
                      CoordinatesCase{"MinusInfinite", "52.38", "-inf", std::nullopt},
                      CoordinatesCase{"LatitudeBeyondThePole", "90.01", "9.72", std::nullopt},
                      CoordinatesCase{"LongitudeBelowRange", "52.38", "-180.5", std::nullopt},
                      CoordinatesCase{"LongitudeAboveRange", "52.38", "360.5", std::nullopt}),
    test::CaseName());

struct LoginCase
{
    const char* name;
    QByteArray authentication;
    StreamLogin login;
    QString word;
};

void PrintTo(const LoginCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamLoginTest : public ::testing::TestWithParam<LoginCase>
{
};

TEST_P(StreamLoginTest, NamesTheAuthenticationField)
{
    const StreamRecord stream = StreamOf({.authentication = GetParam().authentication});
    EXPECT_EQ(LoginOf(stream), GetParam().login);
    // For an unrecognized field the word is the field's own text, so "b" gives Other together with
    // "b".
    EXPECT_EQ(LoginWord(stream), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(Fields, StreamLoginTest,
                         ::testing::Values(LoginCase{"None", "N", StreamLogin::None, "none"},
                                           LoginCase{"Basic", "B", StreamLogin::Basic, "basic"},
                                           LoginCase{"Digest", "D", StreamLogin::Digest, "digest"},
                                           // Compared exactly, as the pick list's "All Unprotected" does.
                                           LoginCase{"LowerCase", "b", StreamLogin::Other, "b"},
                                           LoginCase{"Empty", "", StreamLogin::Other, ""}),
                         test::CaseName());

} // namespace
