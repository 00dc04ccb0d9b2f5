// Corvane against a caster on this machine, with a pseudo-terminal for the receiver: no receiver
// and no network needed. The window is the program's own, run from a temporary program directory.

#include "DemoOptions.h"
#include "PtyPair.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "UnattendedRun.h"
#include "app/CClientDlg.h"
#include "platform/CredentialStore.h"
#include "platform/Sockets.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long the receiving side waits for a byte before it looks whether the demo has ended.
constexpr auto kReceiveStep = 100ms;

std::optional<QByteArray> ReadWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "corvane-demo: %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// What the program would find after a first download from the demo caster: its settings point at
// the caster and the first stream, the output goes to COM1.
bool PrepareProgramDirectory(const test::TempProgramDir& directory, quint16 port, const QByteArray& cache,
                             const QString& receiver)
{
    // The program's defaults (COM1, 8 data bits, no parity, 1 stop bit), with output to the port.
    SettingsValues values;
    ApplySettingsDefaults(values);
    values.hostPort = QStringLiteral("127.0.0.1:%1").arg(port);
    values.userPassword = QStringLiteral("demo:demo");
    values.attempts = 3;
    values.output = 0;
    values.baudText = QStringLiteral("38400");
    values.mountPoint = QStringLiteral("DEMO1");
    values.network = QStringLiteral("DEMO");
    const FormattedSettings settings = FormatSettings(values, platform::CredentialStore());
    return directory.LinkAllComPortsToNothing() && directory.LinkComPort(1, receiver) &&
           directory.WriteFile(QStringLiteral("Corvane.ini"), settings.text) &&
           directory.WriteFile(QStringLiteral("sourcetable.dat"), cache);
}

} // namespace

int main(int argc, char** argv)
{
    const DemoCommandLine commandLine = ReadDemoOptions(argc, argv, stdout, stderr);
    if (!commandLine.options) {
        return commandLine.exitCode;
    }
    const DemoOptions& options = *commandLine.options;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane-demo"));

    const std::optional<QByteArray> stream = ReadWhole(options.recording);
    const std::optional<QByteArray> records = ReadWhole(options.table);
    if (!stream || !records) {
        return 2;
    }
    if (stream->isEmpty()) {
        std::fprintf(stderr, "corvane-demo: the recording is empty\n");
        return 2;
    }
    if (!platform::StartSockets()) {
        std::fprintf(stderr, "corvane-demo: sockets could not be started\n");
        return 1;
    }

    // One pass of the recording per connection; a request for the table gets the table.
    const test::CasterReply tableReply = test::CasterReply::SourceTable(*records);
    test::CasterReply streamReply =
        test::CasterReply::Stream("ICY 200 OK\r\n", stream->size(), options.bytesPerSecond);
    streamReply.recording = *stream;
    test::TestCaster caster({streamReply}, tableReply);
    // The cache holds the reply after its status line.
    const QByteArray cache = tableReply.bytes.mid(tableReply.bytes.indexOf('\n') + 1);

    test::TempProgramDir directory;
    test::PtyPair receiver;
    if (!directory.IsValid() || !receiver.IsOpen() ||
        !PrepareProgramDirectory(directory, caster.Port(), cache, receiver.SlavePath())) {
        std::fprintf(stderr, "corvane-demo: the program directory or the receiver could not be set up\n");
        return 1;
    }

    std::atomic<qint64> received{0};
    std::atomic<bool> windowGone{false};
    std::thread receiving([&] {
        while (!windowGone) {
            received += receiver.ReceiveAvailable(kReceiveStep).size();
        }
        // The window and its port are gone, so nothing new is written: what the kernel is still
        // moving through the terminal comes within a step, and a step that brings nothing ends the
        // count. An unattended run has every byte served by then.
        for (qsizetype count = 1; count > 0; received += count) {
            count = receiver.ReceiveAvailable(kReceiveStep).size();
        }
    });

    std::printf(
        "Demo caster on 127.0.0.1:%u serving %lld bytes of RTCM 3 per connection; the receiver is %s.\n",
        unsigned(caster.Port()), static_cast<long long>(stream->size()), qPrintable(receiver.SlavePath()));
    const bool unattended = options.serving.count() > 0;
    if (!unattended) {
        std::printf("Press Start in Corvane's window; close the window to end the demo.\n");
    }
    std::fflush(stdout);

    bool lostBytes = false;
    {
        CClientDlg dlg;
        if (options.relayPause) {
            dlg.Engine().SetRelayPause(*options.relayPause);
        }
        std::optional<UnattendedRun> run;
        if (unattended) {
            run.emplace(dlg, caster, received, options.serving);
            run->Begin();
        }
        dlg.DoModal();
        lostBytes = run && run->LostBytes();
    }
    windowGone = true;
    receiving.join();

    const qint64 served = caster.StreamBytesSent();
    if (received.load() < served) {
        // Stop, or closing the window, drops the chunk that the relay was still pausing over.
        std::printf("The last %lld bytes served were still on their way to the receiver when the stream was "
                    "stopped.\n",
                    static_cast<long long>(served - received.load()));
    }
    std::printf("The receiver received %lld bytes; the caster served %lld.\n",
                static_cast<long long>(received.load()), static_cast<long long>(served));
    if (lostBytes) {
        std::fprintf(stderr, "corvane-demo: the run lost its stream before the receiver had every byte\n");
        return 1;
    }
    return 0;
}
