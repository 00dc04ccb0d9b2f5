#include "CaseName.h"
#include "RunFixture.h"
#include "control/Messages.h"
#include "serial/CounterText.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QProgressBar>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kIcy = test::kStreamReply;
// Inside a reconnect cycle a source-table reply counts as one more failed attempt.
const CasterReply kRefusingStream = CasterReply::SourceTable("ENDSOURCETABLE\r\n");

class CountOnlyRelayTest : public test::RunFixture
{
protected:
    void Configure(int32_t attempts, uint32_t seconds)
    {
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
            s.attempts = attempts;
            s.seconds = seconds;
        });
        m_dlg->Engine().ResetReconnectCounters();
    }
};

TEST_F(CountOnlyRelayTest, CounterAndBarFollowTheBytes)
{
    StartCaster({CasterReply::Stream(kIcy, 12345, 0, 4000)});
    Configure(3, 100);
    StartChain("MP1");

    // The stream ends with the caster's close: the countdown then holds the last count.
    ASSERT_TRUE(WaitUntil([&] { return m_dlg->Engine().IsCountingDown(); }));
    EXPECT_EQ(m_dlg->Engine().ReceivedBytes(), 12345);
    EXPECT_EQ(m_dlg->m_progress->value(), 2345);
    EXPECT_EQ(Text(ui::IDC_BYTES), "12.345k");
    EXPECT_TRUE(StatusesSeen().contains("Reading data stream..."));
    EXPECT_EQ(m_dlg->Engine().Status(), "ERROR: Connection to Server failed.");
    EXPECT_EQ(m_dlg->Engine().AttemptsLeft(), 2);
}

TEST_F(CountOnlyRelayTest, SmallStreamShowsThePlainNumber)
{
    StartCaster({CasterReply::Stream(kIcy, 999)});
    Configure(3, 100);
    StartChain("MP1");
    ASSERT_TRUE(WaitUntil([&] { return m_dlg->Engine().IsCountingDown(); }));
    EXPECT_EQ(Text(ui::IDC_BYTES), "999");
    EXPECT_EQ(m_dlg->m_progress->value(), 999);
}

// With attempts N a lost stream is tried again at most N times (once for N = 0), each after the
// countdown, and then the run stops.
struct AttemptsCase
{
    const char* name;
    int32_t attempts;
    int connectionsAfterTheLoss;
};

void PrintTo(const AttemptsCase& c, std::ostream* os)
{
    *os << c.name;
}

class LostStreamTest : public CountOnlyRelayTest, public ::testing::WithParamInterface<AttemptsCase>
{
};

TEST_P(LostStreamTest, RetriesWithinTheAttemptsThenStops)
{
    StartCaster({CasterReply::Stream(kIcy, 3000), kRefusingStream});
    Configure(GetParam().attempts, 0);
    StartChain("MP1");
    ASSERT_TRUE(WaitForRunEnd(30s));
    EXPECT_EQ(m_caster->ConnectionCount(), 1 + GetParam().connectionsAfterTheLoss);
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), GetParam().connectionsAfterTheLoss);
}

INSTANTIATE_TEST_SUITE_P(Attempts, LostStreamTest,
                         ::testing::Values(AttemptsCase{"Three", 3, 3}, AttemptsCase{"Zero", 0, 1}),
                         test::CaseName());

TEST_F(CountOnlyRelayTest, StreamThatComesBackIsCountedOnFromTheOldTotal)
{
    StartCaster({CasterReply::Stream(kIcy, 3000), CasterReply::Stream(kIcy, 2000), kRefusingStream});
    Configure(1, 0);
    StartChain("MP1");
    ASSERT_TRUE(WaitForRunEnd(30s));
    EXPECT_EQ(m_caster->ConnectionCount(), 3);
    EXPECT_EQ(m_caster->StreamBytesSent(), 5000);
    // The last count before the stop reset the counter: the two streams, and the table that the
    // third connection brought instead.
    const QStringList counters = CountersSeen();
    ASSERT_GE(counters.size(), 2);
    EXPECT_EQ(counters.at(counters.size() - 2), CounterText(int32_t(5000 + kRefusingStream.bytes.size())))
        << counters.join(' ').toStdString();
    EXPECT_EQ(counters.last(), "0");
    EXPECT_TRUE(counters.contains("3.000k"));
}

// The stream bytes that come in one block with the reply's header count as the stream's first.
struct HeadCase
{
    const char* name;
    QByteArray header;
    std::vector<qsizetype> cuts;
};

void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamHeadTest : public CountOnlyRelayTest, public ::testing::WithParamInterface<HeadCase>
{
};

TEST_P(StreamHeadTest, BytesAfterTheHeaderAreCounted)
{
    CasterReply reply = CasterReply::Text(GetParam().header + test::StreamBytes(0, 500));
    reply.cuts = GetParam().cuts;
    StartCaster({reply});
    Configure(3, 100);
    StartChain("MP1");
    ASSERT_TRUE(WaitUntil([&] { return m_dlg->Engine().IsCountingDown(); }));
    EXPECT_EQ(m_dlg->Engine().ReceivedBytes(), 500);
    EXPECT_EQ(Text(ui::IDC_BYTES), "500");
}

INSTANTIATE_TEST_SUITE_P(
    Headers, StreamHeadTest,
    ::testing::Values(HeadCase{"IcyLine", kIcy, {}},
                      HeadCase{"HttpHeader", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", {}},
                      // The rest of the header comes in a later receive, with the stream behind it.
                      HeadCase{"HttpHeaderCutBeforeItsEnd", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", {20}},
                      HeadCase{"IcyLineCutInTheMiddle", kIcy, {5}}),
    test::CaseName());

} // namespace
