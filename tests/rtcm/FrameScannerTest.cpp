#include "rtcm/FrameScanner.h"

#include "CaseName.h"
#include "RtcmFrames.h"
#include "ScanSummary.h"
#include "rtcm/Geodesy.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace {

using rtcm::FrameScanner;
using rtcm::StreamFormat;
using Clock = FrameScanner::Clock;

constexpr int kEpochs = 300;
constexpr int kStation = 2101;

class DemoRecordingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_recording = test::DemoRecording();
        ASSERT_FALSE(m_recording.isEmpty()) << CORVANE_DEMO_RECORDING;
        m_frames = test::FrameSpans(m_recording);
        m_whole = test::ScanWhole(m_recording);
    }

    // The first frame of `type` from the `nth` on.
    test::FrameSpan FrameOf(int type, int nth = 0) const
    {
        for (qsizetype i = nth; i < m_frames.size(); ++i) {
            if (m_frames[i].type == type) {
                return m_frames[i];
            }
        }
        ADD_FAILURE() << "no frame of type " << type;
        return {};
    }

    QByteArray m_recording;
    QList<test::FrameSpan> m_frames;
    test::ScanSummary m_whole;
};

TEST_F(DemoRecordingTest, EveryFrameCountsAndNoByteIsOutside)
{
    const test::ScanSummary& s = m_whole;
    EXPECT_EQ(s.bytes, m_recording.size());
    EXPECT_EQ(s.goodFrames, 2 * kEpochs + kEpochs / 10);
    EXPECT_EQ(s.badFrames, 0);
    EXPECT_EQ(s.outside, 0);
    EXPECT_EQ(s.inFrames, m_recording.size());
    EXPECT_EQ(s.format, StreamFormat::Rtcm3);
    EXPECT_EQ(s.types, (std::map<int, int64_t>{{1004, kEpochs}, {1005, kEpochs / 10}, {1077, kEpochs}}));
    ASSERT_TRUE(s.station);
    EXPECT_EQ(s.station->messageType, 1005);
    EXPECT_EQ(s.station->id, kStation);
    EXPECT_NEAR(s.station->position.x, 4053339.9412, 1e-6);
    EXPECT_NEAR(s.station->position.y, 613010.0314, 1e-6);
    EXPECT_NEAR(s.station->position.z, 4870045.2507, 1e-6);
    EXPECT_FALSE(s.station->antennaHeight);
}

// The station stands where the demo's source table puts its streams (50.10, 8.60), on the ground:
// a baseline from a receiver near it is mostly horizontal.
TEST_F(DemoRecordingTest, StationStandsWhereTheTablePutsIt)
{
    ASSERT_TRUE(m_whole.station);
    const rtcm::Geodetic place = rtcm::ToGeodetic(m_whole.station->position);
    EXPECT_NEAR(place.latitude, 50.10, 0.005);
    EXPECT_NEAR(place.longitude, 8.60, 0.005);
    EXPECT_NEAR(place.height, 148.5, 0.01);
}

// Frame i comes at second i.
TEST_F(DemoRecordingTest, EachTypeKeepsTheTimesOfItsFirstAndLastFrame)
{
    FrameScanner scanner;
    const Clock::time_point start;
    qsizetype firstStation = -1;
    qsizetype lastStation = -1;
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        scanner.Feed(QByteArrayView(m_recording).sliced(m_frames[i].start, m_frames[i].length),
                     start + std::chrono::seconds(i));
        if (m_frames[i].type == 1005) {
            lastStation = i;
            if (firstStation < 0) {
                firstStation = i;
            }
        }
    }
    const rtcm::MessageTypeCount& stations = scanner.Types().at(1005);
    EXPECT_EQ(stations.first, start + std::chrono::seconds(firstStation));
    EXPECT_EQ(stations.last, start + std::chrono::seconds(lastStation));
}

struct DamageCase
{
    const char* name;
    int type;       // the damaged frame is the first of this type
    int fromFrame;  // from this frame on
    qsizetype byte; // the damaged byte, from the frame's preamble
    char flip;      // the bits flipped in it
    int64_t badFrames;

    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedFrameTest : public DemoRecordingTest, public ::testing::WithParamInterface<DamageCase>
{
};

// The damaged frame's bytes, and only they, fall outside; every other frame still counts.
TEST_P(DamagedFrameTest, CostsThatFrameAlone)
{
    const DamageCase& c = GetParam();
    const test::FrameSpan frame = FrameOf(c.type, c.fromFrame);
    QByteArray damaged = m_recording;
    damaged[frame.start + c.byte] = static_cast<char>(damaged[frame.start + c.byte] ^ c.flip);

    test::ScanSummary expected = m_whole;
    expected.goodFrames -= 1;
    expected.badFrames = c.badFrames;
    expected.outside = frame.length;
    expected.inFrames -= frame.length;
    expected.types[c.type] -= 1;
    EXPECT_EQ(test::ScanWhole(damaged), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, DamagedFrameTest,
    ::testing::Values(DamageCase{"PayloadOfAnMsm7", 1077, 300, 40, 0x10, 1},
                      DamageCase{"PayloadOfAStation", 1005, 100, 10, 0x01, 1},
                      DamageCase{"CrcOfAnObservation", 1004, 200, 138, static_cast<char>(0x80), 1},
                      DamageCase{"ReservedBitsOfAnObservation", 1004, 200, 1, 0x40, 1},
                      // Found by its length, looking back from the good frame after it.
                      DamageCase{"PayloadOfTheFirstFrame", 1005, 0, 5, 0x04, 1},
                      DamageCase{"PreambleOfAnMsm7", 1077, 300, 0, 0x01, 1},
                      DamageCase{"WholePreambleOfAStation", 1005, 50, 0, static_cast<char>(0xFF), 1}),
    test::CaseName());

struct SplitCase
{
    const char* name;
    bool damaged;

    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class SplitFrameTest : public DemoRecordingTest, public ::testing::WithParamInterface<SplitCase>
{
};

// A frame of the stream cut into two chunks at each of its bytes counts as when it came whole,
// whether it is good or bad.
TEST_P(SplitFrameTest, CountsAsWhole)
{
    const test::FrameSpan frame = FrameOf(1077, 301);
    QByteArray stream = m_recording;
    if (GetParam().damaged) {
        stream[frame.start + 100] = static_cast<char>(stream[frame.start + 100] ^ 0x20);
    }
    const test::ScanSummary whole = test::ScanWhole(stream);
    for (qsizetype cut = frame.start; cut <= frame.start + frame.length; ++cut) {
        FrameScanner scanner;
        scanner.Feed(QByteArrayView(stream).first(cut), Clock::time_point());
        scanner.Feed(QByteArrayView(stream).sliced(cut), Clock::time_point());
        ASSERT_EQ(test::Summarise(scanner), whole) << "cut after " << cut - frame.start << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, SplitFrameTest,
                         ::testing::Values(SplitCase{"Good", false}, SplitCase{"Bad", true}),
                         test::CaseName());

// Bytes one at a time: every frame is held and completed from single bytes.
TEST_F(DemoRecordingTest, ByteByByteCountsAsWhole)
{
    FrameScanner scanner;
    for (const char byte : m_recording) {
        scanner.Feed(QByteArrayView(&byte, 1), Clock::time_point());
    }
    EXPECT_EQ(test::Summarise(scanner), m_whole);
}

// Noise before the stream, with preambles whose false frames reach into the first real ones.
TEST_F(DemoRecordingTest, NoiseBeforeTheFirstFrameIsOutsideAndNoBadFrame)
{
    QByteArray noise("ICY 200 OK\r\n\r\n");
    noise.append("\xD3\x01\x00", 3); // a frame of 256 bytes that ends inside the stream
    noise.append("\xD3\x00\x05xy", 5);
    noise.append("\xD3\xFF", 2); // reserved bits set
    noise.append("tail");
    const QByteArray stream = noise + m_recording;

    test::ScanSummary expected = m_whole;
    expected.bytes += noise.size();
    expected.outside = noise.size();
    EXPECT_EQ(test::ScanWhole(stream), expected);
    // Cut inside the false frames, the scanner holds one and must find the real frames among the
    // bytes it held.
    for (const qsizetype cut : {qsizetype{16}, noise.size() - 3, noise.size() + 40}) {
        FrameScanner scanner;
        scanner.Feed(QByteArrayView(stream).first(cut), Clock::time_point());
        scanner.Feed(QByteArrayView(stream).sliced(cut), Clock::time_point());
        EXPECT_EQ(test::Summarise(scanner), expected) << "cut at " << cut;
    }
}

struct ForeignCase
{
    const char* name;
    QByteArray (*bytes)(qsizetype size);

    friend void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }
};

// RTCM 2 on a serial line: 30-bit words sent six bits to a byte, each byte marked 01 in its upper
// two bits, so never 0xD3.
QByteArray Rtcm2Words(qsizetype size)
{
    QByteArray bytes;
    std::mt19937 random(2);
    for (qsizetype i = 0; i < size; ++i) {
        bytes.append(static_cast<char>(0x40 | (random() & 0x3F)));
    }
    return bytes;
}

QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes;
    std::mt19937 random(7);
    while (bytes.size() < size) {
        bytes.append(static_cast<char>(random() & 0xFF));
    }
    return bytes;
}

QByteArray RandomBytesWithoutPreamble(qsizetype size)
{
    QByteArray bytes = RandomBytes(size);
    bytes.replace('\xD3', '\x00');
    return bytes;
}

class ForeignStreamTest : public ::testing::TestWithParam<ForeignCase>
{
};

TEST_P(ForeignStreamTest, IsNotRtcm3FromTheVerdictOn)
{
    const QByteArray bytes = GetParam().bytes(FrameScanner::kVerdictBytes + 1000);
    FrameScanner scanner;
    scanner.Feed(QByteArrayView(bytes).first(FrameScanner::kVerdictBytes - 1), Clock::time_point());
    EXPECT_EQ(scanner.Format(), StreamFormat::Unknown);
    scanner.Feed(QByteArrayView(bytes).sliced(FrameScanner::kVerdictBytes - 1, 1), Clock::time_point());
    EXPECT_EQ(scanner.Format(), StreamFormat::NotRtcm3);
    scanner.Feed(QByteArrayView(bytes).sliced(FrameScanner::kVerdictBytes), Clock::time_point());
    EXPECT_EQ(scanner.Format(), StreamFormat::NotRtcm3);
    EXPECT_EQ(scanner.GoodFrames(), 0);
    EXPECT_EQ(scanner.BadFrames(), 0);
    // All but the bytes of a candidate that the end of the stream may have cut.
    EXPECT_GT(scanner.BytesOutsideFrames(), bytes.size() - FrameScanner::kLongestFrame);
    EXPECT_LE(scanner.BytesOutsideFrames(), bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Streams, ForeignStreamTest,
                         ::testing::Values(ForeignCase{"Rtcm2", Rtcm2Words},
                                           ForeignCase{"RandomWithoutPreamble", RandomBytesWithoutPreamble},
                                           ForeignCase{"Random", RandomBytes}),
                         test::CaseName());

// A caster that starts with something else and then sends RTCM 3 has it named once a frame came.
TEST_F(DemoRecordingTest, IsRtcm3AfterLongNoiseOnceAFrameCame)
{
    const QByteArray noise = RandomBytesWithoutPreamble(2 * FrameScanner::kVerdictBytes);
    FrameScanner scanner;
    scanner.Feed(noise, Clock::time_point());
    ASSERT_EQ(scanner.Format(), StreamFormat::NotRtcm3);
    scanner.Feed(m_recording, Clock::time_point());
    EXPECT_EQ(scanner.Format(), StreamFormat::Rtcm3);
    EXPECT_EQ(scanner.BytesOutsideFrames(), noise.size());
}

TEST_F(DemoRecordingTest, ResetForgetsTheLastStreamAndAHeldFrame)
{
    FrameScanner scanner;
    scanner.Feed(QByteArrayView(m_recording).first(m_recording.size() / 2 + 7), Clock::time_point());
    scanner.Reset();
    EXPECT_EQ(test::Summarise(scanner), test::ScanSummary());
    scanner.Feed(m_recording, Clock::time_point());
    EXPECT_EQ(test::Summarise(scanner), m_whole);
}

// The stream's latest station message is the one shown, and a 1006 brings its antenna height.
TEST(FrameScannerTest, KeepsTheLatestStation)
{
    const auto station = [](int type, int id) {
        test::BitWriter bits;
        bits.Put(12, type).Put(12, id).Put(6, 0).Put(4, 0).Put(38, 10000).Put(2, 0).Put(38, 20000);
        bits.Put(2, 0).Put(38, 30000);
        if (type == 1006) {
            bits.Put(16, 15000);
        }
        return test::Frame(bits.Bytes());
    };
    FrameScanner scanner;
    scanner.Feed(station(1005, 1) + station(1006, 2), Clock::time_point());
    ASSERT_TRUE(scanner.Station());
    EXPECT_EQ(scanner.Station()->id, 2);
    EXPECT_EQ(scanner.Station()->antennaHeight, 1.5);
    EXPECT_EQ(scanner.Types().size(), 2u);
}

// A frame without room for a message type is a good frame of no type.
TEST(FrameScannerTest, EmptyFrameIsGoodWithoutAType)
{
    FrameScanner scanner;
    scanner.Feed(test::Frame(QByteArray()) + test::Frame(QByteArray("\x3E", 1)), Clock::time_point());
    EXPECT_EQ(scanner.GoodFrames(), 2);
    EXPECT_EQ(scanner.BytesInFrames(), 13);
    EXPECT_TRUE(scanner.Types().empty());
}

// The pieces of a stream for the count of lost frames: frames of an MSM7 whose payloads differ by
// their first byte after the type, each good or damaged in one way, and bytes of no frame.
QByteArray Msm(int n)
{
    test::BitWriter bits;
    bits.Put(12, 1077).Put(12, 2101).Put(8, n);
    for (int i = 0; i < 30; ++i) {
        bits.Put(8, (n * 37 + i * 11) & 0xFF);
    }
    return test::Frame(bits.Bytes());
}

QByteArray Hit(QByteArray frame, qsizetype byte, char flip)
{
    frame[byte] = static_cast<char>(frame[byte] ^ flip);
    return frame;
}

QByteArray Damaged(int n)
{
    return Hit(Msm(n), 20, 0x08);
}
QByteArray PreambleHit(int n)
{
    return Hit(Msm(n), 0, static_cast<char>(0xD3));
}
QByteArray ReservedBitsHit(int n)
{
    return Hit(Msm(n), 1, static_cast<char>(0x84));
}
QByteArray LengthHit(int n)
{
    return Hit(Msm(n), 2, 0x10);
}
QByteArray PreambleAndPayloadHit(int n)
{
    return Hit(PreambleHit(n), 30, 0x40);
}

// Another protocol's message between frames, as a receiver that mixes its own output in sends it:
// a sync pair, class, id, a little-endian length and a payload full of zeros.
QByteArray ForeignMessage()
{
    QByteArray message("\xB5\x62\x01\x07\x10\x00", 6);
    message.append(QByteArray(14, '\0'));
    message.append("\x5C\x1A", 2);
    return message;
}

// A foreign message whose payload ends in what reads as a header of a frame of message number 0,
// that ends right where the next frame begins.
QByteArray ForeignMessageWithAFalseHeader()
{
    QByteArray message = ForeignMessage();
    message.append("\xD3\x00\x05\x00\x00\x00\x00\x00\x11\x22\x33", 11);
    return message;
}

struct LostCase
{
    const char* name;
    QByteArray stream;
    int64_t goodFrames;
    int64_t badFrames;

    friend void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }
};

class LostFrameTest : public ::testing::TestWithParam<LostCase>
{
};

// Fed whole and byte by byte, the count is the same; every byte that no good frame holds is outside.
TEST_P(LostFrameTest, CountsEachFrameThatTheStreamLost)
{
    const LostCase& c = GetParam();
    const test::ScanSummary whole = test::ScanWhole(c.stream);
    EXPECT_EQ(whole.goodFrames, c.goodFrames);
    EXPECT_EQ(whole.badFrames, c.badFrames);
    EXPECT_EQ(whole.outside, c.stream.size() - whole.inFrames);

    FrameScanner scanner;
    for (const char byte : c.stream) {
        scanner.Feed(QByteArrayView(&byte, 1), Clock::time_point());
    }
    EXPECT_EQ(test::Summarise(scanner), whole);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Streams, LostFrameTest, ::testing::Values(
    LostCase{"DamagedAfterAFrame", Msm(1) + Damaged(2) + Msm(3), 2, 1},
    LostCase{"DamagedAfterStrayBytes", Msm(1) + "xyz" + Damaged(2) + Msm(3), 2, 1},
    LostCase{"DamagedAfterAForeignMessage", Msm(1) + ForeignMessage() + Damaged(2) + Msm(3), 2, 1},
    LostCase{"PreambleHitAfterAFrame", Msm(1) + PreambleHit(2) + Msm(3), 2, 1},
    LostCase{"PreambleHitAfterStrayBytes", Msm(1) + "xyz" + PreambleHit(2) + Msm(3), 2, 1},
    LostCase{"PreambleHitFirstInTheStream", PreambleHit(1) + Msm(2), 1, 1},
    LostCase{"ReservedBitsHitAfterStrayBytes", Msm(1) + "\r\n" + ReservedBitsHit(2) + Msm(3), 2, 1},
    LostCase{"LengthHitAfterAFrame", Msm(1) + LengthHit(2) + Msm(3) + Msm(4), 3, 1},
    LostCase{"PreambleAndPayloadHitBetweenFrames", Msm(1) + PreambleAndPayloadHit(2) + Msm(3), 2, 1},
    LostCase{"TwoDamagedInARow", Msm(1) + Damaged(2) + Damaged(3) + Msm(4), 2, 2},
    LostCase{"PreambleHitThenDamagedAfterStrayBytes",
             Msm(1) + "xyz" + PreambleHit(2) + Damaged(3) + Msm(4), 2, 2},
    LostCase{"DamagedLastInTheStream", Msm(1) + Msm(2) + Damaged(3), 2, 1},
    LostCase{"EveryFrameDamaged", Damaged(1) + Damaged(2) + Damaged(3) + Damaged(4), 0, 4},
    LostCase{"ForeignMessagesBetweenFrames",
             Msm(1) + ForeignMessage() + Msm(2) + ForeignMessage() + ForeignMessage() + Msm(3), 3, 0},
    LostCase{"ForeignMessageWithAFalseHeader", Msm(1) + ForeignMessageWithAFalseHeader() + Msm(2), 2, 0},
    LostCase{"StartsInsideAFrame", Msm(1).sliced(9) + Msm(2) + Msm(3), 2, 0}
), test::CaseName());
// clang-format on

// After good frames, a long run of damaged frames counts each of them and keeps the stream RTCM 3;
// a stream that never had a good frame is not RTCM 3, however many damaged frames it counts.
TEST(FrameScannerTest, DamagedFramesAfterGoodOnesCountEach)
{
    QByteArray damaged;
    int frames = 0;
    while (damaged.size() < 2 * FrameScanner::kVerdictBytes) {
        damaged.append(Damaged(frames++));
    }
    FrameScanner afterGood;
    afterGood.Feed(Msm(100) + Msm(101), Clock::time_point());
    afterGood.Feed(damaged, Clock::time_point() + std::chrono::seconds(45));
    EXPECT_EQ(afterGood.BadFrames(), frames);
    EXPECT_EQ(afterGood.Format(), StreamFormat::Rtcm3);
    EXPECT_EQ(afterGood.LastGoodFrameAt(), Clock::time_point());

    FrameScanner onlyDamaged;
    onlyDamaged.Feed(damaged, Clock::time_point());
    EXPECT_EQ(onlyDamaged.BadFrames(), frames);
    EXPECT_EQ(onlyDamaged.Format(), StreamFormat::NotRtcm3);
    EXPECT_FALSE(onlyDamaged.LastGoodFrameAt());
}

} // namespace
