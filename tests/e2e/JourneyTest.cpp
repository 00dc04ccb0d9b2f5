#include "KeyboardDriver.h"
#include "PtyPair.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Under ThreadSanitizer the program starts and answers keys so slowly that a key may still be lost
// on the way to a list, about one run in four: the journeys that pick from the lists run in the
// other builds only.
#if defined(__SANITIZE_THREAD__)
constexpr bool kKeysMayBeLost = true;
#else
constexpr bool kKeysMayBeLost = false;
#endif

// The real program copied into a program directory of its own, started on a virtual X server and
// driven by the keyboard, against a test caster and, on COM3, a pseudo-terminal receiver.
class JourneyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_receiver.IsOpen());
        ASSERT_TRUE(m_directory.LinkAllComPortsToNothing());
        ASSERT_TRUE(m_directory.LinkComPort(3, m_receiver.SlavePath()));
        ASSERT_TRUE(m_driver.IsReady()) << "Xvfb did not start";
    }

    void Serve(std::vector<test::CasterReply> replies)
    {
        m_caster = std::make_unique<test::TestCaster>(std::move(replies));
    }

    // What an earlier session left: its settings, the caster's table, stream MPA2 of NETA chosen,
    // output to COM3.
    QByteArray EarlierSession(const QByteArray& password)
    {
        const QByteArray settings =
            "[NtripCaster]\nIP Port=127.0.0.1:" + QByteArray::number(m_caster->Port()) +
            "\nPassword=" + password +
            "\nAttemps=3\nTime=1\n[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM3\n"
            "Baudrate=38400\nDatabits=8 data bits\nParity=no parity\nStop Bits=1 stop bit\n"
            "[GNSS]\nMount Point=MPA2\nNetwork=NETA\n";
        EXPECT_TRUE(m_directory.WriteFile(QStringLiteral("Corvane.ini"), settings));
        EXPECT_TRUE(m_directory.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
        return settings;
    }

    // Starts the program and waits for its window, where the Broadcaster button has the focus.
    void StartProgram()
    {
        const QString program = m_directory.CopyProgram();
        ASSERT_FALSE(program.isEmpty());
        ASSERT_TRUE(m_driver.Start(program, m_directory.Path(), m_directory.Path(QStringLiteral("config"))));
        ASSERT_TRUE(m_driver.Focus(QStringLiteral("Corvane")));
    }

    // Opens the Broadcaster dialog and cancels it, the user's way of letting the window settle:
    // the window reads the cached table once it is on the screen, and keys typed at once could
    // come before that; a modal dialog's loop reads it before the dialog shows.
    void WaitForTheLists()
    {
        ASSERT_TRUE(m_driver.Keys({"space"}));
        ASSERT_TRUE(m_driver.Focus(QStringLiteral("Broadcaster")));
        ASSERT_TRUE(m_driver.Keys({"Escape"}));
        ASSERT_TRUE(m_driver.Focus(QStringLiteral("Corvane")));
    }

    test::TempProgramDir m_directory;
    test::PtyPair m_receiver;
    std::unique_ptr<test::TestCaster> m_caster;
    test::KeyboardDriver m_driver;
};

// A first start with nothing beside the program: the user opens the Broadcaster dialog by
// keyboard, names the caster and the login, and presses Enter; the changed caster sends its
// table, which lands in the cache file as the caster sent it.
TEST_F(JourneyTest, FirstStartNamesTheCasterAndDownloadsItsTable)
{
    const test::CasterReply reply = test::CasterReply::SourceTable(test::kSampleTable);
    Serve({reply});
    StartProgram();

    // The Broadcaster dialog opens on OK, then Cancel, then the caster's list.
    ASSERT_TRUE(m_driver.Keys({"space"}));
    ASSERT_TRUE(m_driver.Focus(QStringLiteral("Broadcaster")));
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "ctrl+a"}));
    ASSERT_TRUE(m_driver.Type(QStringLiteral("127.0.0.1:%1").arg(m_caster->Port())));
    ASSERT_TRUE(m_driver.Keys({"Tab"}));
    ASSERT_TRUE(m_driver.Type(QStringLiteral("rover:secret")));
    ASSERT_TRUE(m_driver.Keys({"Return"}));

    // Stored as the caster sent it after its first line, and read into the lists: the program
    // writes nothing else until it is closed with OK.
    const QByteArray stored = reply.bytes.mid(reply.bytes.indexOf('\n') + 1);
    ASSERT_TRUE(
        test::WaitFor([&] { return m_directory.ReadFile(QStringLiteral("sourcetable.dat")) == stored; },
                      std::chrono::seconds(20)));
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET / HTTP/1.0\r\n")) << requests.front().toStdString();
    // "rover:secret" in Base64.
    EXPECT_TRUE(requests.front().contains("Authorization: Basic cm92ZXI6c2VjcmV0\r\n"))
        << requests.front().toStdString();
    EXPECT_TRUE(m_driver.StillRunning(std::chrono::milliseconds(500)));
    EXPECT_TRUE(m_directory.ReadFile(QStringLiteral("Corvane.ini")).isEmpty());
}

// On the stored stream of network NETA, the user picks the other stream of that network with the
// arrow key, goes back to Start and presses it; the caster is asked for that stream, which
// reaches the receiver whole.
TEST_F(JourneyTest, PickedStreamReachesTheReceiver)
{
    constexpr qint64 kStreamLength = 20000;
    Serve({test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength)});
    if (kKeysMayBeLost) {
        GTEST_SKIP() << "keys can be lost on the way to a list in a ThreadSanitizer build";
    }
    const QByteArray settings = EarlierSession("");
    StartProgram();
    WaitForTheLists();

    // Five Tabs from Broadcaster reach the stream list, which stands on "Beta/RTK/GPS+GLO" (MPA2);
    // Up picks "Alpha/DGPS" (MPA1). Three Shift+Tabs go back to Start.
    ASSERT_TRUE(m_driver.Keys(
        {"Tab", "Tab", "Tab", "Tab", "Tab", "Up", "shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET /MPA1 HTTP/1.0\r\n")) << requests.front().toStdString();
    // Nothing is written before the window is closed with OK.
    EXPECT_EQ(m_directory.ReadFile(QStringLiteral("Corvane.ini")), settings);
}

// The caster goes away in the middle of the stream and is back for the next attempt: after the
// countdown the program asks for the same stream again, and the receiver gets both streams whole,
// one behind the other.
TEST_F(JourneyTest, LostStreamComesBackAfterTheCountdown)
{
    constexpr qint64 kFirst = 8000;
    constexpr qint64 kSecond = 12000;
    Serve({test::CasterReply::Stream("ICY 200 OK\r\n", kFirst),
           test::CasterReply::Stream("ICY 200 OK\r\n", kSecond)});
    if (kKeysMayBeLost) {
        GTEST_SKIP() << "keys can be lost on the way to a list in a ThreadSanitizer build";
    }
    EarlierSession("");
    StartProgram();
    WaitForTheLists();

    ASSERT_TRUE(m_driver.Keys(
        {"Tab", "Tab", "Tab", "Tab", "Tab", "Up", "shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    EXPECT_EQ(m_receiver.Receive(kFirst + kSecond, std::chrono::seconds(40)),
              test::StreamBytes(0, kFirst) + test::StreamBytes(0, kSecond));
    // The second stream's end starts a countdown of its own: a third attempt may follow.
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[0], requests[1]);
    EXPECT_TRUE(requests[1].startsWith("GET /MPA1 HTTP/1.0\r\n")) << requests[1].toStdString();
}

// A caster that refuses the login is asked once: the run stops for the user to mend the login,
// instead of trying again on its countdown, and the receiver gets nothing.
TEST_F(JourneyTest, WrongPasswordIsAskedOnceAndNothingReachesTheReceiver)
{
    Serve({test::CasterReply::Text("HTTP/1.0 401 Unauthorized\r\n\r\n")});
    if (kKeysMayBeLost) {
        GTEST_SKIP() << "keys can be lost on the way to a list in a ThreadSanitizer build";
    }
    EarlierSession("");
    StartProgram();
    WaitForTheLists();

    // The stored stream MPA2 would ask the receiver for the position first: the user picks MPA1
    // as above, then presses Start.
    ASSERT_TRUE(m_driver.Keys(
        {"Tab", "Tab", "Tab", "Tab", "Tab", "Up", "shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    ASSERT_TRUE(test::WaitFor([&] { return !m_caster->Requests().isEmpty(); }, std::chrono::seconds(20)));
    // Well past the countdown of one second between attempts.
    EXPECT_TRUE(m_driver.StillRunning(std::chrono::seconds(3)));
    EXPECT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_receiver.ReceiveAvailable(std::chrono::milliseconds(200)).isEmpty());
}

} // namespace
