#include "CaseName.h"
#include "LoopbackPorts.h"
#include "QtPrinters.h"
#include "ReceiverDrain.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "ToolTipText.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "ntrip/CasterText.h"
#include "ntrip/NtripProtocol.h"
#include "ntrip/TCPSocket.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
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
        ASSERT_EQ(m_dlg->Engine().Settings().mountPoint, QString::fromLatin1(MountPoint()));
    }

    void ExpectFilesKept() const
    {
        EXPECT_EQ(ReadFile("Corvane.ini"), SettingsFor(MountPoint()));
        EXPECT_EQ(ReadFile("sourcetable.dat"), test::kSampleTable);
    }

    std::string Statuses() const { return StatusesSeen().join(" | ").toStdString(); }
};

// Each row: what the caster answers to Start on MPA1 (or on "Update source table"), and what the
// status line shows once the run has ended, well before the reply wait would be over; nothing of
// the reply reaches the receiver, and the run makes no second attempt.
struct ReplyCase
{
    const char* name;
    bool askForTable;
    CasterReply reply;
    QString status;
    QString detail = {}; // the end of the status line's tooltip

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
    const QString toolTip = test::ToolTipText(m_dlg->GetDlgItem(ui::IDC_STATUS));
    EXPECT_TRUE(toolTip.endsWith(row.detail)) << toolTip.toStdString();
    EXPECT_FALSE(toolTip.contains(QStringLiteral("COM3"))) << "a line of the reply's body is shown";
    EXPECT_EQ(Count(WM_RECEIVE_DATA), 0);
    EXPECT_EQ(Count(WM_WRITE_PORT), 0);
    EXPECT_EQ(m_caster->ConnectionCount(), 1);
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
    ExpectFilesKept();
}

CasterReply Held(CasterReply reply)
{
    reply.holdOpen = true;
    return reply;
}

// Noise with its first zero byte at 2000 and no line feed before it.
const QByteArray kNoise = Noise(2000, QByteArrayView("\0\n", 2)) + '\0' + Noise(50000);

// An error page behind the header: markup, lines made to look like the journal's, and terminal
// escapes that would clear the screen and retitle the window.
const QByteArray kErrorPage = "<html><body>OK\r\n2027-01-04T12:00:00Z Writing data to COM3...\r\n"
                              "\x1b[2J\x1b]0;corvane\x07</body></html>\r\n";

// A stream's header with `size` bytes of further header lines.
QByteArray PaddedHeader(qsizetype size)
{
    QByteArray header = "HTTP/1.1 200 OK\r\n";
    while (header.size() < size) {
        header += "X-Padding: " + QByteArray(60, 'p') + "\r\n";
    }
    return header + "\r\n";
}

const QString kEllipsis = QString(QChar(0x2026));

INSTANTIATE_TEST_SUITE_P(
    Replies, HostileReplyTest,
    ::testing::Values(
        // Words of a refusal that hold "OK", with an error page behind.
        ReplyCase{
            "NotFoundThatSaysOk", false,
            CasterReply::Text("HTTP/1.1 404 Mount point TOKYO not found\r\nContent-Type: text/html\r\n\r\n" +
                              kErrorPage),
            kCasterAnswered + "HTTP/1.1 404 Mount point TOKYO not found", "Content-Type: text/html"},
        ReplyCase{
            "UnavailableThatSaysOk", false,
            Held(CasterReply::Text("HTTP/1.1 503 Caster BROKEN\r\nRetry-After: 30\r\n\r\n" + kErrorPage)),
            kCasterAnswered + "HTTP/1.1 503 Caster BROKEN", "Retry-After: 30"},
        // The first line's control characters shown as such; the lines behind it nowhere.
        ReplyCase{"UnavailableWithEscapesAndForgedLines", false,
                  CasterReply::Text("HTTP/1.1 503 \x1b[2JBusy\rforged\r\nX: \x1b[31m\r\n\r\n" +
                                    kErrorPage.repeated(40)),
                  kCasterAnswered + "HTTP/1.1 503 \\x1B[2JBusy\\x0Dforged", "X: \\x1B[31m"},
        // A header that never ends in the buffer, or is broken, is no stream's.
        ReplyCase{"HeaderLongerThanTheBuffer", false, Held(CasterReply::Stream(PaddedHeader(12000), 5000)),
                  kBrokenReply, HeaderTooLongReason(TCPSocket::kBufferSize)},
        ReplyCase{
            "FoldedTransferEncoding", false,
            Held(CasterReply::Text("HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n chunked\r\n\r\n" +
                                   test::ChunkEncoded(test::StreamBytes(0, 3000), 1000))),
            kBrokenReply, kHeaderFoldedReason},
        ReplyCase{"ClosedBeforeAReply", false, CasterReply::Text(""), kCasterClosed},
        // The reply's first line fills the buffer without ending: it is shown cut, and the caster
        // holding the connection open makes nobody wait for more.
        ReplyCase{"LineOfTenThousandBytesWithoutEnd", false, Held(CasterReply::Text(QByteArray(20000, 'A'))),
                  kCasterAnswered + QString(119, u'A') + kEllipsis},
        ReplyCase{"NoiseInsteadOfTheTable", true, CasterReply::Text(kNoise),
                  kCasterAnswered + CasterText(kNoise)}),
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

// NTRIP 2.0: good chunks and a broken one in one receive. The receiver gets the good chunks'
// payload, then the run stops.
TEST_F(HostileInputTest, ChunkFaultRelaysThePayloadBeforeIt)
{
    constexpr qint64 kGood = 5000;
    QByteArray chunks;
    for (qint64 at = 0; at < kGood; at += 500) {
        chunks += "1f4\r\n" + test::StreamBytes(at, 500) + "\r\n";
    }
    CasterReply reply = CasterReply::Text(test::kChunkedStreamReply + chunks + "zz\r\ngarbage\r\n");
    reply.cuts = {test::kChunkedStreamReply.size()};
    reply.holdOpen = true;
    StartCaster({reply});
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.protocol = NtripProtocol::Ntrip2; });

    const test::ReceiverDrain receiver(m_receiver);
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd(15s)) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), kBrokenChunkedStream);
    ASSERT_TRUE(WaitUntil([&] { return receiver.Received().size() >= kGood; }, 5s))
        << receiver.Received().size() << " of " << kGood << " bytes";
    EXPECT_TRUE(receiver.Received() == test::StreamBytes(0, kGood));
    EXPECT_EQ(m_caster->ConnectionCount(), 1);
}

// A caster whose kernel completes the connection but who never accepts it, reads the request or
// answers: the run ends after the reply wait with its status, and the window answered all the
// while.
TEST_F(HostileInputTest, CasterThatNeverReadsEndsTheRunAfterTheReplyWait)
{
    quint16 port = 0;
    const test::SocketFd listener = test::BindLoopback(port, true, 16);
    PointAt(port);
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = 1; });
    m_dlg->Engine().Timeouts().reply = 1s;
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd(60s)) << Statuses();
    // Only a connection that was made waits for a reply.
    EXPECT_EQ(Text(ui::IDC_STATUS), kNoReply);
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
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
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
    m_dlg->Engine().Timeouts().nmeaRead = 2s;
    test::KeepStatuses(m_dlg->Engine());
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
    const QStringList written = test::WrittenStatuses(m_dlg->Engine());
    EXPECT_TRUE(written.contains("Reading NMEA data...")) << written.join(" | ").toStdString();
    EXPECT_EQ(m_caster->ConnectionCount(), 0);
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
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
    const QString hostPort = m_dlg->Engine().Settings().hostPort;
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.hostPort += row.casterSuffix;
        s.userPassword = row.pair;
        s.output = 1;
    });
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
    reader.Engine().SetSettingsPath(Path("Corvane.ini"));
    reader.Engine().ReadSettings();
    EXPECT_EQ(reader.Engine().Settings().hostPort, hostPort + row.storedSuffix);
    EXPECT_EQ(reader.Engine().Settings().userPassword, row.pair);
    EXPECT_EQ(reader.Engine().Settings().mountPoint, "MPA1");
    EXPECT_EQ(reader.Engine().Settings().network, "NETA");
    EXPECT_EQ(reader.Engine().Settings().stopBitsText, "1 stop bit");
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
