/*
 * Checks the rows of the stream details dialog, the cells of its message type table and the text
 * for recent message rates. Each detail case changes a copy of the sample run, builds all rows and
 * looks up by field name only those it lists, so a case states what its change affects and leaves
 * the rest unchecked. A marker value stands for a row that must be absent. The last test looks at
 * the list as a whole: where the rows of the outputs go, and that they leave the other rows as
 * they were.
 */
#include "health/StreamDetails.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleHealth.h"
#include "SampleOutputs.h"
#include "rtcm/MessageTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

namespace {

using health::HealthSnapshot;

// Returns the value of the first row whose field matches exactly, so "Latitude" does not pick up
// "Station latitude". A missing row gives a marker instead of a failure, which lets a case expect
// absence through the same comparison as a value.
QString Value(const std::vector<health::DetailRow>& rows, const QString& field)
{
    for (const health::DetailRow& row : rows) {
        if (row.field == field) {
            return row.value;
        }
    }
    return QStringLiteral("(none)");
}

struct DetailCase
{
    const char* name;
    std::function<void(HealthSnapshot&)> change; // applied to the sample run
    std::vector<health::DetailRow> expected;     // a value "(none)": the row is left out

    friend void PrintTo(const DetailCase& c, std::ostream* os) { *os << c.name; }
};

class StreamDetailsTest : public ::testing::TestWithParam<DetailCase>
{
};

TEST_P(StreamDetailsTest, ShowWhatTheRunKnows)
{
    HealthSnapshot snapshot = test::SampleHealth();
    GetParam().change(snapshot);
    const std::vector<health::DetailRow> rows = health::StreamDetails(snapshot);
    for (const health::DetailRow& expected : GetParam().expected) {
        // Does not stop at the first difference, so one run reports all wrong rows of a case. The
        // field is added because the comparison itself shows only the values.
        EXPECT_EQ(Value(rows, expected.field), expected.value) << expected.field.toStdString();
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Snapshots, StreamDetailsTest, ::testing::Values(
    DetailCase{"RtkFix", [](HealthSnapshot&) {}, {
        {"Stream format", "RTCM 3"},
        {"Rate", "1.2 kB/s (215040 bytes in all)"},
        {"Bad frames", "0"},
        {"Bytes outside frames", "0"},
        {"Reference station", "2345 (message 1005)"},
        {"Station latitude", "48.1486217° N"},
        {"Station longitude", "11.5679925° E"},
        {"Station height", "563.218 m"},
        {"Baseline", "12.3 km"},
        {"Satellites", "14"},
        {"HDOP", "0.7"},
        {"Correction age", "1.0 s"},
        {"Correction station", "2345"},
        {"Latitude", "48.0371826° N"},
        {"Height", "597.412 m"},
        {"Sentences", "312, 1 with a bad checksum"},
        {"Position sent to the caster", "3.6 s ago, again every 10 s"}}},
    DetailCase{"SouthWestWithAntennaHeight", [](HealthSnapshot& s) {
        // Message 1006 is message 1005 with an antenna height added, so the two are changed
        // together.
        s.station->messageType = 1006;
        s.station->antennaHeight = 1.5;
        // The latitude and longitude rows come from this member, so the earth-centred position can
        // stay as it is. The sign turns into a letter: -33.9 reads as 33.9000000° S.
        s.stationGeodetic = rtcm::Geodetic{-33.9, -70.6, 520};
        s.fix->longitude = -70.5;
    }, {
        {"Reference station", "2345 (message 1006)"},
        {"Station latitude", "33.9000000° S"},
        {"Station longitude", "70.6000000° W"},
        {"Antenna height", "1.500 m"},
        {"Longitude", "70.5000000° W"}}},
    DetailCase{"FixedPositionInPlaceOfTheReceiver", [](HealthSnapshot& s) {
        // Without a receiver the latitude and height come from the fixed position, and the rows
        // that only a receiver can fill are left out rather than shown empty.
        s.receiverExpected = false;
        s.fix.reset();
        s.fixedPosition = nmea::FixedPosition{48.5, 11.25, 500};
    }, {
        {"Receiver", "fixed position"},
        {"Latitude", "48.5000000° N"},
        {"Height", "500.000 m"},
        {"Satellites", "(none)"},
        {"Sentences", "(none)"}}},
    DetailCase{"SilentReceiverOfANotRtcm3Stream", [](HealthSnapshot& s) {
        // The snapshot is plain data and nothing in it follows from anything else, so all that a
        // silent receiver and an unreadable stream lack has to be cleared by hand. The sentence
        // count is still shown, as zero, because a receiver is expected.
        s.fix.reset();
        s.fixAgeSeconds.reset();
        s.sentences = 0;
        s.badSentences = 0;
        s.format = rtcm::StreamFormat::NotRtcm3;
        s.types.clear();
        s.station.reset();
        s.stationGeodetic.reset();
        s.baselineMetres.reset();
        s.positionSentAgoSeconds.reset();
    }, {
        {"Stream format", "not RTCM 3"},
        {"Bad frames", "(none)"},
        {"Reference station", "not sent by this stream"},
        {"Baseline", "(none)"},
        {"Receiver", "no position from the receiver"},
        {"Sentences", "0, 0 with a bad checksum"},
        {"Position sent to the caster", "not yet"}}},
    // A station message is due within the stream's first minute; a stream of corrections without
    // one (SSR) does not send it.
    DetailCase{"NoStationInTheFirstMinute", [](HealthSnapshot& s) {
        s.station.reset();
        // Just under the limit: at 59.9 s the station may still come. The next case has exactly 60
        // s, which already counts as not sent.
        s.firstByteAgoSeconds = 59.9;
    }, {
        {"Reference station", "none in the stream yet"},
        {"Baseline", "(none)"}}},
    DetailCase{"NoStationAfterAMinute", [](HealthSnapshot& s) {
        s.station.reset();
        s.firstByteAgoSeconds = 60;
    }, {
        {"Reference station", "not sent by this stream"}}},
    DetailCase{"StationAtTheCentreOfTheEarth", [](HealthSnapshot& s) {
        // The origin stands for a station that gives no position. The station itself is still
        // named, but one row saying so replaces its coordinates, and the baseline tells why it is
        // unknown.
        s.station->position = {0, 0, 0};
        s.stationGeodetic.reset();
        s.baselineMetres.reset();
    }, {
        {"Reference station", "2345 (message 1005)"},
        {"Station position", "not given by the station"},
        {"Station latitude", "(none)"},
        {"Baseline", "not known: the station gives no position"}}},
    DetailCase{"GoodFramesStoppedAndOneByte", [](HealthSnapshot& s) {
        s.bytes = 1;
        // The dialog keeps the decimal, 45.2 s, where the health line shows whole seconds.
        s.lastGoodFrameAgoSeconds = 45.2;
        s.badFrames = 1;
    }, {
        {"Rate", "1.2 kB/s (1 byte in all)"},
        {"Last good frame", "45.2 s ago"},
        {"Bad frames", "1"}}},
    DetailCase{"NoGoodFrameYet", [](HealthSnapshot& s) {
        // A stream in which no good frame has been found yet still gets this row, with words in
        // place of a time.
        s.format = rtcm::StreamFormat::Unknown;
        s.lastGoodFrameAgoSeconds.reset();
    }, {
        {"Last good frame", "none yet"}}},
    DetailCase{"FixWithEmptyFields", [](HealthSnapshot& s) {
        // A fix with empty fields is not the same as no fix: the receiver does answer, so its rows
        // stay and say "not given".
        s.fix = nmea::GgaFix{};
        // Here the station's position is known and the user's own is missing, so the reason given
        // differs from that for a station without a position.
        s.baselineMetres.reset();
    }, {
        {"Satellites", "not given"},
        {"Correction age", "not given"},
        {"Latitude", "not given"},
        {"Baseline", "no position to measure from"}}},
    DetailCase{"OldPositionWithheld", [](HealthSnapshot& s) { s.positionWithheld = true; }, {
        {"Position sent to the caster", "not sent again: the receiver's position is old"}}},
    DetailCase{"PositionSentOnce", [](HealthSnapshot& s) { s.resendSeconds = 0; }, {
        {"Position sent to the caster", "3.6 s ago, once"}}},
    DetailCase{"StreamWithoutPosition", [](HealthSnapshot& s) {
        // The position row stays even when the stream wants none; it says so instead of
        // disappearing.
        s.needsPosition = false;
        s.receiverExpected = false;
        s.fix.reset();
    }, {
        {"Receiver", "none on the output"},
        {"Position sent to the caster", "not needed by this stream"}}}
), test::CaseName());
// clang-format on

TEST(MessageTypeCellsTest, NamesTheTypeAndItsTimes)
{
    // The arguments are type, count, rate per second and seconds since the last one. 0.996 rounds
    // to 1.00/s and 0.44 to 0.4 s. The name is taken from MessageTypeText, so its wording is not
    // pinned here.
    EXPECT_EQ(health::MessageTypeCells({1077, 180, 0.996, 0.44}),
              (std::vector<QString>{"1077", rtcm::MessageTypeText(1077), "180", "1.00/s", "0.4 s ago"}));
}

struct RateCase
{
    const char* name;
    // Empty and zero differ: empty is a type seen once, which has no rate yet, and reads "once";
    // zero reads "0/min".
    std::optional<double> perSecond;
    const char* text;

    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class RecentRateTextTest : public ::testing::TestWithParam<RateCase>
{
};

TEST_P(RecentRateTextTest, IsPerMinuteBelowOneASecond)
{
    // Below one a second the rate is multiplied by 60: 0.1 gives 6/min, and 0.99 gives 59.4, shown
    // as 59/min. 0.996 would come to 60/min, so it is shown as 1.00/s instead.
    EXPECT_EQ(health::RecentRateText(GetParam().perSecond), QString::fromUtf8(GetParam().text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rates, RecentRateTextTest, ::testing::Values(
    RateCase{"SeenOnce", std::nullopt, "once"},
    RateCase{"NoneInTheLastMinute", 0.0, "0/min"},
    RateCase{"EveryTenSeconds", 0.1, "6/min"},
    // 32 ephemerides sent together once in the minute.
    RateCase{"BurstOfEphemerides", 32 / 60.0, "32/min"},
    RateCase{"JustBelowOneASecond", 0.99, "59/min"},
    RateCase{"RoundsUpToOneASecond", 0.996, "1.00/s"},
    RateCase{"TenASecond", 10.0, "10.00/s"}
), test::CaseName());
// clang-format on

// The outputs' rows follow all others, and only the outputs that are on have one.
TEST(StreamDetailsOutputsTest, FollowTheOtherRowsWhenOn)
{
    HealthSnapshot snapshot = test::SampleHealth();
    const std::vector<health::DetailRow> without = health::StreamDetails(snapshot);
    // back() on an empty vector is undefined, so the test must stop here if there are no rows.
    ASSERT_FALSE(without.empty());
    EXPECT_EQ(without.back().field, "Position sent to the caster");

    snapshot.outputs = test::SampleOutputs();
    // Turns off the middle one of the three, so the rows for the TCP server and UDP must close up
    // without a gap.
    snapshot.outputs.recording = {};
    const std::vector<health::DetailRow> with = health::StreamDetails(snapshot);
    // Also guards what follows: std::equal reads as many rows from `with` as `without` has, and
    // the last two checks index beyond them.
    ASSERT_EQ(with.size(), without.size() + 2);
    EXPECT_TRUE(std::equal(without.begin(), without.end(), with.begin()));
    EXPECT_EQ(with[without.size()].field, "TCP server");
    EXPECT_EQ(with[without.size() + 1].field, "UDP");
}

} // namespace
