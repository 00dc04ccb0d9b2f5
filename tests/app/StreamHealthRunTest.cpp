#include "CaseName.h"
#include "RunFixture.h"
#include "WaitFor.h"
#include "support/SettingsChange.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

// The demo's recording: 630 frames, 1005 every tenth epoch, 1004 and 1077 each, of station 2101;
// its first frame is a 1005 of 25 bytes.
QByteArray Recording()
{
    QFile file(QStringLiteral(CORVANE_DEMO_RECORDING));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct DamageCase
{
    const char* name;
    qsizetype changedByte; // -1: none
    int64_t goodFrames;
    int64_t badFrames;
    int64_t bytesOutside;
    int64_t stations;
    int chunked = 0; // > 0: an NTRIP 2.0 stream in chunks of this many bytes

    friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class StreamHealthRunTest : public test::RunFixture, public ::testing::WithParamInterface<DamageCase>
{
};

// The relay hands every chunk to the run's health as it came, in chunks that cut frames: the
// counts are those of the stream, whichever chunks carried it, and a chunked stream's health
// sees its payload, never a size line.
TEST_P(StreamHealthRunTest, CountedStreamIsReadFrameByFrame)
{
    const DamageCase& c = GetParam();
    QByteArray recording = Recording();
    ASSERT_EQ(recording.size(), 110250);
    if (c.changedByte >= 0) {
        recording[c.changedByte] = static_cast<char>(recording[c.changedByte] ^ 0x10);
    }
    CasterReply reply = CasterReply::Stream(c.chunked > 0 ? test::kChunkedStreamReply : test::kStreamReply,
                                            recording.size(), 0, 3333);
    reply.recording = recording;
    reply.holdOpen = true;
    reply.chunked = c.chunked;
    if (c.chunked > 0) {
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.protocol = NtripProtocol::Ntrip2; });
    }
    StartCaster({reply});

    StartChain(QStringLiteral("MPB1"));
    // The health looks at each chunk once it has gone on, after it was counted.
    const auto snapshot = [&] { return m_dlg->Engine().Health(std::chrono::steady_clock::now()); };
    ASSERT_TRUE(WaitUntil([&] { return snapshot().bytes == recording.size(); }, 60s)) << snapshot().bytes;
    EXPECT_EQ(m_dlg->Engine().ReceivedBytes(), recording.size());
    const health::HealthSnapshot health = snapshot();

    EXPECT_TRUE(health.running);
    EXPECT_FALSE(health.receiverExpected);
    EXPECT_EQ(health.bytes, recording.size());
    EXPECT_EQ(health.format, rtcm::StreamFormat::Rtcm3);
    EXPECT_EQ(health.goodFrames, c.goodFrames);
    EXPECT_EQ(health.badFrames, c.badFrames);
    EXPECT_EQ(health.bytesOutsideFrames, c.bytesOutside);
    ASSERT_EQ(health.types.size(), 3U);
    EXPECT_EQ(health.types[0].type, 1004);
    EXPECT_EQ(health.types[0].count, 300);
    EXPECT_EQ(health.types[1].type, 1005);
    EXPECT_EQ(health.types[1].count, c.stations);
    ASSERT_TRUE(health.station.has_value());
    EXPECT_EQ(health.station->id, 2101);
    EXPECT_GT(health.bytesPerSecond, 0);

    m_dlg->Engine().OnStop();
    EXPECT_FALSE(snapshot().running);
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamHealthRunTest,
                         ::testing::Values(DamageCase{"Whole", -1, 630, 0, 0, 30},
                                           DamageCase{"FirstStationDamaged", 10, 629, 1, 25, 29},
                                           DamageCase{"WholeChunked", -1, 630, 0, 0, 30, 777}),
                         test::CaseName());

} // namespace
