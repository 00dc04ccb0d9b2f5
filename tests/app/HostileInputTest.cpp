#include "CaseName.h"
#include "LoopbackPorts.h"
#include "QtPrinters.h"
#include "ReceiverDrain.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kIcy = test::kStreamReply;

QByteArray SettingsFor(const QByteArray& mountPoint)
{
    return "[NtripCaster]\nIP Port=127.0.0.1:1\nPassword=\nAttemps=1\nTime=0\n[Settings]\nOutput=0\n"
           "[COM-Port]\nCOM-Port=COM3\nBaudrate=38400\nDatabits=8 data bits\nParity=no parity\n"
           "Stop Bits=1 stop bit\n[GNSS]\nMount Point=" +
           mountPoint + "\nNetwork=NETA\n";
}

// A fixed pseudo-random sequence of `size` bytes, none of them one of `left out`.
QByteArray Noise(qsizetype size, QByteArrayView leftOut = {})
{
    std::minstd_rand random(20240611);
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const char c = static_cast<char>(random() & 0xFF);
        if (!leftOut.contains(c)) {
            bytes += c;
        }
    }
    return bytes;
}

// Start on a stream of the cached sample table (MPA1, or MPA2, which wants the rover's position),
// with output to COM3. The settings file and the cache are there before, so that a test can see
// that what the caster or the receiver sent has not touched them.
class HostileInputTest : public test::ReceiverRunFixture
{
protected:
    virtual QByteArray MountPoint() const { return "MPA1"; }

    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        WriteFile("Corvane.ini", SettingsFor(MountPoint()));
    }

    void SetUp() override
    {
        ReceiverRunFixture::SetUp();
        ASSERT_EQ(m_dlg->Engine().m_strMountPoint, QString::fromLatin1(MountPoint()));
    }

    void ExpectFilesKept() const
    {
        EXPECT_EQ(ReadFile("Corvane.ini"), SettingsFor(MountPoint()));
        EXPECT_EQ(ReadFile("sourcetable.dat"), test::kSampleTable);
    }

    std::string Statuses() const { return StatusesSeen().join(" | ").toStdString(); }
};

// Each row: what the caster answers to Start on MPA1 (or on "Update source table"), and what the
// status line shows once the run has ended, well before the reply wait would be over.
struct ReplyCase
{
    const char* name;
    bool askForTable;
    CasterReply reply;
    QString status;
    bool tableKept = true;

    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class HostileReplyTest : public HostileInputTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(HostileReplyTest, RunEndsWithTheReplyShownAndNothingLost)
{
    const ReplyCase& row = GetParam();
    StartCaster({row.reply});
    if (row.askForTable) {
        Combo(ui::IDC_STREAM)->setCurrentIndex(0);
    }
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd(15s)) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), row.status);
    EXPECT_EQ(m_caster->ConnectionCount(), 1);
    EXPECT_FALSE(m_dlg->Engine().m_serialPort.m_isOpen);
    if (row.tableKept) {
        ExpectFilesKept();
    }
}

CasterReply Held(CasterReply reply)
{
    reply.holdOpen = true;
    return reply;
}

// Noise with its first zero byte at 2000 and no line feed before it: the reply is the 2000 bytes.
const QByteArray kNoise = Noise(2000, QByteArrayView("\0\n", 2)) + '\0' + Noise(50000);

INSTANTIATE_TEST_SUITE_P(Replies, HostileReplyTest,
                         ::testing::Values(
                             // The reply's first line fills the buffer without ending: it is shown as it
                             // came, and the caster holding the connection open makes nobody wait for more.
                             ReplyCase{"LineOfTenThousandBytesWithoutEnd", false,
                                       Held(CasterReply::Text(QByteArray(20000, 'A'))), QString(10000, u'A')},
                             ReplyCase{"NoiseInsteadOfTheTable", true, CasterReply::Text(kNoise),
                                       QString::fromUtf8(kNoise.first(2000))}),
                         test::CaseName());

// Noise after a source table's status line is no table: the cached one stays.
TEST_F(HostileInputTest, NoiseAfterTheTablesStatusLineKeepsTheTable)
{
    StartCaster({CasterReply::Text("SOURCETABLE 200 OK\r\n" + Noise(300000))});
    Combo(ui::IDC_STREAM)->setCurrentIndex(0);
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd(30s)) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), kBrokenTable);
    ExpectFilesKept();
}

// A caster whose kernel completes the connection but who never accepts it, reads the request or
// answers: the run ends after the reply wait with an empty status line, and the window answered
// all the while.
TEST_F(HostileInputTest, CasterThatNeverReadsEndsTheRunAfterTheReplyWait)
{
    quint16 port = 0;
    const test::SocketFd listener = test::BindLoopback(port, true, 16);
    PointAt(port);
    m_dlg->m_dlgSettings.m_nOutput = 1;
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitUntil([&] { return Text(ui::IDC_STATUS) == "Connected to Server"; })) << Statuses();
    ASSERT_TRUE(WaitForRunEnd(60s)) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), "");
    ExpectFilesKept();
}

// The caster resets the connection with half of a receive block sent: what came before the reset
// goes to the receiver unchanged, the run reconnects and the next stream follows it.
TEST_F(HostileInputTest, ResetInTheMiddleOfABlockReconnectsAndRelaysTheNextStream)
{
    constexpr qint64 kFirst = 15000;
    constexpr qint64 kSecond = 20000;
    CasterReply reset = CasterReply::Stream(kIcy, kFirst, 0, kFirst);
    reset.reset = true;
    StartCaster({reset, Held(CasterReply::Stream(kIcy, kSecond, 0, 10000))});

    const test::ReceiverDrain receiver(m_receiver);
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitUntil(
        [&] {
            return m_caster->Connection(1).streamBytesSent == kSecond &&
                   receiver.Received().endsWith(test::StreamBytes(0, kSecond));
        },
        30s))
        << Statuses();

    const QByteArray received = receiver.Received();
    const qint64 beforeReset = received.size() - kSecond;
    ASSERT_LE(beforeReset, kFirst);
    EXPECT_TRUE(received.first(beforeReset) == test::StreamBytes(0, beforeReset));
    EXPECT_EQ(m_caster->ConnectionCount(), 2);
    EXPECT_EQ(Count(WM_OPEN_PORT), 1);
    EXPECT_TRUE(Enabled(ui::IDC_STOP));
    Button(ui::IDC_STOP)->click();
    EXPECT_FALSE(m_dlg->Engine().m_serialPort.m_isOpen);
    ExpectFilesKept();
}

// A receiver that floods the port with bytes that hold no fix, as fast as the port takes them,
// while the run waits for the position: the wait ends at its limit, nothing reaches the caster.
struct FloodCase
{
    const char* name;
    QByteArray bytes;

    friend void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.name; }
};

class ReceiverFloodTest : public HostileInputTest, public ::testing::WithParamInterface<FloodCase>
{
protected:
    QByteArray MountPoint() const override { return "MPA2"; }
};

TEST_P(ReceiverFloodTest, PositionWaitEndsAtItsLimit)
{
    StartCaster({CasterReply::Stream(kIcy, 1000)});
    m_dlg->Engine().m_timeouts.nmeaRead = 2s;
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        while (!stop) {
            if (!m_receiver.Send(GetParam().bytes)) {
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    Button(ui::IDC_START)->click();
    const bool ended = WaitForRunEnd(30s);
    stop = true;
    flood.join();

    ASSERT_TRUE(ended) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), "ERROR: Failed read data from COM3");
    EXPECT_TRUE(StatusesSeen().contains("Reading NMEA data...")) << Statuses();
    EXPECT_EQ(m_caster->ConnectionCount(), 0);
    EXPECT_FALSE(m_dlg->Engine().m_serialPort.m_isOpen);
    ExpectFilesKept();
}

INSTANTIATE_TEST_SUITE_P(Floods, ReceiverFloodTest,
                         ::testing::Values(FloodCase{"Noise", Noise(4096, "$")},
                                           // Sentences that begin as a fix and never reach their checksum.
                                           FloodCase{"FixesWithoutChecksum",
                                                     QByteArray("$GPGGA,123519,4807.038,N,").repeated(160)}),
                         test::CaseName());

// A caster text, a user-ID or a password with line ends or '%' in it, as pasted: the request keeps
// its lines, with the pair whole in its Authorization line, and the settings file its 16 lines,
// with the pair whole in its protected form and the line ends dropped from the caster text.
struct TypedTextCase
{
    const char* name;
    QString casterSuffix;
    QString pair;
    QString storedSuffix;

    friend void PrintTo(const TypedTextCase& c, std::ostream* os) { *os << c.name; }
};

class TypedTextTest : public HostileInputTest, public ::testing::WithParamInterface<TypedTextCase>
{
};

TEST_P(TypedTextTest, RequestAndSettingsFileKeepTheirLines)
{
    const TypedTextCase& row = GetParam();
    StartCaster({CasterReply::Text("HTTP/1.0 404 Not Found\r\n\r\n")});
    const QString hostPort = m_dlg->m_dlgBroadcaster.m_strHostPort;
    m_dlg->m_dlgBroadcaster.m_strHostPort += row.casterSuffix;
    m_dlg->m_dlgBroadcaster.m_strUserPassword = row.pair;
    m_dlg->m_dlgSettings.m_nOutput = 1;
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd()) << Statuses();

    ASSERT_EQ(m_caster->Requests().size(), 1) << Statuses();
    EXPECT_EQ(m_caster->Requests().front(), "GET /MPA1 HTTP/1.0\r\nUser-Agent: NTRIP Corvane/" CORVANE_VERSION
                                            "\r\nAccept: */*\r\n"
                                            "Connection: close\r\nAuthorization: Basic " +
                                                row.pair.toUtf8().toBase64() + "\r\n\r\n");
    EXPECT_TRUE(m_caster->Connection(0).afterRequest.isEmpty());

    m_dlg->Engine().WriteSettings();
    const QByteArray file = ReadFile("Corvane.ini");
    const QList<QByteArray> lines = file.split('\n');
    const char* const keys[] = {
        "[NtripCaster]", "IP Port=",   "Password=",    "Attemps=",  "Time=",     "[Settings]",
        "Output=",       "[COM-Port]", "COM-Port=",    "Baudrate=", "Databits=", "Parity=",
        "Stop Bits=",    "[GNSS]",     "Mount Point=", "Network="};
    ASSERT_EQ(lines.size(), 17) << file.toStdString();
    for (size_t i = 0; i < std::size(keys); ++i) {
        EXPECT_TRUE(lines[qsizetype(i)].startsWith(keys[i])) << lines[qsizetype(i)].toStdString();
    }
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_FALSE(file.contains('\r'));

    CClientDlg reader;
    reader.Engine().m_strSettingsPath = Path("Corvane.ini");
    reader.Engine().ReadSettings();
    EXPECT_EQ(reader.m_dlgBroadcaster.m_strHostPort, hostPort + row.storedSuffix);
    EXPECT_EQ(reader.m_dlgBroadcaster.m_strUserPassword, row.pair);
    EXPECT_EQ(reader.Engine().m_strMountPoint, "MPA1");
    EXPECT_EQ(reader.Engine().m_strNetwork, "NETA");
    EXPECT_EQ(reader.m_dlgSettings.m_dlgComPort.m_settings.stopBitsText, "1 stop bit");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedTextTest,
    ::testing::Values(TypedTextCase{"LineEndsInTheCasterText", "/Caster\r\nPassword=\n[GNSS]\r", "rover:pw",
                                    "/CasterPassword=[GNSS]"},
                      TypedTextCase{"LineEndsInTheUserAndPassword", "", "rover\r\nX-Injected: 1:pass\nword\r",
                                    ""},
                      TypedTextCase{"PercentSigns", "/%s%n%1%%", "%s%n%d:%25%0D%0A%", "/%s%n%1%%"}),
    test::CaseName());

} // namespace
