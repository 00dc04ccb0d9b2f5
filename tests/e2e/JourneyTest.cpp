#include "KeyboardDriver.h"
#include "PtyPair.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

namespace {

// A first start with nothing beside the program: the user opens the Broadcaster dialog by
// keyboard, names the caster and the login, and presses Enter; the changed caster sends its
// table, which lands in the cache file as the caster sent it.
TEST(JourneyTest, FirstStartNamesTheCasterAndDownloadsItsTable)
{
    test::TempProgramDir directory;
    ASSERT_TRUE(directory.LinkAllComPortsToNothing());
    const QString program = directory.CopyProgram();
    ASSERT_FALSE(program.isEmpty());
    const test::CasterReply reply = test::CasterReply::SourceTable(test::kSampleTable);
    test::TestCaster caster({reply});
    test::KeyboardDriver driver;
    ASSERT_TRUE(driver.IsReady()) << "Xvfb did not start";
    ASSERT_TRUE(driver.Start(program, directory.Path(), directory.Path(QStringLiteral("config"))));
    ASSERT_TRUE(driver.Focus(QStringLiteral("Corvane")));

    // The Broadcaster button has the focus first; its dialog opens on OK, then Cancel, then the
    // caster's list.
    ASSERT_TRUE(driver.Keys({QStringLiteral("space")}));
    ASSERT_TRUE(driver.Focus(QStringLiteral("Broadcaster")));
    ASSERT_TRUE(driver.Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(driver.Type(QStringLiteral("127.0.0.1:%1").arg(caster.Port())));
    ASSERT_TRUE(driver.Keys({QStringLiteral("Tab")}));
    ASSERT_TRUE(driver.Type(QStringLiteral("rover:secret")));
    ASSERT_TRUE(driver.Keys({QStringLiteral("Return")}));

    // Stored as the caster sent it after its first line, and read into the lists: the program
    // writes nothing else until it is closed with OK.
    const QByteArray stored = reply.bytes.mid(reply.bytes.indexOf('\n') + 1);
    ASSERT_TRUE(test::WaitFor([&] { return directory.ReadFile(QStringLiteral("sourcetable.dat")) == stored; },
                              std::chrono::seconds(20)));
    const QList<QByteArray> requests = caster.Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET / HTTP/1.0\r\n")) << requests.front().toStdString();
    // "rover:secret" in Base64.
    EXPECT_TRUE(requests.front().contains("Authorization: Basic cm92ZXI6c2VjcmV0\r\n"))
        << requests.front().toStdString();
    EXPECT_TRUE(driver.StillRunning(std::chrono::milliseconds(500)));
    EXPECT_TRUE(directory.ReadFile(QStringLiteral("Corvane.ini")).isEmpty());
}

// A start with the settings and the table of an earlier session, on the stored stream of network
// NETA: the user picks the other stream of that network with the arrow key, goes back to Start
// and presses it; the caster is asked for that stream, which reaches the receiver whole.
TEST(JourneyTest, PickedStreamReachesTheReceiver)
{
    test::TempProgramDir directory;
    test::PtyPair receiver;
    ASSERT_TRUE(receiver.IsOpen());
    ASSERT_TRUE(directory.LinkAllComPortsToNothing());
    ASSERT_TRUE(directory.LinkComPort(3, receiver.SlavePath()));
    const QString program = directory.CopyProgram();
    ASSERT_FALSE(program.isEmpty());
    constexpr qint64 kStreamLength = 20000;
    test::TestCaster caster({test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength)});
    const QByteArray settings =
        "[NtripCaster]\nIP Port=127.0.0.1:" + QByteArray::number(caster.Port()) +
        "\nPassword=\nAttemps=0\nTime=5\n[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM3\n"
        "Baudrate=38400\nDatabits=8 data bits\nParity=no parity\nStop Bits=1 stop bit\n"
        "[GNSS]\nMount Point=MPA2\nNetwork=NETA\n";
    ASSERT_TRUE(directory.WriteFile(QStringLiteral("Corvane.ini"), settings));
    ASSERT_TRUE(directory.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
    test::KeyboardDriver driver;
    ASSERT_TRUE(driver.IsReady()) << "Xvfb did not start";
    ASSERT_TRUE(driver.Start(program, directory.Path(), directory.Path(QStringLiteral("config"))));
    ASSERT_TRUE(driver.Focus(QStringLiteral("Corvane")));

    // From Broadcaster, the first control, five Tabs reach the stream list, which stands on
    // "Beta/RTK/GPS+GLO" (MPA2); Up picks "Alpha/DGPS" (MPA1). Three Shift+Tabs go back to Start.
    ASSERT_TRUE(driver.Keys(
        {"Tab", "Tab", "Tab", "Tab", "Tab", "Up", "shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    const QByteArray received = receiver.Receive(kStreamLength, std::chrono::seconds(30));
    EXPECT_EQ(received, test::StreamBytes(0, kStreamLength));
    const QList<QByteArray> requests = caster.Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET /MPA1 HTTP/1.0\r\n")) << requests.front().toStdString();
    // Nothing is written before the window is closed with OK.
    EXPECT_EQ(directory.ReadFile(QStringLiteral("Corvane.ini")), settings);
}

} // namespace
