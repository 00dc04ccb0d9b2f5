// Corvane against a caster on this machine, with a pseudo-terminal for the receiver: no receiver
// and no network needed. The window is the program's own, run from a temporary program directory.

#include "PtyPair.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "app/CClientDlg.h"
#include "platform/CredentialStore.h"
#include "platform/Sockets.h"
#include "settings/SettingsFile.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long the receiver's count must stand still at the end before it is taken as final.
constexpr auto kSettled = 1s;
// How long an unattended run waits, once the caster has stopped serving, for the receiver to have
// every byte served: the chunk in the relay's pause and what is still on the way.
constexpr auto kDrainLimit = 5s;
constexpr auto kDrainStep = 50ms;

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

void Click(CClientDlg& dlg, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id))) {
        button->click();
    }
}

// Calls `then` once `done` holds, or after `limit` with `done` still false; the window keeps
// answering meanwhile.
void WhenDone(QObject* context, std::function<bool()> done, std::chrono::steady_clock::time_point deadline,
              std::function<void(bool)> then)
{
    if (done() || std::chrono::steady_clock::now() >= deadline) {
        then(done());
        return;
    }
    QTimer::singleShot(kDrainStep, context, [=] { WhenDone(context, done, deadline, then); });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs Corvane against a caster on this machine that serves a recorded correction "
                       "stream, with a pseudo-terminal for the receiver, and prints the bytes the receiver "
                       "received when the window is closed."));
    parser.addHelpOption();
    const QCommandLineOption seconds(
        QStringLiteral("seconds"),
        QStringLiteral(
            "Press Start at once; after <n> seconds the caster stops serving, and once the receiver "
            "has every byte served, press Stop and close the window."),
        QStringLiteral("n"));
    const QCommandLineOption rate(QStringLiteral("rate"),
                                  QStringLiteral("Bytes per second the caster sends (0: as fast as read)."),
                                  QStringLiteral("bytes"), QStringLiteral("2000"));
    const QCommandLineOption recording(QStringLiteral("recording"),
                                       QStringLiteral("The RTCM 3 stream to serve."), QStringLiteral("file"),
                                       QStringLiteral(CORVANE_DEMO_DIR "/corrections.rtcm3"));
    const QCommandLineOption table(
        QStringLiteral("table"), QStringLiteral("The caster's source table, its records and end marker."),
        QStringLiteral("file"), QStringLiteral(CORVANE_DEMO_DIR "/sourcetable.txt"));
    parser.addOptions({seconds, rate, recording, table});
    parser.process(application);

    bool numbersRead = true;
    bool ok = true;
    const int runSeconds = parser.isSet(seconds) ? parser.value(seconds).toInt(&ok) : 0;
    numbersRead = ok && runSeconds >= 0;
    const int bytesPerSecond = parser.value(rate).toInt(&ok);
    numbersRead = numbersRead && ok && bytesPerSecond >= 0;
    if (!numbersRead) {
        std::fprintf(stderr, "corvane-demo: --seconds and --rate take a whole number of 0 or more\n");
        return 2;
    }
    const std::optional<QByteArray> stream = ReadWhole(parser.value(recording));
    const std::optional<QByteArray> records = ReadWhole(parser.value(table));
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
        test::CasterReply::Stream("ICY 200 OK\r\n", stream->size(), bytesPerSecond);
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
    std::atomic<bool> stopReceiving{false};
    std::thread receiving([&] {
        auto lastChange = std::chrono::steady_clock::now();
        for (;;) {
            const qsizetype count = receiver.ReceiveAvailable(100ms).size();
            const auto now = std::chrono::steady_clock::now();
            if (count > 0) {
                received += count;
                lastChange = now;
            } else if (stopReceiving && now - lastChange >= kSettled) {
                return;
            }
        }
    });

    std::printf(
        "Demo caster on 127.0.0.1:%u serving %lld bytes of RTCM 3 per connection; the receiver is %s.\n",
        unsigned(caster.Port()), static_cast<long long>(stream->size()), qPrintable(receiver.SlavePath()));
    if (runSeconds == 0) {
        std::printf("Press Start in Corvane's window; close the window to end the demo.\n");
    }
    std::fflush(stdout);

    {
        CClientDlg dlg;
        if (runSeconds > 0) {
            QTimer::singleShot(0, &dlg, [&dlg] {
                // Without a screen to paint on, the cached table is read here.
                dlg.ReadCachedTable();
                Click(dlg, ui::IDC_START);
            });
            // The caster stops serving first, so that Stop drops nothing that was served: the count
            // at the end shows what the relay delivered of all that the caster sent.
            QTimer::singleShot(std::chrono::seconds(runSeconds), &dlg, [&] {
                caster.StopStreaming();
                WhenDone(
                    &dlg, [&] { return received.load() >= caster.StreamBytesSent(); },
                    std::chrono::steady_clock::now() + kDrainLimit,
                    [&](bool delivered) {
                        if (!delivered) {
                            std::fprintf(stderr,
                                         "corvane-demo: the receiver still lacked bytes after %lld s\n",
                                         static_cast<long long>(std::chrono::seconds(kDrainLimit).count()));
                        }
                        Click(dlg, ui::IDC_STOP);
                        dlg.close();
                    });
            });
        }
        dlg.DoModal();
    }
    stopReceiving = true;
    receiving.join();

    const qint64 served = caster.StreamBytesSent();
    if (runSeconds == 0 && received.load() < served) {
        // Stop, or closing the window, drops the chunk that the relay was still pausing over.
        std::printf("The last %lld bytes served were still on their way to the receiver when the stream was "
                    "stopped.\n",
                    static_cast<long long>(served - received.load()));
    }
    std::printf("The receiver received %lld bytes; the caster served %lld.\n",
                static_cast<long long>(received.load()), static_cast<long long>(served));
    return 0;
}
