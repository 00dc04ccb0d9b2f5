#include "rtcm/Crc24q.h"

#include "RtcmFrames.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

TEST(Crc24qTest, KnownValues)
{
    EXPECT_EQ(rtcm::Crc24q(QByteArrayView()), 0u);
    EXPECT_EQ(rtcm::Crc24q(QByteArrayView("123456789")), 0xCDE703u);
    // The first frame of the demo's stream carries the CRC of its other bytes in its last three.
    const QByteArray frame = test::DemoRecording().first(25);
    EXPECT_EQ(rtcm::Crc24q(frame.first(22)), 0x45ED3Fu);
    EXPECT_EQ(rtcm::Crc24q(frame), 0u) << "a frame with its CRC leaves no remainder";
}

// The CRC over pieces, each continuing from the last, is that of the whole.
TEST(Crc24qTest, ContinuesAcrossPieces)
{
    const QByteArray bytes = test::DemoRecording().first(400);
    for (qsizetype cut : {0, 1, 2, 3, 200, 399, 400}) {
        EXPECT_EQ(rtcm::Crc24q(bytes.sliced(cut), rtcm::Crc24q(bytes.first(cut))), rtcm::Crc24q(bytes))
            << "cut at " << cut;
    }
}

} // namespace
