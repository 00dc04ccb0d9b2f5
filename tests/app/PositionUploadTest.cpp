#include "CaseName.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "WaitFor.h"
#include "control/Messages.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kIcy = test::kStreamReply;
const QString kWaiting = QStringLiteral("Waiting for NMEA data on COM3...");
const QString kReading = QStringLiteral("Reading NMEA data...");
const QString kFailedRead = QStringLiteral("ERROR: Failed read data from COM3");
const QString kNoFix = QStringLiteral("Waiting for a position: the receiver sends no GGA with a fix");
const QString kIdle = QStringLiteral("Adjust Settings or press START.");

// Starts on stream MPA2 of the sample table, whose record asks for the rover's position, with
// output to COM3, a pseudo-terminal whose other side is the receiver.
class PositionUploadTest : public test::ReceiverRunFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override
    {
        WriteFile("sourcetable.dat", test::kSampleTable);
        WriteFile("Corvane.ini",
                  "[NtripCaster]\nIP Port=127.0.0.1:1\nPassword=\nAttemps=3\nTime=0\n"
                  "[COM-Port]\nCOM-Port=COM3\nBaudrate=38400\nDatabits=8 data bits\n"
                  "Parity=no parity\nStop Bits=1 stop bit\n[GNSS]\nMount Point=MPA2\nNetwork=NETA\n");
    }

    bool WaitForStatus(const QString& status, std::chrono::milliseconds limit = 20s)
    {
        return WaitUntil([&] { return StatusesSeen().contains(status); }, limit);
    }

    QString Statuses() const { return StatusesSeen().join(QStringLiteral(" | ")); }
};

TEST_F(PositionUploadTest, FixGoesToTheCasterAfterEachStreamReplyAndTheStreamToTheReceiver)
{
    constexpr qint64 kFirst = 30000;
    constexpr qint64 kSecond = 20001;
    StartCaster({CasterReply::Stream(kIcy, kFirst, 0, 10000), CasterReply::Stream(kIcy, kSecond, 0, 10000),
                 CasterReply::Silence()});

    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForStatus(kWaiting)) << Statuses().toStdString();

    // Fifty bytes are not yet worth a read.
    const QByteArray head = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01*7C\r\n";
    ASSERT_EQ(head.size(), 50);
    ASSERT_TRUE(m_receiver.Send(head));
    test::HandleEventsFor(1s);
    EXPECT_EQ(test::Inside(m_dlg->Engine()).m_serialPort.BytesInQueue(), 50);
    EXPECT_EQ(Text(ui::IDC_STATUS), kWaiting);
    EXPECT_EQ(m_caster->ConnectionCount(), 0);

    // The fix ends with a line feed alone and a sentence follows at once: the caster gets it
    // through its checksum, then CR LF.
    const QByteArray fix = "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59";
    ASSERT_TRUE(m_receiver.Send(fix + "\n$GPRMC,123519,A,4807.038,N*6A\r\n"));
    const QByteArray received = ReceiveWhileRunning(kFirst + kSecond, 60s);

    ASSERT_EQ(received.size(), kFirst + kSecond) << Statuses().toStdString();
    EXPECT_TRUE(received == test::StreamBytes(0, kFirst) + test::StreamBytes(0, kSecond));
    // The read that found the fix is what started the connection.
    const std::vector<test::HandledMessage> network = m_recorder.Entries(test::Handler::InThread);
    ASSERT_GE(network.size(), 2U);
    EXPECT_EQ(network[0].message, WM_READ_NMEA);
    EXPECT_EQ(network[1].message, WM_CONNECT_SERVER);
    EXPECT_EQ(network[1].status, kReading);
    ASSERT_GE(m_caster->ConnectionCount(), 2);
    EXPECT_TRUE(m_caster->Connection(0).request.startsWith("GET /MPA2 HTTP/1.0\r\n"));
    // The same fix again after the reconnection, not one read anew.
    for (const int connection : {0, 1}) {
        EXPECT_TRUE(WaitUntil([&] { return m_caster->Connection(connection).afterRequest == fix + "\r\n"; }))
            << "connection " << connection << ": "
            << m_caster->Connection(connection).afterRequest.toStdString();
    }
    EXPECT_EQ(Count(WM_READ_NMEA), 1);
}

// The table lists the mount point typed into the stream list as a stream that wants the position:
// it is that stream, and the caster gets the receiver's fix after the request.
TEST_F(PositionUploadTest, TypedMountPointThatTheTableListsGetsThePosition)
{
    StartCaster({CasterReply::Stream(kIcy, 5000), CasterReply::Silence()});
    Combo(ui::IDC_STREAM)->setEditText(QStringLiteral("MPA2"));
    ASSERT_EQ(m_dlg->CurrentEntryIndex(Combo(ui::IDC_STREAM)), -1) << "the text is an entry's";

    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForStatus(kWaiting)) << Statuses().toStdString();
    const QByteArray fix = "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*59";
    ASSERT_TRUE(m_receiver.Send(fix + "\r\n"));
    // The connection is counted as it is accepted; its request follows.
    ASSERT_TRUE(WaitUntil([&] {
        return m_caster->ConnectionCount() > 0 && m_caster->Connection(0).request.endsWith("\r\n\r\n");
    })) << Statuses().toStdString();
    EXPECT_TRUE(m_caster->Connection(0).request.startsWith("GET /MPA2 HTTP/1.0\r\n"));
    EXPECT_TRUE(WaitUntil([&] { return m_caster->Connection(0).afterRequest == fix + "\r\n"; }))
        << m_caster->Connection(0).afterRequest.toStdString();
}

struct NoFixCase
{
    const char* name;
    QByteArray receiverSends;
    bool reads;

    friend void PrintTo(const NoFixCase& c, std::ostream* os) { *os << c.name; }
};

class NoFixTest : public PositionUploadTest, public ::testing::WithParamInterface<NoFixCase>
{
};

TEST_P(NoFixTest, RunStopsAfterTheLimit)
{
    EXPECT_EQ(m_dlg->Engine().Timeouts().nmeaRead, 60s);
    m_dlg->Engine().Timeouts().nmeaRead = 1s;
    test::KeepStatuses(m_dlg->Engine());
    StartCaster({CasterReply::Stream(kIcy, 1000)});

    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForStatus(kWaiting)) << Statuses().toStdString();
    ASSERT_TRUE(m_receiver.Send(GetParam().receiverSends));

    ASSERT_TRUE(WaitForRunEnd(30s)) << Statuses().toStdString();
    EXPECT_EQ(Text(ui::IDC_STATUS), kFailedRead);
    const QStringList written = test::WrittenStatuses(m_dlg->Engine());
    EXPECT_EQ(written.contains(kReading), GetParam().reads) << written.join(" | ").toStdString();
    // Once a read found nothing to send, the line says why, once.
    EXPECT_EQ(written.count(kNoFix), GetParam().reads ? 1 : 0) << written.join(" | ").toStdString();
    EXPECT_EQ(m_caster->ConnectionCount(), 0);
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
}

INSTANTIATE_TEST_SUITE_P(Receivers, NoFixTest,
                         ::testing::Values(NoFixCase{"Silent", "", false},
                                           NoFixCase{
                                               "OtherSentencesOnly",
                                               "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00*7C\r\n"
                                               "$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n",
                                               true},
                                           // A fix whose checksum is wrong is no position to send.
                                           NoFixCase{"FixWithABadChecksum",
                                                     "$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,"
                                                     "46.9,M,,*5A\r\n",
                                                     true},
                                           // A receiver without a fix yet sends GGAs without one.
                                           NoFixCase{"GgaWithoutAFix",
                                                     "$GNGGA,074151.799,,,,,0,00,99.99,,,,,,*49\r\n"
                                                     "$GNGGA,074152.799,,,,,0,00,99.99,,,,,,*4A\r\n",
                                                     true}),
                         test::CaseName());

TEST_F(PositionUploadTest, StopWhileWaitingEndsTheWaitQuietly)
{
    m_dlg->Engine().Timeouts().nmeaRead = 1s;
    StartCaster({CasterReply::Stream(kIcy, 1000)});
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForStatus(kWaiting)) << Statuses().toStdString();

    Button(ui::IDC_STOP)->click();
    // Well past the limit: a wait still going would have reported its failure by now.
    test::HandleEventsFor(2500ms);
    EXPECT_EQ(m_dlg->Engine().Status(), kIdle);
    EXPECT_EQ(Text(ui::IDC_STATUS), kIdle);
    EXPECT_TRUE(Enabled(ui::IDC_START));
    EXPECT_EQ(m_caster->ConnectionCount(), 0);

    // The network worker is free again: the next run, on a stream that needs no position,
    // connects.
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = 1; });
    Combo(ui::IDC_STREAM)->setCurrentIndex(1); // Alpha/DGPS, MPA1
    Button(ui::IDC_START)->click();
    EXPECT_TRUE(WaitUntil([&] { return m_caster->ConnectionCount() == 1; })) << Statuses().toStdString();
}

// Each row: the output mode at Start on MPA2, and what the status line then shows. Only the port
// brings the position: without it the caster would drop the stream at once, again and again.
struct OutputCase
{
    const char* name;
    int output;
    QString status;
    bool runGoesOn;

    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }
};

class OutputForThePositionTest : public PositionUploadTest, public ::testing::WithParamInterface<OutputCase>
{
};

TEST_P(OutputForThePositionTest, StartGoesAheadOnlyWithThePort)
{
    const OutputCase& row = GetParam();
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = row.output; });
    StartCaster({CasterReply::Stream(kIcy, 1000)});
    ASSERT_EQ(Combo(ui::IDC_STREAM)->currentText(), "Beta/RTK/GPS+GLO");

    Button(ui::IDC_START)->click();
    if (row.runGoesOn) {
        ASSERT_TRUE(WaitForStatus(row.status)) << Statuses().toStdString();
        EXPECT_FALSE(Enabled(ui::IDC_START));
        EXPECT_TRUE(m_dlg->Engine().PortIsOpen());
    } else {
        EXPECT_EQ(Text(ui::IDC_STATUS), row.status);
        EXPECT_TRUE(Enabled(ui::IDC_START));
        EXPECT_EQ(Count(WM_CONNECT_SERVER), 0);
    }
    EXPECT_EQ(m_caster->ConnectionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputForThePositionTest,
                         ::testing::Values(OutputCase{"ComPort", 0, kWaiting, true},
                                           OutputCase{"None", 1, "ERROR: Position needs COM-Port output.",
                                                      false}),
                         test::CaseName());

// The upload sends what is held, however it came there: the chain started straight at the
// connection reads nothing on its way.
struct HeldFixCase
{
    const char* name;
    QString held;
    QByteArray sent;
    QString status;              // empty: the stream is received and counted
    std::chrono::seconds age{0}; // of the held fix when the stream starts; the interval is 10 s

    friend void PrintTo(const HeldFixCase& c, std::ostream* os) { *os << c.name; }
};

class HeldFixTest : public PositionUploadTest, public ::testing::WithParamInterface<HeldFixCase>
{
};

TEST_P(HeldFixTest, UploadSendsTheHeldFix)
{
    const HeldFixCase& row = GetParam();
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = 1; });
    test::Inside(m_dlg->Engine()).m_heldPosition = {row.held, std::chrono::steady_clock::now() - row.age};
    RunEngineInside::NeedsPosition(m_dlg->Engine()) = true;
    StartCaster({CasterReply::Stream(kIcy, 5000), CasterReply::Silence()});

    StartChain("MPA2");
    if (row.status.isEmpty()) {
        ASSERT_TRUE(WaitUntil([&] { return m_dlg->Engine().ReceivedBytes() == 5000; }))
            << Statuses().toStdString();
    } else {
        ASSERT_TRUE(WaitForRunEnd()) << Statuses().toStdString();
        EXPECT_EQ(Text(ui::IDC_STATUS), row.status);
    }
    EXPECT_EQ(Count(WM_READ_NMEA), 0);
    // What went out went before the stream, which has come whole or ended the run: it has reached
    // the caster by now, however long the client takes to close after the caster's end.
    ASSERT_TRUE(WaitUntil([&] { return m_caster->Connection(0).afterRequest.size() >= row.sent.size(); }));
    EXPECT_EQ(m_caster->Connection(0).afterRequest, row.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Fixes, HeldFixTest,
    ::testing::Values(HeldFixCase{"Held", "$GPGGA,1,2*3F\r\n", "$GPGGA,1,2*3F\r\n", ""},
                      HeldFixCase{"NoneRead", "", "", ""},
                      // The receiver has been quiet for longer than the interval: its old fix stays.
                      HeldFixCase{"OlderThanTheInterval", "$GPGGA,1,2*3F\r\n", "", "", 60s},
                      // Longer than the socket's buffer: refused, nothing written past it.
                      HeldFixCase{"LongerThanTheBuffer", "$GPGGA," + QString(9990, u'9') + "*3F\r\n", "",
                                  "ERROR: NMEA sentence too long."}),
    test::CaseName());

} // namespace
