#include "CaseName.h"
#include "SettingsFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A file that never used the position settings: no credential, so that it is written back byte
// for byte.
const QByteArray kSixteenLines = test::SixteenLines("");

const SettingsValues kSixteenValues = test::SixteenValues();

struct Position
{
    int32_t interval = 10;
    const char* latitude = "";
    const char* longitude = "";
    const char* height = "";
};

SettingsValues With(const Position& position)
{
    SettingsValues values = kSixteenValues;
    values.ggaInterval = position.interval;
    values.fixedLatitude = QString::fromUtf8(position.latitude);
    values.fixedLongitude = QString::fromUtf8(position.longitude);
    values.fixedHeight = QString::fromUtf8(position.height);
    return values;
}

class SettingsPositionTest : public test::SettingsFixture
{
};

// What follows the 16 lines, and the position settings read from it; the 16 lines read the same
// whatever follows them.
struct ReadCase
{
    const char* name;
    QByteArray after;
    Position read;

    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class PositionReaderTest : public SettingsPositionTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(PositionReaderTest, TakesTheSectionsLinesByNameAndDefaultsForWhatIsNotValid)
{
    WriteFile(kFileName, kSixteenLines + GetParam().after);
    EXPECT_EQ(ReadBack(), With(GetParam().read));
}

const ReadCase kReadCases[] = {
    {"NoSection", "", {}},
    {"AllSet",
     "[Position]\nGGA-Interval=30\nLatitude=47.3769\nLongitude=-8.5417\nHeight=408.5\n",
     {30, "47.3769", "-8.5417", "408.5"}},
    {"OnceAndAnyOrder",
     "[Position]\nHeight=0\nLongitude=180\nLatitude=-90\nGGA-Interval=0\n",
     {0, "-90", "180", "0"}},
    {"CarriageReturnsAndBlanks",
     "[Position]\r\nGGA-Interval= 60\r\nLatitude= 1.5 \r\nLongitude=2\r\nHeight=3\r\n",
     {60, "1.5", "2", "3"}},
    {"AfterJunkSections", "[Other]\nGGA-Interval=5\nLatitude=1\n\n[Position]\nGGA-Interval=60\n", {60}},
    // A line of another section is none of the position's.
    {"BeforeJunkSections", "[Position]\nGGA-Interval=5\n[Other]\nLatitude=1\nLongitude=2\nHeight=3\n", {5}},
    {"UnknownNamesIgnored", "[Position]\nGGA-Rate=60\nlatitude=1\nGGA-Interval=30\nColour=red\n", {30}},
    {"IntervalNotOffered",
     "[Position]\nGGA-Interval=7\nLatitude=1\nLongitude=2\nHeight=3\n",
     {10, "1", "2", "3"}},
    {"IntervalNotANumber", "[Position]\nGGA-Interval=abc\n", {}},
    {"IntervalWithATrailer", "[Position]\nGGA-Interval=30s\n", {}},
    {"LatitudeOutOfRange", "[Position]\nGGA-Interval=30\nLatitude=90.5\nLongitude=2\nHeight=3\n", {30}},
    {"HeightNotANumber", "[Position]\nLatitude=1\nLongitude=2\nHeight=high\n", {}},
    // Half a position is no position: the receiver's own is sent instead.
    {"HeightMissing", "[Position]\nLatitude=1\nLongitude=2\n", {}},
    {"Garbled", "[Position]\nGGA-Interval\n\xFF\xFE=\nLatitude\nLongitude=\xC3\xA9\n\n", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PositionReaderTest, ::testing::ValuesIn(kReadCases), test::CaseName());

// The position settings that are not their defaults are written after the 16 lines, in a section
// of their own, and read back as they were.
struct WriteCase
{
    const char* name;
    Position position;
    QByteArray section;

    friend void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }
};

class PositionWriterTest : public SettingsPositionTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(PositionWriterTest, WritesOnlyWhatDiffersFromTheDefaultsAndReadsItBack)
{
    const SettingsValues values = With(GetParam().position);
    Write(values);
    EXPECT_EQ(ReadFile(kFileName), kSixteenLines + GetParam().section);
    EXPECT_EQ(ReadBack(), values);
}

const WriteCase kWriteCases[] = {
    {"Defaults", {}, ""},
    {"Once", {0}, "[Position]\nGGA-Interval=0\n"},
    {"EverySixtySeconds", {60}, "[Position]\nGGA-Interval=60\n"},
    {"FixedPosition",
     {10, "47.3769", "-8.5417", "408.5"},
     "[Position]\nLatitude=47.3769\nLongitude=-8.5417\nHeight=408.5\n"},
    {"Both",
     {5, "-33.9", "18.4", "-12"},
     "[Position]\nGGA-Interval=5\nLatitude=-33.9\nLongitude=18.4\nHeight=-12\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PositionWriterTest, ::testing::ValuesIn(kWriteCases), test::CaseName());

// Readers that know nothing of the section find their 16 lines where they were.
TEST_F(SettingsPositionTest, FileThatNeverUsedThemIsWrittenBackByteForByte)
{
    WriteFile(kFileName, kSixteenLines);
    const auto dlg = Controller();
    dlg->Engine().ReadSettings();
    dlg->Engine().WriteSettings();
    EXPECT_EQ(ReadFile(kFileName), kSixteenLines);
}

} // namespace
