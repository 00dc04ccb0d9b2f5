#include "rtcm/DataRate.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using rtcm::DataRate;
using namespace std::chrono_literals;

class DataRateTest : public ::testing::Test
{
protected:
    // 100 bytes every 100 ms from `from` up to but not including `to`: 1000 bytes a second.
    void Stream(std::chrono::milliseconds from, std::chrono::milliseconds to)
    {
        for (auto t = from; t < to; t += 100ms) {
            m_rate.Add(100, At(t));
        }
    }

    static DataRate::Clock::time_point At(std::chrono::milliseconds t) { return m_start + t; }

    static inline const DataRate::Clock::time_point m_start = DataRate::Clock::time_point() + 1000h;
    DataRate m_rate;
};

TEST_F(DataRateTest, NothingBeforeTheFirstByte)
{
    EXPECT_EQ(m_rate.BytesPerSecond(At(5s)), 0);
    EXPECT_FALSE(m_rate.LastByteAt());
    m_rate.Add(0, At(1s));
    EXPECT_FALSE(m_rate.LastByteAt());
}

// A steady stream reads steady at any moment, between bins and before ten seconds passed.
TEST_F(DataRateTest, SteadyStream)
{
    for (const auto now : {29'950ms, 25'010ms, 25'500ms, 20'990ms, 3'450ms}) {
        m_rate.Reset();
        Stream(0ms, now + 1ms);
        EXPECT_NEAR(m_rate.BytesPerSecond(At(now)), 1000, 35) << now.count() << " ms";
    }
    EXPECT_EQ(m_rate.LastByteAt(), At(3'400ms));
}

// When the stream stops its seconds leave the window one by one; a stream that comes back after
// a long silence counts its new bytes alone, not bins left from before.
TEST_F(DataRateTest, BinsExpire)
{
    Stream(0ms, 20s);
    EXPECT_NEAR(m_rate.BytesPerSecond(At(25s)), 500, 15);
    EXPECT_NEAR(m_rate.BytesPerSecond(At(29'500ms)), 50, 15);
    EXPECT_EQ(m_rate.BytesPerSecond(At(30s)), 0);
    EXPECT_EQ(m_rate.BytesPerSecond(At(300s)), 0);

    Stream(104s, 105s);
    EXPECT_NEAR(m_rate.BytesPerSecond(At(105s)), 100, 2);
    EXPECT_EQ(m_rate.LastByteAt(), At(104'900ms));
}

TEST_F(DataRateTest, ResetForgetsTheStream)
{
    Stream(0ms, 5s);
    m_rate.Reset();
    EXPECT_EQ(m_rate.BytesPerSecond(At(5s)), 0);
    EXPECT_FALSE(m_rate.LastByteAt());
    Stream(100s, 101s);
    EXPECT_NEAR(m_rate.BytesPerSecond(At(101s)), 1000, 2);
}

} // namespace
