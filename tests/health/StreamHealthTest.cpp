#include "health/StreamHealth.h"

#include "../rtcm/RtcmFrames.h"
#include "CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kEquatorialRadius = 6378137.0;

// A 1005 of station 2345 on the equator at the prime meridian, on the ellipsoid.
QByteArray StationOnTheEquator()
{
    test::BitWriter bits;
    bits.Put(12, 1005).Put(12, 2345).Put(6, 0).Put(4, 0);
    bits.Put(38, static_cast<int64_t>(kEquatorialRadius * 10000)).Put(1, 0).Put(1, 0);
    bits.Put(38, 0).Put(2, 0).Put(38, 0);
    return test::Frame(bits.Bytes());
}

// A 1005 of station 7 that gives no position, as stations do whose position was never set.
QByteArray StationWithoutPosition()
{
    test::BitWriter bits;
    bits.Put(12, 1005).Put(12, 7).Put(6, 0).Put(4, 0).Put(38, 0).Put(2, 0).Put(38, 0).Put(2, 0).Put(38, 0);
    return test::Frame(bits.Bytes());
}

// A frame of `type` with a few payload bytes.
QByteArray FrameOf(int type)
{
    test::BitWriter bits;
    bits.Put(12, type).Put(12, 2345).Put(16, 0);
    return test::Frame(bits.Bytes());
}

// An RTK fix one degree east of the station, and a receiver's sentence without a fix.
const QByteArray kFixOneDegreeEast =
    "$GPGGA,120000.00,0000.0000000,N,00100.0000000,E,4,14,0.8,0.000,M,0.000,M,1.0,2345*79\r\n";
const QByteArray kNoFix = "$GPGGA,120001.00,,,,,0,00,99.9,,,,,,*5D\r\n";

// The chord between two points of the equator one degree apart.
const double kOneDegreeOfEquator = 2 * kEquatorialRadius * std::sin(0.5 * std::numbers::pi / 180);

struct BaselineCase
{
    const char* name;
    QByteArray receiverSends;
    std::optional<nmea::FixedPosition> fixedPosition;
    std::optional<double> baseline;

    friend void PrintTo(const BaselineCase& c, std::ostream* os) { *os << c.name; }
};

class BaselineTest : public ::testing::TestWithParam<BaselineCase>
{
};

// The baseline is the distance from the station to the receiver's fix, or to the typed position
// that stands in for it; without a position there is none. The health line's snapshot leaves out
// the station's place and keeps the baseline.
TEST_P(BaselineTest, IsTheDistanceFromTheStationToTheRover)
{
    const BaselineCase& c = GetParam();
    health::StreamHealth health;
    health.Begin({true, true, 10, c.fixedPosition});
    const Clock::time_point start = Clock::now();
    health.AddChunk(StationOnTheEquator(), start, false);
    health.AddReceiverBytes(c.receiverSends, start);

    const health::HealthSnapshot snapshot = health.Snapshot(start + 1s);
    ASSERT_TRUE(snapshot.station.has_value());
    EXPECT_EQ(snapshot.station->id, 2345);
    ASSERT_TRUE(snapshot.stationGeodetic.has_value());
    EXPECT_NEAR(snapshot.stationGeodetic->latitude, 0, 1e-9);
    EXPECT_NEAR(snapshot.stationGeodetic->longitude, 0, 1e-9);
    ASSERT_EQ(snapshot.baselineMetres.has_value(), c.baseline.has_value());
    if (c.baseline) {
        EXPECT_NEAR(*snapshot.baselineMetres, *c.baseline, 0.01);
    }

    const health::HealthSnapshot line = health.Snapshot(start + 1s, health::StreamHealth::Detail::HealthLine);
    EXPECT_FALSE(line.stationGeodetic.has_value());
    ASSERT_TRUE(line.station.has_value());
    EXPECT_EQ(line.station->id, 2345);
    EXPECT_EQ(line.baselineMetres, snapshot.baselineMetres);
}

INSTANTIATE_TEST_SUITE_P(
    Rovers, BaselineTest,
    ::testing::Values(BaselineCase{"ReceiversFix", kFixOneDegreeEast, std::nullopt, kOneDegreeOfEquator},
                      BaselineCase{"FixedPositionOverTheFix", kFixOneDegreeEast,
                                   nmea::FixedPosition{0, 0, 100}, 100.0},
                      BaselineCase{"ReceiverWithoutAFix", kNoFix, std::nullopt, std::nullopt}),
    test::CaseName());

TEST(StreamHealthTest, StationWithoutPositionHasNoBaseline)
{
    health::StreamHealth health;
    health.Begin({true, true, 10, std::nullopt});
    const Clock::time_point start = Clock::now();
    health.AddChunk(StationWithoutPosition(), start, false);
    health.AddReceiverBytes(kFixOneDegreeEast, start);
    const health::HealthSnapshot snapshot = health.Snapshot(start + 1s);
    ASSERT_TRUE(snapshot.station.has_value());
    EXPECT_EQ(snapshot.station->id, 7);
    EXPECT_FALSE(snapshot.stationGeodetic.has_value());
    EXPECT_FALSE(snapshot.baselineMetres.has_value());
}

// Two minutes of a station every ten seconds, with 32 ephemerides sent together once and a text
// sent once: each rate is over the last minute, and a type seen once has none.
TEST(StreamHealthTest, RatesAreOverTheLastMinute)
{
    health::StreamHealth health;
    health.Begin({false, false, 0, std::nullopt});
    const Clock::time_point start = Clock::now();
    std::optional<double> firstMinute;
    for (int second = 0; second <= 120; second += 10) {
        health.AddChunk(FrameOf(1005), start + std::chrono::seconds(second), false);
        if (second == 20) {
            firstMinute = health.Snapshot(start + 20s).types[0].perSecond;
        }
    }
    // Within the first minute, over the time since the stream's first byte.
    EXPECT_EQ(firstMinute, 3 / 20.0);
    QByteArray ephemerides;
    for (int i = 0; i < 32; ++i) {
        ephemerides.append(FrameOf(1019));
    }
    health.AddChunk(ephemerides, start + 75s, false);
    health.AddChunk(FrameOf(1029), start + 80s, false);

    const health::HealthSnapshot snapshot = health.Snapshot(start + 120s + 500ms);
    ASSERT_EQ(snapshot.types.size(), 3u);
    EXPECT_EQ(snapshot.types[0].type, 1005);
    EXPECT_EQ(snapshot.types[0].perSecond, 0.1);
    EXPECT_EQ(snapshot.types[1].type, 1019);
    EXPECT_EQ(snapshot.types[1].count, 32);
    EXPECT_EQ(snapshot.types[1].perSecond, 32 / 60.0);
    EXPECT_EQ(snapshot.types[1].lastSeenAgoSeconds, 45.5);
    EXPECT_EQ(snapshot.types[2].type, 1029);
    EXPECT_FALSE(snapshot.types[2].perSecond.has_value());
    EXPECT_EQ(snapshot.firstByteAgoSeconds, 120.5);
}

// After good frames, bytes of no frame: the line's snapshot has the bytes outside frames of the
// last ten seconds, and how long ago the last good frame came.
TEST(StreamHealthTest, BytesOutsideFramesOfTheLastTenSeconds)
{
    health::StreamHealth health;
    health.Begin({false, false, 0, std::nullopt});
    const Clock::time_point start = Clock::now();
    health.AddChunk(StationOnTheEquator(), start, false);
    health.AddChunk(QByteArray(300, 'x'), start + 1s, false);
    health.AddChunk(QByteArray(200, 'y'), start + 2s, false);

    const health::HealthSnapshot early = health.Snapshot(start + 3s);
    EXPECT_EQ(early.recentBytesOutsideFrames, 500);
    EXPECT_EQ(early.bytesOutsideFrames, 500);
    EXPECT_EQ(early.lastGoodFrameAgoSeconds, 3.0);
    EXPECT_EQ(early.format, rtcm::StreamFormat::Rtcm3);

    const health::HealthSnapshot later = health.Snapshot(start + 13s);
    EXPECT_EQ(later.recentBytesOutsideFrames, 0);
    EXPECT_EQ(later.bytesOutsideFrames, 500);
}

// Only a sentence with a position is one to send to a caster; the latest such one is kept with
// the time it came, through later sentences without a fix.
TEST(StreamHealthTest, PositionToSendIsTheLatestWithAPosition)
{
    health::StreamHealth health;
    health.Begin({true, true, 10, std::nullopt});
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(health.AddReceiverBytes(kNoFix.left(20), start));
    EXPECT_TRUE(health.AddReceiverBytes(kNoFix.mid(20), start));
    EXPECT_FALSE(health.LatestPositionGga().has_value());

    EXPECT_TRUE(health.AddReceiverBytes(kFixOneDegreeEast, start + 1s));
    EXPECT_TRUE(health.AddReceiverBytes(kNoFix, start + 2s));
    const auto latest = health.LatestPositionGga();
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->sentence, kFixOneDegreeEast);
    EXPECT_EQ(latest->at, start + 1s);
    // The line tells of the latest sentence, the one without a fix.
    EXPECT_EQ(health.Snapshot(start + 3s).fix->quality, 0);
}

// A fix of quality 0 goes to no caster, even with a position; the systems that the receiver's GSA
// sentences name reach the snapshot.
TEST(StreamHealthTest, NoFixIsNeverToSendAndTheSystemsAreShown)
{
    health::StreamHealth health;
    health.Begin({true, true, 10, std::nullopt});
    const Clock::time_point start = Clock::now();
    health.AddReceiverBytes(kFixOneDegreeEast, start);
    health.AddReceiverBytes(
        "$GPGGA,120001.00,0000.0000000,N,00100.0000000,E,0,00,99.9,0.000,M,0.000,M,,*67\r\n", start + 1s);
    const auto latest = health.LatestPositionGga();
    ASSERT_TRUE(latest.has_value());
    EXPECT_EQ(latest->sentence, kFixOneDegreeEast);

    health.AddReceiverBytes(
        "$GNGGA,120002.00,0000.0000000,N,00100.0000000,E,4,14,0.8,0.000,M,0.000,M,1.0,2345*65\r\n"
        "$GNGSA,A,3,01,02,03,04,,,,,,,,,1.2,0.8,0.9,1*37\r\n"
        "$GNGSA,A,3,11,12,13,,,,,,,,,,1.2,0.8,0.9,3*30\r\n",
        start + 2s);
    EXPECT_EQ(health.Snapshot(start + 2s).constellations, QStringLiteral("GPS+GAL"));
}

// A chunk that fills the relay's buffer says that the caster sends faster than the relay passes
// bytes on; the line says so for ten seconds after the last such chunk.
TEST(StreamHealthTest, FullChunkMarksTheStreamOutpacedForTenSeconds)
{
    health::StreamHealth health;
    health.Begin({false, false, 0, std::nullopt});
    const Clock::time_point start = Clock::now();
    health.AddChunk(QByteArray(1000, 'x'), start, false);
    EXPECT_FALSE(health.Snapshot(start).outpaced);
    health.AddChunk(QByteArray(10000, 'x'), start + 1s, true);
    EXPECT_TRUE(health.Snapshot(start + 10s).outpaced);
    EXPECT_FALSE(health.Snapshot(start + 11s).outpaced);
}

// A new run forgets the last one; an ended run keeps what it knew, no longer running.
TEST(StreamHealthTest, BeginForgetsAndEndKeeps)
{
    health::StreamHealth health;
    EXPECT_FALSE(health.Snapshot(Clock::now()).running);
    health.Begin({true, true, 10, std::nullopt});
    const Clock::time_point start = Clock::now();
    health.AddChunk(StationOnTheEquator(), start, false);
    health.AddReceiverBytes(kFixOneDegreeEast, start);
    health.NotePositionSent(start);
    health.NotePositionWithheld(true);

    health.End();
    health::HealthSnapshot ended = health.Snapshot(start + 1s);
    EXPECT_FALSE(ended.running);
    EXPECT_EQ(ended.goodFrames, 1);
    EXPECT_TRUE(ended.fix.has_value());
    EXPECT_TRUE(ended.positionWithheld);

    health.Begin({false, false, 0, std::nullopt});
    const health::HealthSnapshot fresh = health.Snapshot(start + 2s);
    EXPECT_TRUE(fresh.running);
    EXPECT_EQ(fresh.bytes, 0);
    EXPECT_FALSE(fresh.station.has_value());
    EXPECT_FALSE(fresh.fix.has_value());
    EXPECT_FALSE(fresh.positionSentAgoSeconds.has_value());
    EXPECT_FALSE(fresh.positionWithheld);
    EXPECT_TRUE(fresh.types.empty());
}

} // namespace
