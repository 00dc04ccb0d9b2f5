#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "WaitFor.h"
#include "WindowJourney.h"

#include <QFile>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

using test::kScreenLimit;
using test::MainWindowView;

// A fix as a receiver sends it, and how it goes to the caster: through its checksum, then CR LF.
const QByteArray kFix = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// The journeys of a user who drives the window by the keyboard, against a caster with the sample
// table.
class JourneyTest : public test::WindowJourneyTest
{
protected:
    // What an earlier session left: its settings with stream MPA2 of NETA chosen and output to
    // COM3, and, when `withTable`, the caster's table.
    QByteArray EarlierSession(const QByteArray& password, bool withTable = true)
    {
        const QByteArray settings =
            "[NtripCaster]\nIP Port=127.0.0.1:" + QByteArray::number(m_caster->Port()) +
            "\nPassword=" + password +
            "\nAttemps=3\nTime=1\n[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM3\n"
            "Baudrate=38400\nDatabits=8 data bits\nParity=no parity\nStop Bits=1 stop bit\n"
            "[GNSS]\nMount Point=MPA2\nNetwork=NETA\n";
        EXPECT_TRUE(m_directory.WriteFile(QStringLiteral("Corvane.ini"), settings));
        if (withTable) {
            EXPECT_TRUE(m_directory.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
        }
        return settings;
    }

    // Every name in the Stream dialog, as a screen reader walks them, once they hold `holding`, or
    // as they last stood when they do not within the screen's limit.
    QStringList StreamDialogNames(const QString& holding) const;

    // Waits until the window has read the cached table into its lists: keys typed before that
    // would go to lists still empty.
    MainWindowView WaitForTheLists()
    {
        return WaitForWindow([](const MainWindowView& view) { return view.streams.size() > 1; });
    }

    // From the Broadcaster button, picks the stream above the shown one and goes back to Start.
    void PickTheStreamAbove(const QString& expected)
    {
        // Five Tabs from Broadcaster reach the stream list; three Shift+Tabs go back to Start.
        ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Up"}));
        ASSERT_EQ(WaitForWindow([&](const MainWindowView& view) { return view.stream == expected; }).stream,
                  expected);
        ASSERT_TRUE(m_driver.Keys({"shift+Tab", "shift+Tab", "shift+Tab"}));
    }
};

// The first start of a program whose settings name the caster and that has no table yet: the
// window offers only the download, which Start makes; Start on "Update source table" asks the caster for
// its table, stores it as the caster sent it and fills the lists; the network list showed no
// choice, so all networks are listed, and the first stream is chosen.
TEST_F(JourneyTest, FirstStartWithoutTableDownloadsItOnUpdateAndStart)
{
    const test::CasterReply reply = test::CasterReply::SourceTable(test::kSampleTable);
    Serve({reply});
    const QByteArray settings = EarlierSession("rover:secret", false);
    StartProgram();

    const MainWindowView before = WaitForStatus(QStringLiteral("Adjust Settings or press START."));
    ASSERT_EQ(before.status, QStringLiteral("Adjust Settings or press START."));
    EXPECT_THAT(before.streams, ElementsAre(QStringLiteral("Update source table")));
    EXPECT_THAT(before.networks, ElementsAre(QStringLiteral("All")));
    EXPECT_EQ(before.stream, QString());

    // Down in the stream list picks its one entry; three Shift+Tabs go back to Start.
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Down"}));
    ASSERT_EQ(WaitForWindow([](const MainWindowView& view) {
                  return view.stream == QLatin1String("Update source table");
              }).stream,
              QStringLiteral("Update source table"));
    ASSERT_TRUE(m_driver.Keys({"shift+Tab", "shift+Tab", "shift+Tab", "space"}));

    const MainWindowView after = WaitForStatus(QStringLiteral("Updated source table."));
    EXPECT_EQ(after.status, QStringLiteral("Updated source table."));
    EXPECT_THAT(after.networks, Contains(QStringLiteral("NETA")));
    EXPECT_THAT(after.streams, Contains(QStringLiteral("Delta/RAW/GPS/NETC")));
    EXPECT_EQ(after.network, QStringLiteral("All"));
    EXPECT_EQ(after.stream, QStringLiteral("Alpha/DGPS/NETA"));
    const QByteArray stored = reply.bytes.mid(reply.bytes.indexOf('\n') + 1);
    EXPECT_EQ(m_directory.ReadFile(QStringLiteral("sourcetable.dat")), stored);
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests.front().startsWith("GET / HTTP/1.0\r\n")) << requests.front().toStdString();
    // "rover:secret" in Base64.
    EXPECT_TRUE(requests.front().contains("Authorization: Basic cm92ZXI6c2VjcmV0\r\n"))
        << requests.front().toStdString();
    // Nothing reaches the receiver, and no dialog confirmed a setting: the file is as it was.
    EXPECT_TRUE(m_receiver.ReceiveAvailable(std::chrono::milliseconds(200)).isEmpty());
    EXPECT_EQ(m_directory.ReadFile(QStringLiteral("Corvane.ini")), settings);
}

// With nothing beside the program the window says what to do first, and where its files go. The
// user opens the Broadcaster dialog by keyboard, names the
// caster and the login, and presses Enter: the changed caster is asked for its table at once,
// which lands in the cache file as the caster sent it and fills both lists. The settings file keeps
// what Enter confirmed at once; Escape then closes the window and writes nothing of its own.
TEST_F(JourneyTest, ChangedCasterInTheBroadcasterDialogSendsItsTable)
{
    const test::CasterReply reply = test::CasterReply::SourceTable(test::kSampleTable);
    Serve({reply});
    StartProgram();
    const MainWindowView first =
        WaitForStatus(QStringLiteral("Choose a caster in Broadcaster, then press START."));
    ASSERT_EQ(first.status, QStringLiteral("Choose a caster in Broadcaster, then press START."));

    // The Broadcaster dialog opens on OK, then Cancel, then the caster's list.
    ASSERT_TRUE(m_driver.Keys({"space"}));
    ASSERT_TRUE(m_driver.Focus(QStringLiteral("Broadcaster")));
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "ctrl+a"}));
    ASSERT_TRUE(m_driver.Type(QStringLiteral("127.0.0.1:%1").arg(m_caster->Port())));
    ASSERT_TRUE(m_driver.Keys({"Tab"}));
    ASSERT_TRUE(m_driver.Type(QStringLiteral("rover:secret")));
    ASSERT_TRUE(m_driver.Keys({"Return"}));

    const MainWindowView after = WaitForStatus(QStringLiteral("Updated source table."));
    EXPECT_EQ(after.status, QStringLiteral("Updated source table."));
    EXPECT_THAT(after.networks, Contains(QStringLiteral("NETA")));
    EXPECT_THAT(after.streams, Contains(QStringLiteral("Alpha/DGPS/NETA")));
    const QByteArray stored = reply.bytes.mid(reply.bytes.indexOf('\n') + 1);
    EXPECT_EQ(m_directory.ReadFile(QStringLiteral("sourcetable.dat")), stored);
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET / HTTP/1.0\r\n")) << requests.front().toStdString();
    EXPECT_TRUE(requests.front().contains("Authorization: Basic cm92ZXI6c2VjcmV0\r\n"))
        << requests.front().toStdString();
    // The new caster, no stream of the old one, and the login out of the clear.
    const QByteArray confirmed = m_directory.ReadFile(QStringLiteral("Corvane.ini"));
    EXPECT_TRUE(confirmed.startsWith("[NtripCaster]\nIP Port=127.0.0.1:" +
                                     QByteArray::number(m_caster->Port()) + "\nPassword={secretbox}"))
        << confirmed.toStdString();
    EXPECT_TRUE(confirmed.endsWith("\n[GNSS]\nMount Point=\nNetwork=All\n")) << confirmed.toStdString();
    // The first window relays to the receiver that its probe found on COM3.
    EXPECT_TRUE(confirmed.contains("\n[Settings]\nOutput=0\n[COM-Port]\nCOM-Port=COM3\n"))
        << confirmed.toStdString();
    EXPECT_FALSE(confirmed.contains("rover")) << confirmed.toStdString();
    EXPECT_FALSE(confirmed.contains("cm92ZXI6c2VjcmV0")) << confirmed.toStdString();

    // The stream that the table's arrival chose is not written.
    ASSERT_TRUE(m_driver.Keys({"Escape"}));
    ASSERT_FALSE(m_driver.StillRunning(std::chrono::seconds(20)));
    EXPECT_EQ(m_driver.ExitCode(), 0);
    EXPECT_EQ(m_directory.ReadFile(QStringLiteral("Corvane.ini")), confirmed);
}

// On the stored stream of network NETA, the user goes to the network list and picks "All" with
// the arrow key, which lists every stream under its whole label; back in the stream list, picks
// the last one, goes back to Start and presses it. The caster is asked for that stream, which
// reaches the receiver whole.
TEST_F(JourneyTest, PickedNetworkAndStreamReachTheReceiver)
{
    constexpr qint64 kStreamLength = 20000;
    Serve({test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength)});
    const QByteArray settings = EarlierSession("");
    StartProgram();
    const MainWindowView before = WaitForTheLists();
    EXPECT_THAT(before.networks, ElementsAre(QStringLiteral("All"), QStringLiteral("All Unprotected"),
                                             QStringLiteral("NETA"), QStringLiteral("NET/B")));
    EXPECT_EQ(before.network, QStringLiteral("NETA"));
    EXPECT_THAT(before.streams,
                ElementsAre(QStringLiteral("Update source table"), QStringLiteral("Alpha/DGPS"),
                            QStringLiteral("Beta/RTK/GPS+GLO")));
    EXPECT_EQ(before.stream, QStringLiteral("Beta/RTK/GPS+GLO"));

    // Six Tabs from Broadcaster reach the network list; two entries up is "All".
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Up", "Up"}));
    const MainWindowView all = WaitForWindow([](const MainWindowView& view) {
        return view.network == QLatin1String("All") && view.streams.size() == 5;
    });
    EXPECT_THAT(all.streams,
                ElementsAre(QStringLiteral("Update source table"), QStringLiteral("Alpha/DGPS/NETA"),
                            QStringLiteral("Beta/RTK/GPS+GLO/NETA"), QStringLiteral("Gamma/RTK/GPS/NET/B"),
                            QStringLiteral("Delta/RAW/GPS/NETC")));
    EXPECT_EQ(all.stream, QStringLiteral("Alpha/DGPS/NETA"));

    // One Shift+Tab back to the stream list. Each step of the arrow keys there would be a choice of
    // its own, which moves the network list to the stream's network: the user opens the list,
    // goes three entries down and takes that one. Three Shift+Tabs go back to Start.
    ASSERT_TRUE(m_driver.Keys({"shift+Tab", "alt+Down", "Down", "Down", "Down", "Return"}));
    const MainWindowView picked = WaitForWindow(
        [](const MainWindowView& view) { return view.stream == QLatin1String("Delta/RAW/GPS/NETC"); });
    ASSERT_EQ(picked.stream, QStringLiteral("Delta/RAW/GPS/NETC"));
    // Its network has no record of its own: the lists stay on all networks.
    EXPECT_EQ(picked.network, QStringLiteral("All"));
    ASSERT_TRUE(m_driver.Keys({"shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET /MPC1 HTTP/1.0\r\n")) << requests.front().toStdString();
    // Picking a stream writes nothing: the window keeps it until it is closed with OK.
    EXPECT_EQ(m_directory.ReadFile(QStringLiteral("Corvane.ini")), settings);
}

// The stored stream wants the rover's position: Start waits for the receiver's fix, which goes to
// the caster right after its request, and then the stream reaches the receiver.
TEST_F(JourneyTest, StreamThatWantsThePositionGetsTheReceiversFix)
{
    constexpr qint64 kStreamLength = 20000;
    Serve({test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength)});
    EarlierSession("");
    StartProgram();
    WaitForTheLists();

    // Two Tabs from Broadcaster reach Start.
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "space"}));
    const MainWindowView waiting = WaitForStatus(QStringLiteral("Waiting for NMEA data on COM3..."));
    ASSERT_EQ(waiting.status, QStringLiteral("Waiting for NMEA data on COM3..."));
    EXPECT_EQ(m_caster->ConnectionCount(), 0);

    // A satellite sentence ahead of the fix, so that more than fifty bytes wait.
    ASSERT_TRUE(m_receiver.Send("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01*7C\r\n" + kFix + "\r\n"));
    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    ASSERT_GE(m_caster->ConnectionCount(), 1);
    EXPECT_TRUE(m_caster->Connection(0).request.startsWith("GET /MPA2 HTTP/1.0\r\n"))
        << m_caster->Connection(0).request.toStdString();
    EXPECT_EQ(m_caster->Connection(0).afterRequest, kFix + "\r\n");
}

// The user types a mount point into the stream list, over the stored stream, and presses Start:
// the caster is asked for the typed one and its stream reaches the receiver. One that the table
// does not list needs no position; one that it lists as wanting the position is that stream, and
// the caster gets the receiver's fix first.
struct TypedCase
{
    const char* name;
    const char* typed;
    bool wantsPosition;
};

void PrintTo(const TypedCase& c, std::ostream* os)
{
    *os << c.name;
}

class TypedJourneyTest : public JourneyTest, public ::testing::WithParamInterface<TypedCase>
{
};

TEST_P(TypedJourneyTest, TypedMountPointIsAskedForAndReachesTheReceiver)
{
    const TypedCase& c = GetParam();
    const QString typed = QString::fromLatin1(c.typed);
    constexpr qint64 kStreamLength = 20000;
    Serve({test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength)});
    EarlierSession("");
    StartProgram();
    WaitForTheLists();

    // Five Tabs from Broadcaster reach the stream list; three Shift+Tabs go back to Start.
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "ctrl+a"}));
    ASSERT_TRUE(m_driver.Type(typed));
    const MainWindowView shown =
        WaitForWindow([&](const MainWindowView& view) { return view.stream == typed; });
    ASSERT_EQ(shown.stream, typed);
    ASSERT_TRUE(m_driver.Keys({"shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    if (c.wantsPosition) {
        const QString waitingText = QStringLiteral("Waiting for NMEA data on COM3...");
        ASSERT_EQ(WaitForStatus(waitingText).status, waitingText);
        EXPECT_EQ(m_caster->ConnectionCount(), 0);
        ASSERT_TRUE(m_receiver.Send(kFix + "\r\n"));
    }
    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET /" + QByteArray(c.typed) + " HTTP/1.0\r\n"))
        << requests.front().toStdString();
    EXPECT_EQ(m_caster->Connection(0).afterRequest, c.wantsPosition ? kFix + "\r\n" : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(MountPoints, TypedJourneyTest,
                         ::testing::Values(TypedCase{"NotListed", "OPEN1", false},
                                           TypedCase{"ListedWantingThePosition", "MPA2", true}),
                         test::CaseName());

// A caster that refuses the login is asked once: the window asks the user to mend the login,
// instead of trying again on its countdown, and the receiver gets nothing.
TEST_F(JourneyTest, WrongPasswordIsAskedOnceAndNothingReachesTheReceiver)
{
    Serve({test::CasterReply::Text("HTTP/1.0 401 Unauthorized\r\n\r\n")});
    EarlierSession("rover:wrong");
    StartProgram();
    WaitForTheLists();

    // The stored stream MPA2 would ask the receiver for the position first: the user picks MPA1,
    // then presses Start.
    PickTheStreamAbove(QStringLiteral("Alpha/DGPS"));
    ASSERT_TRUE(m_driver.Keys({"space"}));
    const MainWindowView refused = WaitForStatus(QStringLiteral("Adjust User-ID and Password"));
    EXPECT_EQ(refused.status, QStringLiteral("Adjust User-ID and Password"));
    // Well past the countdown of one second between attempts.
    EXPECT_TRUE(m_driver.StillRunning(std::chrono::seconds(3)));
    EXPECT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_receiver.ReceiveAvailable(std::chrono::milliseconds(200)).isEmpty());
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
    EarlierSession("");
    StartProgram();
    WaitForTheLists();

    PickTheStreamAbove(QStringLiteral("Alpha/DGPS"));
    ASSERT_TRUE(m_driver.Keys({"space"}));
    EXPECT_EQ(m_receiver.Receive(kFirst + kSecond, std::chrono::seconds(40)),
              test::StreamBytes(0, kFirst) + test::StreamBytes(0, kSecond));
    // The second stream's end starts a countdown of its own: a third attempt may follow.
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[0], requests[1]);
    EXPECT_TRUE(requests[1].startsWith("GET /MPA1 HTTP/1.0\r\n")) << requests[1].toStdString();
}

// The user picks another stream and closes the window with OK (Ctrl+Q): the settings file keeps
// every setting, the login out of the clear. Started again, the window shows the same choice, and
// Start asks the same caster with the same login for that stream, relayed to the same port.
TEST_F(JourneyTest, ClosedWithOkStartsAgainWithEverySettingKept)
{
    constexpr qint64 kStreamLength = 20000;
    Serve({test::CasterReply::Stream("ICY 200 OK\r\n", kStreamLength)});
    const QByteArray earlier = EarlierSession("rover:secret");
    StartProgram();
    WaitForTheLists();
    PickTheStreamAbove(QStringLiteral("Alpha/DGPS"));
    ASSERT_TRUE(m_driver.Keys({"ctrl+q"}));
    ASSERT_FALSE(m_driver.StillRunning(std::chrono::seconds(20)));
    EXPECT_EQ(m_driver.ExitCode(), 0);

    // Line for line as before, but for the chosen stream and the sealed login.
    const QList<QByteArray> before = earlier.split('\n');
    const QList<QByteArray> after = m_directory.ReadFile(QStringLiteral("Corvane.ini")).split('\n');
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype line = 0; line < before.size(); ++line) {
        if (before[line].startsWith("Password=")) {
            EXPECT_TRUE(after[line].startsWith("Password=")) << after[line].toStdString();
            EXPECT_FALSE(after[line].contains("rover")) << after[line].toStdString();
            EXPECT_FALSE(after[line].contains("cm92ZXI6c2VjcmV0")) << after[line].toStdString();
        } else if (before[line].startsWith("Mount Point=")) {
            EXPECT_EQ(after[line], "Mount Point=MPA1");
        } else {
            EXPECT_EQ(after[line], before[line]);
        }
    }

    StartProgram();
    const MainWindowView again = WaitForTheLists();
    EXPECT_EQ(again.network, QStringLiteral("NETA"));
    EXPECT_EQ(again.stream, QStringLiteral("Alpha/DGPS"));
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "space"}));
    EXPECT_EQ(m_receiver.Receive(kStreamLength, std::chrono::seconds(30)),
              test::StreamBytes(0, kStreamLength));
    const QList<QByteArray> requests = m_caster->Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests.front().startsWith("GET /MPA1 HTTP/1.0\r\n")) << requests.front().toStdString();
    EXPECT_TRUE(requests.front().contains("Authorization: Basic cm92ZXI6c2VjcmV0\r\n"))
        << requests.front().toStdString();
}

// The first object below `object` whose role is `role` and whose name begins with `start`.
std::optional<test::AccessibleObject> Find(const test::AccessibleObject& object, const QString& role,
                                           const QString& start)
{
    if (object.role == role && object.name.startsWith(start)) {
        return object;
    }
    for (const test::AccessibleObject& child : object.children) {
        if (std::optional<test::AccessibleObject> found = Find(child, role, start)) {
            return found;
        }
    }
    return std::nullopt;
}

// Every name in `object` and below it, in the order a screen reader walks them.
void Names(const test::AccessibleObject& object, QStringList& names)
{
    names.append(object.role + QLatin1String(": ") + object.name);
    for (const test::AccessibleObject& child : object.children) {
        Names(child, names);
    }
}

QStringList JourneyTest::StreamDialogNames(const QString& holding) const
{
    QStringList names;
    test::WaitFor(
        [&] {
            names.clear();
            if (const std::optional<test::AccessibleObject> dialog =
                    m_reader.Window(QStringLiteral("Stream"))) {
                Names(*dialog, names);
            }
            return names.contains(holding);
        },
        kScreenLimit);
    return names;
}

// The user tabs to the health line below the status line and presses Space: the Stream dialog
// opens beside the window, and a screen reader reads its two tables, the details by field and
// value, and its Close button; Escape closes it.
TEST_F(JourneyTest, HealthLineOpensTheStreamDialogForTheScreenReader)
{
    Serve({});
    EarlierSession("");
    StartProgram();
    WaitForTheLists();
    // No stream runs yet: the empty line is named for what it shows.
    const std::optional<test::AccessibleObject> window = m_reader.Window(QStringLiteral("Corvane"));
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(
        Find(*window, QStringLiteral("push button"), QStringLiteral("Stream health: no stream running")));

    // Seven Tabs from Broadcaster pass the buttons and both lists and reach the line.
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    const QStringList names = StreamDialogNames(QStringLiteral("cell: Stream format"));
    EXPECT_THAT(names, Contains(QStringLiteral("table: Message types")));
    EXPECT_THAT(names, Contains(QStringLiteral("table: Details")));
    EXPECT_THAT(names, Contains(QStringLiteral("cell: Stream format")));
    EXPECT_THAT(names, Contains(QStringLiteral("cell: not known yet")));
    EXPECT_THAT(names, Contains(QStringLiteral("cell: Position sent to the caster")));
    EXPECT_THAT(names, Contains(QStringLiteral("push button: Close")));

    ASSERT_TRUE(m_driver.Focus(QStringLiteral("Stream")));
    ASSERT_TRUE(m_driver.Keys({"Escape"}));
    EXPECT_TRUE(
        test::WaitFor([&] { return !m_reader.Window(QStringLiteral("Stream")).has_value(); }, kScreenLimit));
    // The window is still there.
    EXPECT_TRUE(m_reader.Window(QStringLiteral("Corvane")).has_value());
}

// A receiver with an RTK fix, as it talks while the stream runs: a GGA every 200 ms, on the
// ellipsoid 25.6 km (25617 m) from the demo's station in Frankfurt, whose 1005 the recording
// carries.
const QByteArray kRtkFix = "$GNGGA,120000.00,5017.4403,N,00848.0720,E,4,14,0.8,0.0,M,0.0,M,1.0,2101*65\r\n";

// The stored stream MPA2 wants the rover's position: the receiver's RTK fix goes to the caster,
// and while the demo's recording runs, a screen reader reads on the line below the status line
// the fix, the satellites, the correction age and the station with its distance; the Stream
// dialog that the line opens names the station.
TEST_F(JourneyTest, HealthLineTellsTheReceiversFixAndTheStationsDistance)
{
    QFile recording(QStringLiteral(CORVANE_DEMO_RECORDING));
    ASSERT_TRUE(recording.open(QIODevice::ReadOnly));
    test::CasterReply reply = test::CasterReply::Stream("ICY 200 OK\r\n", 110250, 5000);
    reply.recording = recording.readAll();
    reply.holdOpen = true;
    Serve({reply});
    // The receiver talks and takes the stream from before the program starts (see Serve).
    std::atomic<bool> talking{true};
    std::thread receiver([&] {
        while (talking) {
            m_receiver.Send(kRtkFix);
            static_cast<void>(m_receiver.ReceiveAvailable(std::chrono::milliseconds(200)));
        }
    });
    EarlierSession("");
    StartProgram();
    WaitForTheLists();

    // Two Tabs from Broadcaster reach Start.
    ASSERT_TRUE(m_driver.Keys({"Tab", "Tab", "space"}));
    std::optional<test::AccessibleObject> line;
    test::WaitFor(
        [&] {
            if (const std::optional<test::AccessibleObject> window =
                    m_reader.Window(QStringLiteral("Corvane"))) {
                line = Find(*window, QStringLiteral("push button"), QStringLiteral("RTK fixed"));
            }
            return line && line->name.contains(QLatin1String("base 2101 at"));
        },
        kScreenLimit);
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->name.startsWith(QStringLiteral("RTK fixed · 14 sats · age 1.0 s · ")))
        << line->name.toStdString();
    EXPECT_TRUE(line->name.contains(QLatin1String("base 2101 at 25.6 km"))) << line->name.toStdString();
    EXPECT_TRUE(m_caster->Connection(0).afterRequest.startsWith(kRtkFix))
        << m_caster->Connection(0).afterRequest.toStdString();

    // While the stream runs only Stop and the line take the focus, and Start's went to Stop.
    ASSERT_TRUE(m_driver.Keys({"Tab", "space"}));
    const QStringList names = StreamDialogNames(QStringLiteral("cell: 2101 (message 1005)"));
    EXPECT_THAT(names, Contains(QStringLiteral("cell: 2101 (message 1005)")));
    EXPECT_THAT(names, Contains(QStringLiteral("cell: RTCM 3")));
    EXPECT_THAT(names, Contains(QStringLiteral("cell: GPS MSM7")));
    talking = false;
    receiver.join();
}

// While the stream runs, Escape asks before it ends the corrections: the screen reader reads the
// question and its buttons, Return takes the default, Keep running, and the stream goes on.
TEST_F(JourneyTest, EscapeWhileStreamingAsksAndKeepRunningKeepsTheStream)
{
    constexpr qint64 kFirst = 4000;
    constexpr qint64 kLater = 4000;
    Serve({test::CasterReply::Stream("ICY 200 OK\r\n", 1'000'000, 20'000)});
    EarlierSession("");
    StartProgram();
    WaitForTheLists();
    PickTheStreamAbove(QStringLiteral("Alpha/DGPS"));
    ASSERT_TRUE(m_driver.Keys({"space"}));
    ASSERT_EQ(m_receiver.Receive(kFirst, std::chrono::seconds(30)), test::StreamBytes(0, kFirst));

    ASSERT_TRUE(m_driver.Keys({"Escape"}));
    QStringList names;
    test::WaitFor(
        [&] {
            names.clear();
            if (const std::optional<test::AccessibleObject> question =
                    m_reader.Window(QStringLiteral("Quit Corvane"))) {
                Names(*question, names);
            }
            return names.contains(QStringLiteral("push button: Keep running"));
        },
        kScreenLimit);
    EXPECT_THAT(names, Contains(QStringLiteral("label: Stop the stream and quit?")));
    EXPECT_THAT(names, Contains(QStringLiteral("push button: Stop and quit")));
    ASSERT_THAT(names, Contains(QStringLiteral("push button: Keep running")));

    ASSERT_TRUE(m_driver.Focus(QStringLiteral("Quit Corvane")));
    ASSERT_TRUE(m_driver.Keys({"Return"}));
    EXPECT_TRUE(
        test::WaitFor([&] { return !m_reader.Window(QStringLiteral("Quit Corvane")); }, kScreenLimit));
    EXPECT_EQ(m_receiver.Receive(kLater, std::chrono::seconds(30)), test::StreamBytes(kFirst, kLater));
    EXPECT_TRUE(m_driver.StillRunning(std::chrono::milliseconds(0)));
    EXPECT_EQ(m_caster->ConnectionCount(), 1);
}

} // namespace
