#include "CaseName.h"
#include "ControllerFixture.h"
#include "PtyPair.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "ToolTipText.h"
#include "WaitFor.h"
#include "control/Messages.h"
#include "platform/PostedMessage.h"
#include "sourcetable/SourceTableReader.h"
#include "sourcetable/StreamLabels.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A main window whose COM7 is a pseudo-terminal, with the messages of both workers logged.
class OutThreadPortTest : public test::ControllerFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override { ASSERT_TRUE(m_directory.LinkComPort(7, m_pty.SlavePath())); }

    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOpen());
        ControllerFixture::SetUp();
        test::Inside(m_dlg->Engine()).m_serialPort.SetParameters(QStringLiteral("COM7"), {7, 19200, 8, 0, 0});
    }

    // A run as Start opens it, with the controls disabled.
    RunId BeginRun()
    {
        m_dlg->DisableControls();
        return m_dlg->BeginRun();
    }

    void OpenPort()
    {
        std::lock_guard lock(test::Inside(m_dlg->Engine()).m_serialPort.m_lock);
        ASSERT_TRUE(test::Inside(m_dlg->Engine()).m_serialPort.Open())
            << strerror(test::Inside(m_dlg->Engine()).m_serialPort.m_lastError);
    }

    // Stands for a chunk that the output worker has just received.
    void SetChunk(const QByteArray& chunk)
    {
        TCPSocket& socket = test::Inside(m_dlg->Engine()).m_tcpSocket;
        std::lock_guard lock(socket.m_lock);
        std::memcpy(socket.m_buffer, chunk.constData(), static_cast<size_t>(chunk.size()));
        socket.m_length = static_cast<int32_t>(chunk.size());
    }

    void PostToOutThread(int message, RunId run)
    {
        platform::Post(test::Inside(m_dlg->Engine()).m_pOutThread.get(), message, run);
    }

    // OutThread has no handler for this message: once it is logged, everything before it is done.
    bool WaitUntilOutThreadIsIdle(RunId run)
    {
        PostToOutThread(WM_REFRESH_VIEW, run);
        return test::WaitFor([&] { return m_recorder.Saw(test::Handler::OutThread, WM_REFRESH_VIEW); });
    }

    bool RunStopped() const { return Enabled(ui::IDC_START) && m_dlg->Engine().CurrentRun() == 0; }

    test::PtyPair m_pty;
};

enum class Device
{
    LinkToNothing,
    NoLink,    // COM4000 falls back to /dev/ttyS3999, which no machine has
    PlainFile, // COM7 links to a file that is no terminal
    PathToNothing,
    PathToPlainFile,
};

struct MissingDeviceCase
{
    const char* name;
    Device device;
    const char* port; // "<dir>/" stands for the program's directory
    int error;
    const char* detail;
    // The status is longer than the line, whose tooltip then holds it whole before the detail.
    bool statusCut = false;
};

void PrintTo(const MissingDeviceCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingDeviceTest : public OutThreadPortTest, public ::testing::WithParamInterface<MissingDeviceCase>
{
};

// The status keeps its text; which file the port stands for and why it would not open is in the
// status line's tooltip and on standard error, until the next status replaces it.
TEST_P(MissingDeviceTest, PortThatCannotOpenSaysWhichDeviceAndWhyAndStops)
{
    const MissingDeviceCase& row = GetParam();
    switch (row.device) {
    case Device::LinkToNothing:
        ASSERT_TRUE(test::LinkComPortToNothing(Path(), 7));
        break;
    case Device::NoLink:
        if (QFileInfo::exists(QStringLiteral("/dev/ttyS3999"))) {
            GTEST_SKIP() << "this machine has a /dev/ttyS3999";
        }
        break;
    case Device::PlainFile:
        WriteFile("plain", "no terminal");
        ASSERT_TRUE(test::LinkComPort(Path(), 7, Path(QStringLiteral("plain"))));
        break;
    case Device::PathToNothing:
        break;
    case Device::PathToPlainFile:
        WriteFile("plain", "no terminal");
        break;
    }
    // The other serial settings are the defaults of a missing settings file, which the port takes.
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.portText = QString::fromUtf8(row.port).replace(QStringLiteral("<dir>/"), Path());
        s.output = 0;
        s.hostPort = QStringLiteral("127.0.0.1:2101");
    });
    QString detail = QString::fromUtf8(row.detail);
    detail.replace(QStringLiteral("<dir>/"), Path());

    ::testing::internal::CaptureStderr();
    Button(ui::IDC_START)->click();
    const bool stopped = test::WaitFor([&] { return RunStopped(); });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(stopped);

    const QString failed =
        QStringLiteral("ERROR#5: Failed to set up %1").arg(m_dlg->Engine().Settings().portText);
    EXPECT_EQ(Text(ui::IDC_STATUS), failed);
    QWidget* status = m_dlg->GetDlgItem(ui::IDC_STATUS);
    const QString explained = row.statusCut ? failed + u'\n' + detail : detail;
    EXPECT_EQ(test::ToolTipText(status), explained);
    EXPECT_EQ(status->accessibleDescription(), explained);
    EXPECT_EQ(QString::fromStdString(errors), QStringLiteral("Corvane: %1\n").arg(detail));
    EXPECT_EQ(test::Inside(m_dlg->Engine()).m_serialPort.m_lastError, row.error);
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
    EXPECT_TRUE(m_recorder.Entries(test::Handler::InThread).empty());

    Button(ui::IDC_STOP)->click();
    EXPECT_EQ(Text(ui::IDC_STATUS), QStringLiteral("Adjust Settings or press START."));
    EXPECT_TRUE(status->toolTip().isEmpty());
    EXPECT_TRUE(status->accessibleDescription().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, MissingDeviceTest,
    ::testing::Values(MissingDeviceCase{"LinkToNothing", Device::LinkToNothing, "COM7", ENOENT,
                                        "COM7 is <dir>/COM7 -> <dir>/no-device-7: No such file or directory"},
                      MissingDeviceCase{"NoLinkNamesTheFallbackDevice", Device::NoLink, "COM4000", ENOENT,
                                        "COM4000 is /dev/ttyS3999: No such file or directory"},
                      MissingDeviceCase{"LinkToAFileThatIsNoTerminal", Device::PlainFile, "COM7", ENOTTY,
                                        "COM7 is <dir>/COM7 -> <dir>/plain: not a serial device"},
                      MissingDeviceCase{"PathToNothing", Device::PathToNothing, "<dir>/ttyACM9", ENOENT,
                                        "<dir>/ttyACM9: No such file or directory", true},
                      MissingDeviceCase{"PathToAFileThatIsNoTerminal", Device::PathToPlainFile, "<dir>/plain",
                                        ENOTTY, "<dir>/plain: not a serial device", true}),
    test::CaseName());

struct NextStepCase
{
    const char* name;
    bool needsNmea;
    const char* mountPoint; // empty: the table
    int expected;
};

void PrintTo(const NextStepCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenPortNextStepTest : public OutThreadPortTest, public ::testing::WithParamInterface<NextStepCase>
{
};

TEST_P(OpenPortNextStepTest, StartsTheNetworkSideWithThePortOpen)
{
    const NextStepCase& row = GetParam();
    m_dlg->Engine().SetMountPoint(QString::fromLatin1(row.mountPoint), false);
    RunEngineInside::NeedsPosition(m_dlg->Engine()) = row.needsNmea;
    PostToOutThread(WM_OPEN_PORT, BeginRun());

    ASSERT_TRUE(test::WaitFor([&] { return !m_recorder.Entries(test::Handler::InThread).empty(); }));
    const test::HandledMessage first = m_recorder.Entries(test::Handler::InThread).front();
    EXPECT_EQ(first.message, row.expected);
    EXPECT_TRUE(first.portOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, OpenPortNextStepTest,
    ::testing::Values(NextStepCase{"StreamWithoutPosition", false, "MPA1", WM_CONNECT_SERVER},
                      NextStepCase{"StreamNeedingPosition", true, "MPA2", WM_READ_NMEA},
                      NextStepCase{"TheTableNeedsNoPosition", true, "", WM_CONNECT_SERVER}),
    test::CaseName());

TEST_F(OutThreadPortTest, StopWhileThePortOpensLeavesItClosed)
{
    // The run ends the moment OutThread takes up the open request, as a Stop at that moment would.
    CClientDlg* dlg = m_dlg.get();
    m_recorder.OnHandled([dlg](const test::HandledMessage& handled) {
        if (handled.where == test::Handler::OutThread && handled.message == WM_OPEN_PORT) {
            test::Inside(dlg->Engine()).m_runControl.End();
        }
    });
    m_dlg->Engine().SetStatus(QStringLiteral("before"));
    PostToOutThread(WM_OPEN_PORT, BeginRun());
    // The open request is on record before the action ends the run; a run begun in between
    // would be the one ended. So this waits for the end itself.
    ASSERT_TRUE(test::WaitFor([&] { return m_dlg->Engine().CurrentRun() == 0; }));

    ASSERT_TRUE(WaitUntilOutThreadIsIdle(m_dlg->BeginRun()));
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
    EXPECT_TRUE(m_recorder.Entries(test::Handler::InThread).empty());
    EXPECT_EQ(m_dlg->Engine().Status(), QStringLiteral("before"));
}

TEST_F(OutThreadPortTest, WritePortWritesTheChunkByteForByte)
{
    OpenPort();
    QByteArray chunk(TCPSocket::kBufferSize, '\0');
    for (int i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>(i * 7 + i / 256);
    }
    SetChunk(chunk);
    PostToOutThread(WM_WRITE_PORT, BeginRun());

    EXPECT_EQ(m_pty.Receive(chunk.size()), chunk);
    ASSERT_TRUE(test::WaitFor([&] { return m_recorder.Saw(test::Handler::OutThread, WM_RECEIVE_DATA); }));
    EXPECT_EQ(m_dlg->Engine().Status(), QStringLiteral("Writing data to COM7..."));
}

TEST_F(OutThreadPortTest, EmptyChunkIsAFailedSend)
{
    OpenPort();
    SetChunk(QByteArray());
    PostToOutThread(WM_WRITE_PORT, BeginRun());

    ASSERT_TRUE(test::WaitFor([&] { return RunStopped(); }));
    EXPECT_EQ(Text(ui::IDC_STATUS), QStringLiteral("ERROR: Failed send data to COM7"));
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
    EXPECT_FALSE(m_recorder.Saw(test::Handler::OutThread, WM_RECEIVE_DATA));
}

TEST_F(OutThreadPortTest, WritePortOnAClosedPortDoesNothing)
{
    SetChunk("chunk");
    m_dlg->Engine().SetStatus(QStringLiteral("before"));
    const RunId run = BeginRun();
    PostToOutThread(WM_WRITE_PORT, run);
    ASSERT_TRUE(WaitUntilOutThreadIsIdle(run));
    test::HandleEventsFor(100ms);

    EXPECT_EQ(m_dlg->Engine().Status(), QStringLiteral("before"));
    EXPECT_FALSE(m_recorder.Saw(test::Handler::OutThread, WM_RECEIVE_DATA));
    EXPECT_EQ(m_dlg->Engine().CurrentRun(), run);
    EXPECT_TRUE(m_pty.Receive(1, 100ms).isEmpty());
}

// A chunk that the device takes nothing of for 5 s did not go out: the write counts no byte.
TEST_F(OutThreadPortTest, ReceiverThatStopsReadingEndsTheRunAsAFailedSend)
{
    OpenPort();
    ASSERT_GT(m_pty.StopReading(), 0);
    SetChunk("123456");
    const RunId run = BeginRun();
    PostToOutThread(WM_WRITE_PORT, run);
    ASSERT_TRUE(test::WaitFor([&] { return m_recorder.Saw(test::Handler::OutThread, WM_WRITE_PORT); }));

    // The window goes on handling its messages while the bytes wait: it answers well within the
    // 5 s of the wait, however slow the machine.
    m_dlg->Engine().SetStatus(QStringLiteral("still answering"));
    platform::Post(m_dlg->Engine().Messages(), WM_REFRESH_VIEW, run);
    EXPECT_TRUE(test::WaitFor([&] { return Text(ui::IDC_STATUS) == QStringLiteral("still answering"); }, 4s));

    ASSERT_TRUE(test::WaitFor([&] { return RunStopped(); }, 40s));
    EXPECT_EQ(Text(ui::IDC_STATUS), QStringLiteral("ERROR: Failed send data to COM7"));
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());
    EXPECT_FALSE(m_recorder.Saw(test::Handler::OutThread, WM_RECEIVE_DATA));
}

// A receiver that keeps taking bytes, but too slowly for a whole chunk: no wait for room lasts
// the 5 s that fail a send, yet the chunk ends once it has been going out for the time a chunk
// may take, not when it is done. A pseudo-terminal takes no bytes before its reader has nearly
// emptied it, then a few kilobytes at once, so the limit is shortened here from its 20 s to what
// that pace overruns.
TEST_F(OutThreadPortTest, ChunkStillGoingOutAtItsTimeLimitEndsTheRunAsTooSlow)
{
    m_dlg->Engine().Timeouts().chunkWrite = 3s;
    OpenPort();
    ASSERT_GT(m_pty.StopReading(), 0);
    std::atomic<bool> reading{true};
    std::thread slowReceiver([&] {
        while (reading) {
            std::this_thread::sleep_for(2500ms);
            m_pty.Receive(4096, 1s);
        }
    });
    SetChunk(QByteArray(TCPSocket::kBufferSize, 's'));
    QElapsedTimer clock;
    clock.start();
    PostToOutThread(WM_WRITE_PORT, BeginRun());

    // At 4 kB every 2.5 s the chunk alone would take 7.5 s.
    const bool stopped = test::WaitFor([&] { return RunStopped(); }, 30s);
    const qint64 elapsed = clock.elapsed();
    reading = false;
    slowReceiver.join();
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Text(ui::IDC_STATUS), QStringLiteral("COM-Port too slow. Adjust Settings"));
    EXPECT_GE(elapsed, 2900);
    EXPECT_LT(elapsed, 6500);
    EXPECT_FALSE(m_recorder.Saw(test::Handler::OutThread, WM_RECEIVE_DATA));
}

TEST_F(OutThreadPortTest, StopDuringAByteWaitEndsTheRunAtOnce)
{
    OpenPort();
    ASSERT_GT(m_pty.StopReading(), 0);
    SetChunk(QByteArray(100, 'r'));
    PostToOutThread(WM_WRITE_PORT, BeginRun());
    ASSERT_TRUE(test::WaitFor([&] { return m_recorder.Saw(test::Handler::OutThread, WM_WRITE_PORT); }));
    test::HandleEventsFor(300ms);

    QElapsedTimer stop;
    stop.start();
    Button(ui::IDC_STOP)->click();
    // Without the interrupt Stop would wait for 100 bytes of 5 s each.
    EXPECT_LT(stop.elapsed(), 5000);
    EXPECT_FALSE(m_dlg->Engine().PortIsOpen());

    test::HandleEventsFor(500ms);
    EXPECT_TRUE(RunStopped());
    EXPECT_EQ(Text(ui::IDC_STATUS), QStringLiteral("Adjust Settings or press START."));
    EXPECT_FALSE(m_recorder.Saw(test::Handler::OutThread, WM_RECEIVE_DATA));
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
}

} // namespace
