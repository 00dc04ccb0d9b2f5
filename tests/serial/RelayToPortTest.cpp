#include "PtyPair.h"
#include "RunFixture.h"
#include "control/Messages.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kIcy = test::kStreamReply;

// The whole chain with output to the serial port: Start opens COM3, a pseudo-terminal, and the
// receiver on its other side reads what the caster sent.
class RelayToPortTest : public test::ReceiverRunFixture
{
protected:
    void SetUp() override
    {
        ReceiverRunFixture::SetUp();
        UseComPort3(QStringLiteral("38400"));
    }
};

TEST_F(RelayToPortTest, StreamArrivesByteForByteAcrossAReconnection)
{
    // Sizes that are no multiple of the pattern, so a lost or doubled chunk shows in the join.
    constexpr qint64 kFirst = 600000;
    constexpr qint64 kSecond = 450001;
    StartCaster({CasterReply::Stream(kIcy, kFirst, 0, 10000), CasterReply::Stream(kIcy, kSecond, 0, 10000),
                 CasterReply::Silence()});
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.attempts = 3;
        s.seconds = 0;
    });
    m_dlg->Engine().ResetReconnectCounters();
    // The relay still pauses between its steps, only not for a quarter of a second each of a
    // hundred chunks.
    m_dlg->Engine().SetRelayPause(5ms);

    Button(ui::IDC_START)->click();
    const QByteArray received = ReceiveWhileRunning(kFirst + kSecond, 150s);

    ASSERT_EQ(received.size(), kFirst + kSecond);
    EXPECT_TRUE(received == test::StreamBytes(0, kFirst) + test::StreamBytes(0, kSecond));
    EXPECT_GE(m_caster->ConnectionCount(), 2);
    EXPECT_EQ(Count(WM_OPEN_PORT), 1) << "the port stays open across the reconnection";
    EXPECT_TRUE(m_dlg->Engine().PortIsOpen());
    EXPECT_TRUE(StatusesSeen().contains("Writing data to COM3..."));

    Button(ui::IDC_STOP)->click();
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
}

// The receiver's side of the line goes away mid-stream: the bytes it did not take are no success,
// and the run stops with the failed send instead of going on writing to nothing.
TEST_F(RelayToPortTest, ReceiverThatGoesAwayEndsTheRunAsAFailedSend)
{
    StartCaster({CasterReply::Stream(kIcy, 1000000, 20000, 1000)});
    Button(ui::IDC_START)->click();
    ASSERT_EQ(ReceiveWhileRunning(5000, 20s).size(), 5000);
    m_receiver.CloseReceiver();

    ASSERT_TRUE(WaitForRunEnd(20s)) << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(Text(ui::IDC_STATUS), "ERROR: Failed send data to COM3");
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
}

// A caster may send the first stream bytes in the same block as its reply: they reach the receiver
// as the stream's first bytes, at the first connection and at the reconnection alike.
TEST_F(RelayToPortTest, StreamBytesThatCameWithTheReplyAreRelayedFirst)
{
    StartCaster({CasterReply::Text(kIcy + test::StreamBytes(0, 700)),
                 CasterReply::Text("HTTP/1.0 200 OK\r\nServer: x\r\n\r\n" + test::StreamBytes(0, 500)),
                 CasterReply::Silence()});
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.attempts = 3;
        s.seconds = 0;
    });
    m_dlg->Engine().ResetReconnectCounters();

    Button(ui::IDC_START)->click();
    const QByteArray received = ReceiveWhileRunning(1200, 30s);
    EXPECT_EQ(received, test::StreamBytes(0, 700) + test::StreamBytes(0, 500));
    EXPECT_GE(m_caster->ConnectionCount(), 2);
}

// A port chosen by its path, as the system's stable name of a receiver is: the run opens the path
// itself, not the COM3 link beside the program, and every status names the port by its path.
TEST_F(RelayToPortTest, PortNamedByItsPathGetsTheStreamWholeAndIsNamedByItInTheStatus)
{
    constexpr qint64 kStream = 60001;
    const QString path = m_directory.Path(QStringLiteral("usb-Rover_GNSS-if00"));
    ASSERT_TRUE(QFile::link(m_receiver.SlavePath(), path));
    ASSERT_TRUE(m_directory.LinkComPortToNothing(3));
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.portText = path; });
    StartCaster({CasterReply::Stream(kIcy, kStream, 0, 10000), CasterReply::Silence()});

    Button(ui::IDC_START)->click();
    const QByteArray received = ReceiveWhileRunning(kStream, 60s);

    ASSERT_EQ(received.size(), kStream);
    EXPECT_TRUE(received == test::StreamBytes(0, kStream));
    EXPECT_TRUE(WaitUntil([&] { return StatusesSeen().contains("Writing data to " + path + "..."); }))
        << StatusesSeen().join(" | ").toStdString();
    Button(ui::IDC_STOP)->click();
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
}

} // namespace
