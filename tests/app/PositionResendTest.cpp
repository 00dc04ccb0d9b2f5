#include "CaseName.h"
#include "PtyPair.h"
#include "ReceiverDrain.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "WaitFor.h"
#include "nmea/FixedPosition.h"
#include "nmea/GgaSentence.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QString kWaiting = QStringLiteral("Waiting for NMEA data on COM3...");

// The receiver's fix number `n`: its time field counts up by a tenth of a second, so that each
// sentence can be told from the others where it arrives.
QByteArray Fix(int n)
{
    const QByteArray body =
        QStringLiteral("GNGGA,12%1.%2,4807.0380,N,01131.0000,E,4,14,0.8,545.4,M,46.9,M,1.0,2345")
            .arg(n / 10 % 10000, 4, 10, QLatin1Char('0'))
            .arg(n % 10)
            .toLatin1();
    return "$" + body + "*" +
           QByteArray::number(nmea::NmeaChecksum(body), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// The sentences that the caster got after the request, each with its line end.
QList<QByteArray> Sentences(const QByteArray& afterRequest)
{
    QList<QByteArray> sentences;
    for (const QByteArray& line : afterRequest.split('\n')) {
        if (!line.isEmpty()) {
            sentences.append(line + "\n");
        }
    }
    return sentences;
}

// A receiver that sends a fix every 100 ms while it talks, and keeps what it sent in order.
class TalkingReceiver
{
public:
    explicit TalkingReceiver(test::PtyPair& receiver) : m_receiver(receiver) {}
    ~TalkingReceiver() { Quiet(); }

    void Talk()
    {
        Quiet();
        m_talking = true;
        m_thread = std::thread([this] {
            while (m_talking) {
                const QByteArray fix = Fix(m_next++);
                {
                    std::lock_guard lock(m_lock);
                    m_sent.append(fix);
                }
                m_receiver.Send(fix);
                std::this_thread::sleep_for(100ms);
            }
        });
    }

    void Quiet()
    {
        m_talking = false;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

    // The place of `sentence` among those sent, or -1.
    qsizetype IndexOf(const QByteArray& sentence) const
    {
        std::lock_guard lock(m_lock);
        return m_sent.indexOf(sentence);
    }

private:
    test::PtyPair& m_receiver;
    std::atomic<bool> m_talking{false};
    std::atomic<int> m_next{0};
    mutable std::mutex m_lock;
    QList<QByteArray> m_sent;
    std::thread m_thread;
};

// Stream MPA2 of the sample table wants the rover's position; the output goes to COM3, whose
// other side is the receiver. One second of the resend interval lasts 50 ms here.
class PositionResendTest : public test::ReceiverRunFixture
{
protected:
    void BeforeStartUp(CClientDlg& dlg) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        WriteFile("Corvane.ini",
                  "[NtripCaster]\nIP Port=127.0.0.1:1\nPassword=\nAttemps=3\nTime=0\n"
                  "[COM-Port]\nCOM-Port=COM3\nBaudrate=38400\nDatabits=8 data bits\n"
                  "Parity=no parity\nStop Bits=1 stop bit\n[GNSS]\nMount Point=MPA2\nNetwork=NETA\n");
        EXPECT_EQ(dlg.Engine().Timeouts().resendSecond, 1s);
        dlg.Engine().Timeouts().resendSecond = 50ms;
    }

    QList<QByteArray> SentToTheCaster() const { return Sentences(m_caster->Connection(0).afterRequest); }

    health::HealthSnapshot Health() const { return m_dlg->Engine().Health(std::chrono::steady_clock::now()); }
};

TEST_F(PositionResendTest, LatestFixGoesAgainEachIntervalUntilTheReceiverFallsSilent)
{
    StartCaster({CasterReply::Stream(test::kStreamReply, 400000, 4000)});
    test::ReceiverDrain drain(m_receiver);
    TalkingReceiver receiver(m_receiver);

    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitUntil([&] { return StatusesSeen().contains(kWaiting); }));
    receiver.Talk();

    // Ten seconds of the interval are 500 ms, and a fix comes every 100 ms: what goes again is
    // the receiver's latest, never the one read at the start over and over.
    ASSERT_TRUE(WaitUntil([&] { return SentToTheCaster().size() >= 4; }, 30s));
    qsizetype before = 0;
    for (const QByteArray& sentence : SentToTheCaster()) {
        const qsizetype index = receiver.IndexOf(sentence);
        EXPECT_GE(index, before) << sentence.toStdString();
        before = index;
    }
    EXPECT_GE(before, 3);
    EXPECT_FALSE(Health().positionWithheld);

    // Silent for longer than the interval: the last fix is not sent again.
    receiver.Quiet();
    ASSERT_TRUE(WaitUntil([&] { return Health().positionWithheld; }, 30s));
    const qsizetype sentWhenSilent = SentToTheCaster().size();
    test::HandleEventsFor(1500ms);
    EXPECT_EQ(SentToTheCaster().size(), sentWhenSilent);
    EXPECT_TRUE(Health().positionWithheld);

    // Talking again, its fixes go again.
    receiver.Talk();
    ASSERT_TRUE(WaitUntil([&] { return SentToTheCaster().size() > sentWhenSilent; }, 30s));
    EXPECT_GT(receiver.IndexOf(SentToTheCaster().last()), before);
    EXPECT_FALSE(Health().positionWithheld);
    // The receiver's fix is the run's, and the stream went on to the receiver meanwhile.
    EXPECT_EQ(Health().fix->quality, 4);
    EXPECT_GT(drain.Received().size(), 0);

    Button(ui::IDC_STOP)->click();
}

struct FixedPositionCase
{
    const char* name;
    int output;      // 0 the port, whose receiver stays silent; 1 none
    int interval;    // the setting, in seconds
    qsizetype sends; // how many sentences the caster gets at least
    bool onlyThose;  // and no more, however long the stream runs

    friend void PrintTo(const FixedPositionCase& c, std::ostream* os) { *os << c.name; }
};

class FixedPositionTest : public PositionResendTest, public ::testing::WithParamInterface<FixedPositionCase>
{
};

// The typed position stands in for the receiver's: at the start, without waiting for the
// receiver, and again each interval, each time a sentence of its own with the time of its sending.
TEST_P(FixedPositionTest, GoesToTheCasterInPlaceOfTheReceivers)
{
    const FixedPositionCase& c = GetParam();
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.output = c.output;
        s.ggaInterval = c.interval;
        s.fixedLatitude = QStringLiteral("-33.8568");
        s.fixedLongitude = QStringLiteral("151.2153");
        s.fixedHeight = QStringLiteral("39.6");
    });
    StartCaster({CasterReply::Stream(test::kStreamReply, 400000, 4000)});
    test::ReceiverDrain drain(m_receiver);

    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitUntil([&] { return SentToTheCaster().size() >= c.sends; }, 30s))
        << StatusesSeen().join(u'|').toStdString();
    if (c.onlyThose) {
        // Three of the intervals that a resend would use.
        test::HandleEventsFor(1500ms);
    }
    const QList<QByteArray> sent = SentToTheCaster();
    Button(ui::IDC_STOP)->click();

    EXPECT_FALSE(StatusesSeen().contains(kWaiting));
    if (c.onlyThose) {
        EXPECT_EQ(sent.size(), c.sends);
    }
    for (const QByteArray& sentence : sent) {
        ASSERT_TRUE(sentence.endsWith("\r\n")) << sentence.toStdString();
        const nmea::GgaResult read = nmea::ParseGga(sentence.chopped(2));
        ASSERT_EQ(read.kind, nmea::GgaParse::Fix) << sentence.toStdString();
        EXPECT_EQ(read.fix.quality, 1);
        EXPECT_NEAR(*read.fix.latitude, -33.8568, 1e-7);
        EXPECT_NEAR(*read.fix.longitude, 151.2153, 1e-7);
        EXPECT_NEAR(*read.fix.height, 39.6, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, FixedPositionTest,
                         ::testing::Values(FixedPositionCase{"OutputNoneEveryTenSeconds", 1, 10, 3, false},
                                           FixedPositionCase{"SilentReceiverEveryTenSeconds", 0, 10, 3,
                                                             false},
                                           FixedPositionCase{"OutputNoneOnce", 1, 0, 1, true}),
                         test::CaseName());

} // namespace
