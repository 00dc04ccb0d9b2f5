/*
 * Drives whole runs of the main window against a test caster and keeps the texts that appear on
 * the way. A test first points the settings at a port, then StartChain posts the connect message
 * to the in-thread, and the wait methods handle events until a condition holds. Statuses and
 * counters reach the same two lists from the label polls and from the recorder's action.
 * ReceiverRunFixture adds a pseudo-terminal as the output.
 */
#include "RunFixture.h"

#include "WaitFor.h"
#include "control/Messages.h"
#include "platform/PostedMessage.h"
#include "serial/ComSettings.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace test {

void RunFixture::SetUp()
{
    ControllerFixture::SetUp();
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = 1; });
    // Texts pushed and replaced between two looks at the labels are seen here.
    m_recorder.OnHandled([this](const HandledMessage& handled) {
        // The lists behind Note have no lock, so messages handled on worker threads must not get
        // there. The texts come from the engine because this runs before the handler has refreshed
        // the labels.
        if (handled.where == Handler::Window && handled.message == WM_REFRESH_VIEW) {
            Note(m_dlg->Engine().Status(), m_dlg->Engine().Bytes());
        }
    });
}

void RunFixture::TearDown()
{
    // The window goes first: it ends its workers, which may still be talking to the caster.
    ControllerFixture::TearDown();
    m_caster.reset();
}

void RunFixture::StartCaster(std::vector<CasterReply> replies)
{
    m_caster = std::make_unique<TestCaster>(std::move(replies));
    PointAt(m_caster->Port());
}

void RunFixture::PointAt(quint16 port)
{
    ChangeSettings(m_dlg->Engine(),
                   [&](SettingsValues& s) { s.hostPort = QStringLiteral("127.0.0.1:%1").arg(port); });
}

RunId RunFixture::StartChain(const QString& mountPoint)
{
    EXPECT_TRUE(m_dlg->Engine().ResolveServer());
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.mountPoint = mountPoint; });
    // WaitForRunEnd takes an enabled Start button as the end of the run, so without this step it
    // could return before the run had begun.
    m_dlg->DisableControls();
    const RunId run = m_dlg->BeginRun();
    platform::Post(test::Inside(m_dlg->Engine()).m_pInThread.get(), WM_CONNECT_SERVER, run);
    return run;
}

bool RunFixture::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    return WaitFor(
        [&] {
            // Noted before the condition is tested, so the texts present at the final look are
            // kept too.
            NoteTexts();
            return done();
        },
        limit);
}

bool RunFixture::WaitForRunEnd(std::chrono::milliseconds limit)
{
    return WaitUntil([this] { return Enabled(ui::IDC_START); }, limit);
}

int RunFixture::Count(int message) const
{
    return m_recorder.Count(message);
}

void RunFixture::ForgetHandled()
{
    m_recorder.Clear();
}

void RunFixture::NoteTexts()
{
    Note(Text(ui::IDC_STATUS), Text(ui::IDC_BYTES));
}

// Drops only consecutive repeats: A, A, B, A is kept as A, B, A.
void RunFixture::Note(const QString& status, const QString& counter)
{
    if (m_statuses.isEmpty() || m_statuses.last() != status) {
        m_statuses << status;
    }
    if (m_counters.isEmpty() || m_counters.last() != counter) {
        m_counters << counter;
    }
}

void ReceiverRunFixture::SetUp()
{
    ASSERT_TRUE(m_receiver.IsOpen());
    RunFixture::SetUp();
    ASSERT_TRUE(m_directory.LinkComPort(3, m_receiver.SlavePath()));
    // Must follow the base SetUp, which sets the output to 1, no output; 0 sends it to the port.
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.output = 0; });
}

void ReceiverRunFixture::UseComPort3(const QString& baud)
{
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.portText = QStringLiteral("COM3");
        s.baudText = baud;
        s.dataBitsText = QStringLiteral("8 data bits");
        s.parityText = QStringLiteral("no parity");
        s.stopBitsText = QStringLiteral("1 stop bit");
    });
}

QByteArray ReceiverRunFixture::ReceiveWhileRunning(qsizetype count, std::chrono::seconds limit)
{
    std::atomic<bool> done{false};
    QByteArray received;
    // Receive blocks, so it runs on its own thread while this one keeps handling the window's
    // events.
    std::thread reader([&] {
        received = m_receiver.Receive(count, limit);
        done = true;
    });
    // Waits five seconds longer than the reader, so a reader that hits its limit can still report
    // back: with a limit of 10 s this waits up to 15 s. The result may then hold fewer than count
    // bytes.
    WaitUntil([&] { return done.load(); }, limit + std::chrono::seconds(5));
    // The join comes before received is read, so the reader can no longer be writing to it.
    reader.join();
    return received;
}

} // namespace test
