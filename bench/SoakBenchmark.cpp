// A long relay at 1000 bytes a second from a caster on loopback through the whole program (the
// window offscreen, its two workers, the serial port on a pseudo-terminal that stands for the
// receiver). The caster ends the connection at every reconnection interval and the program's own
// retry countdown connects again. At the end it prints the bytes the caster sent and the receiver
// got, the resident memory, and the descriptors and threads when the relay began and when it
// ended; it exits with 1 when the bytes differ or the run did not go through.
//
//   soak_benchmark [--duration SECONDS] [--reconnect-every SECONDS]
//
// The defaults are one hour with a reconnection every ten minutes.

#include "ProcessResources.h"
#include "PtyPair.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "TestCaster.h"
#include "app/CClientDlg.h"
#include "settings/SettingsFile.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBytesPerSecond = 1000;
// RTCM messages come a few times a second; the caster sends them as they come.
constexpr int kChunkSize = 250;
// The retry countdown the settings give, in seconds, and the attempts it may make.
constexpr int kRetrySeconds = 5;
constexpr int kRetryAttempts = 3;
// How long a reconnection may take on top of the countdown before the run counts as stuck.
constexpr std::chrono::seconds kReconnectAllowance{30};
constexpr std::chrono::seconds kProgressEvery{60};
// The stream the settings pick from the cached table, one that wants no position.
const QString kMountPoint = QStringLiteral("MPA1");

// The process's own figures, from /proc.
struct ProcessFigures
{
    long long descriptors = 0;
    long long threads = 0;
    long long residentKiB = 0;
    long long peakResidentKiB = 0;
};

ProcessFigures ReadProcessFigures()
{
    return {test::OpenDescriptors(), test::Threads(), test::StatusKiB("VmRSS"), test::StatusKiB("VmHWM")};
}

// The stream bytes of each connection, in order: a full interval's worth each, the last one what
// is left of the duration.
std::vector<qint64> ConnectionSizes(qint64 duration, qint64 interval)
{
    std::vector<qint64> sizes;
    for (qint64 start = 0; start < duration; start += interval) {
        sizes.push_back(std::min(interval, duration - start) * kBytesPerSecond);
    }
    return sizes;
}

// The receiver: reads the port's output on a thread of its own for as long as it lives, so that
// the pseudo-terminal never fills, and checks every byte against the stream of its connection.
class Receiver
{
public:
    Receiver(test::PtyPair& pty, std::vector<qint64> sizes) : m_pty(pty), m_sizes(std::move(sizes))
    {
        m_thread = std::thread([this] { Read(); });
    }

    ~Receiver()
    {
        m_stop = true;
        m_thread.join();
    }

    qint64 Received() const { return m_received; }
    qint64 Mismatched() const { return m_mismatched; }

private:
    void Read()
    {
        size_t connection = 0;
        qint64 offset = 0;
        while (!m_stop) {
            const QByteArray bytes = m_pty.ReceiveAvailable(std::chrono::milliseconds(50));
            qint64 mismatched = 0;
            for (const char byte : bytes) {
                while (connection + 1 < m_sizes.size() && offset >= m_sizes[connection]) {
                    ++connection;
                    offset = 0;
                }
                mismatched += byte != test::StreamByte(offset) ? 1 : 0;
                ++offset;
            }
            m_mismatched += mismatched;
            m_received += bytes.size();
        }
    }

    test::PtyPair& m_pty;
    const std::vector<qint64> m_sizes;
    std::atomic<qint64> m_received{0};
    std::atomic<qint64> m_mismatched{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool WriteProgramFiles(const test::TempProgramDir& directory, quint16 casterPort)
{
    SettingsValues values;
    ApplySettingsDefaults(values);
    values.hostPort = QStringLiteral("127.0.0.1:%1").arg(casterPort);
    values.attempts = kRetryAttempts;
    values.seconds = kRetrySeconds;
    values.output = 0;
    values.portText = QStringLiteral("COM1");
    values.baudText = QStringLiteral("38400");
    values.mountPoint = kMountPoint;
    values.network = QStringLiteral("NETA");
    const FormattedSettings settings = FormatSettings(values, platform::CredentialStore());
    return directory.WriteFile(QStringLiteral("Corvane.ini"), settings.text) &&
           directory.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable);
}

void PrintFigures(const char* when, const ProcessFigures& figures)
{
    std::printf("%-28s %lld descriptors, %lld threads, %lld KiB resident\n", when, figures.descriptors,
                figures.threads, figures.residentKiB);
}

struct Options
{
    qint64 duration = 3600;
    qint64 interval = 600;
};

bool ParseOptions(const QApplication& application, Options& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A long relay through the whole program, with reconnections."));
    parser.addHelpOption();
    const QCommandLineOption duration(QStringLiteral("duration"), QStringLiteral("Seconds of stream (3600)."),
                                      QStringLiteral("seconds"), QStringLiteral("3600"));
    const QCommandLineOption interval(QStringLiteral("reconnect-every"),
                                      QStringLiteral("Seconds between the caster's closes (600)."),
                                      QStringLiteral("seconds"), QStringLiteral("600"));
    parser.addOption(duration);
    parser.addOption(interval);
    parser.process(application);
    bool durationOk = false;
    bool intervalOk = false;
    options.duration = parser.value(duration).toLongLong(&durationOk);
    options.interval = parser.value(interval).toLongLong(&intervalOk);
    if (!durationOk || !intervalOk || options.duration < 1 || options.interval < 1) {
        std::fprintf(stderr, "--duration and --reconnect-every take a whole number of seconds, at least 1\n");
        return false;
    }
    return true;
}

int Soak(const Options& options)
{
    const std::vector<qint64> sizes = ConnectionSizes(options.duration, options.interval);
    qint64 total = 0;
    std::vector<test::CasterReply> replies;
    for (const qint64 size : sizes) {
        replies.push_back(test::CasterReply::Stream("ICY 200 OK\r\n", size, kBytesPerSecond, kChunkSize));
        total += size;
    }
    // The last connection stays open once its stream is sent, so that the run can end with
    // nothing in flight.
    replies.back().holdOpen = true;
    const int connections = static_cast<int>(sizes.size());

    test::TempProgramDir directory;
    test::PtyPair pty;
    test::TestCaster caster(replies);
    if (!pty.IsOpen() || !directory.LinkAllComPortsToNothing() ||
        !directory.LinkComPort(1, pty.SlavePath()) || !WriteProgramFiles(directory, caster.Port())) {
        std::fprintf(stderr, "the program directory or the pseudo-terminal could not be set up\n");
        return 1;
    }
    Receiver receiver(pty, sizes);

    CClientDlg dialog;
    dialog.OnInitDialog();
    dialog.show();
    dialog.ReadCachedTable();
    const auto* stream = static_cast<QComboBox*>(dialog.GetDlgItem(ui::IDC_STREAM));
    if (stream->currentIndex() <= 0) {
        std::fprintf(stderr, "the stored stream %s was not picked from the cached table\n",
                     qPrintable(kMountPoint));
        return 1;
    }

    std::printf("relay of %lld s at %d B/s, %d connections of up to %lld s, retry countdown %d s\n",
                static_cast<long long>(options.duration), kBytesPerSecond, connections,
                static_cast<long long>(options.interval), kRetrySeconds);
    std::fflush(stdout);

    const Clock::time_point started = Clock::now();
    const auto limit = std::chrono::seconds(options.duration) +
                       connections * (std::chrono::seconds(kRetrySeconds) + kReconnectAllowance);
    ProcessFigures atStart;
    ProcessFigures atEnd;
    bool relaying = false;
    bool complete = false;
    QString failure;
    Clock::time_point nextProgress = started + kProgressEvery;

    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        if (!relaying && receiver.Received() > 0) {
            relaying = true;
            atStart = ReadProcessFigures();
        }
        if (dialog.GetDlgItem(ui::IDC_START)->isEnabled()) {
            failure = QStringLiteral("the run ended by itself: \"%1\"").arg(dialog.Engine().Status());
        } else if (caster.ConnectionCount() == connections &&
                   caster.Connection(connections - 1).streamBytesSent == sizes.back() &&
                   receiver.Received() >= caster.StreamBytesSent()) {
            complete = true;
            atEnd = ReadProcessFigures();
        } else if (now - started > limit) {
            failure =
                QStringLiteral("the relay did not finish in time: \"%1\"").arg(dialog.Engine().Status());
        }
        if (now >= nextProgress) {
            nextProgress += kProgressEvery;
            std::printf("%6lld s: connection %d of %d, %lld bytes sent, %lld received\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::seconds>(now - started).count()),
                        caster.ConnectionCount(), connections,
                        static_cast<long long>(caster.StreamBytesSent()),
                        static_cast<long long>(receiver.Received()));
            std::fflush(stdout);
        }
        if (complete || !failure.isEmpty()) {
            loop.quit();
        }
    });
    check.start(200);
    static_cast<QAbstractButton*>(dialog.GetDlgItem(ui::IDC_START))->click();
    loop.exec();
    check.stop();
    static_cast<QAbstractButton*>(dialog.GetDlgItem(ui::IDC_STOP))->click();

    const qint64 sent = caster.StreamBytesSent();
    const qint64 received = receiver.Received();
    const qint64 mismatched = receiver.Mismatched();
    const int reconnections = caster.ConnectionCount() - 1;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const ProcessFigures final = ReadProcessFigures();

    std::printf("\nelapsed                      %.0f s\n", seconds);
    std::printf("reconnections                %d of %d\n", reconnections, connections - 1);
    std::printf("bytes sent by the caster     %lld (of %lld)\n", static_cast<long long>(sent),
                static_cast<long long>(total));
    std::printf("bytes received               %lld\n", static_cast<long long>(received));
    std::printf("bytes not as sent            %lld\n", static_cast<long long>(mismatched));
    std::printf("peak resident memory         %lld KiB\n", final.peakResidentKiB);
    std::printf("final resident memory        %lld KiB\n", final.residentKiB);
    PrintFigures("when the relay began", atStart);
    PrintFigures("when the relay ended", atEnd);

    if (!complete) {
        std::printf("FAILED: %s\n", qPrintable(failure));
        return 1;
    }
    const bool sound =
        sent == total && received == sent && mismatched == 0 && reconnections == connections - 1;
    std::printf("%s\n", sound ? "OK" : "FAILED: the bytes received differ from those sent");
    return sound ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Options options;
    if (!ParseOptions(application, options)) {
        return 2;
    }
    return Soak(options);
}
