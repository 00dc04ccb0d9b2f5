/*
 * Spawns a program, reads its CPU time, sleeps and memory from outside while it runs, and ends it
 * with signals. Everything hangs on m_pid, which is positive while there is a child still to be
 * collected and -1 when the spawn failed or the exit has been collected. Running() is what sets it
 * back to -1, so readings must be taken before it notices the exit: afterwards they yield just 0
 * or -1.
 */
#include "PeerProcess.h"

#include "ProcessResources.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace bench {

QString PeerProcess::Find(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty()) {
        return found;
    }
    // gpsd lives in sbin, which an ordinary user's search path may leave out.
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

PeerProcess::PeerProcess(const QString& program, const QStringList& arguments, const QString& logPath,
                         const QStringList& environment, int outputPipe)
{
    // `texts` owns the characters and argv merely points into them, so it must stay alive and
    // unchanged until posix_spawn returns. The same holds for `entries` and envp.
    std::vector<QByteArray> texts{QFile::encodeName(program)};
    for (const QString& argument : arguments) {
        texts.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    std::vector<QByteArray> entries;
    for (const QString& entry : environment) {
        entries.push_back(entry.toLocal8Bit());
    }
    // Compares up to and including the '=': the entry "PATH=/x" displaces an inherited "PATH=/bin"
    // but not "PATHS=1". An entry without '=' gives length 0 and displaces nothing.
    const auto replaced = [&entries](const char* inherited) {
        return std::any_of(entries.begin(), entries.end(), [inherited](const QByteArray& entry) {
            const qsizetype name = entry.indexOf('=') + 1;
            return name > 0 && std::strncmp(inherited, entry.constData(), static_cast<size_t>(name)) == 0;
        });
    };
    std::vector<char*> envp;
    for (char** inherited = environ; *inherited != nullptr; ++inherited) {
        if (!replaced(*inherited)) {
            envp.push_back(*inherited);
        }
    }
    for (QByteArray& entry : entries) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    const QByteArray log = QFile::encodeName(logPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (outputPipe >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputPipe, STDOUT_FILENO);
    } else {
        // The actions run in the child in the order they were added, so the log is already open as
        // standard error when it is duplicated here.
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    pid_t pid = -1;
    // No search path is applied, so `program` has to be a path, such as Find() returns. On failure
    // m_pid stays -1 and Started() is false.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        m_pid = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
}

PeerProcess::~PeerProcess()
{
    if (!Running()) {
        return;
    }
    // A bounded grace for its own clean-up (gpsd removes its control socket), then no more.
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Still positive only if the grace ran out, since Running() clears it on collecting the exit.
    // SIGKILL cannot be caught, so the blocking wait ends; it is repeated when a signal interrupts
    // it.
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

bool PeerProcess::Running()
{
    if (m_pid <= 0) {
        return false;
    }
    // With WNOHANG the call gives 0 while the child runs. Collecting the exit frees the pid for
    // reuse, so it is forgotten at once, lest a later kill() hit a stranger.
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

double PeerProcess::CpuSeconds() const
{
    // The process's clock counts in nanoseconds; /proc/PID/stat's utime and stime count in clock
    // ticks of 10 ms, more than a quiet relay spends in a whole run at 1 kB/s.
    clockid_t clock;
    timespec time{};
    if (m_pid <= 0 || clock_getcpuclockid(m_pid, &clock) != 0 || clock_gettime(clock, &time) != 0) {
        return 0;
    }
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

long long PeerProcess::Wakeups() const
{
    if (m_pid <= 0) {
        return 0;
    }
    // Matched at the start of the line, which keeps "nonvoluntary_ctxt_switches:" out of the sum.
    static const QByteArray key = "voluntary_ctxt_switches:";
    const QString tasks = QStringLiteral("/proc/%1/task").arg(m_pid);
    long long sleeps = 0;
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + thread + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            // A thread that ended in the meantime.
            continue;
        }
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith(key)) {
                // "voluntary_ctxt_switches:\t42\n" adds 42. A thread that has ended no longer
                // contributes, so the total can fall between two calls.
                sleeps += line.mid(key.size()).trimmed().toLongLong();
                break;
            }
        }
    }
    return sleeps;
}

long long PeerProcess::StatusKiB(const char* field) const
{
    return m_pid > 0 ? test::StatusKiB(field, m_pid) : -1;
}

} // namespace bench
