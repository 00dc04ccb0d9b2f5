/*
 * Runs a stunnel child process whose certificate, configuration and log share one temporary
 * folder. The constructor writes the certificate, then calls Start until an attempt succeeds; each
 * attempt picks a port, writes the configuration, spawns the child and polls the log for the line
 * naming that port. m_process is -1 while there is no child to signal or reap, and m_port stays 0
 * unless an attempt succeeds.
 */
#include "TlsTerminator.h"

#include "LoopbackPorts.h"
#include "WaitFor.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test {

namespace {

constexpr int kAttempts = 5;

} // namespace

TlsTerminator::TlsTerminator(quint16 casterPort, const QByteArray& certificateAndKey)
{
    QFile certificate(m_directory.filePath(QStringLiteral("caster.pem")));
    if (!m_directory.isValid() || !certificate.open(QIODevice::WriteOnly) ||
        certificate.write(certificateAndKey) != certificateAndKey.size()) {
        return;
    }
    certificate.close();
    certificate.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The port is free when it is chosen; another program may take it before stunnel binds it.
    for (int attempt = 0; attempt < kAttempts && !Start(casterPort); ++attempt) {
    }
}

TlsTerminator::~TlsTerminator()
{
    Stop();
}

bool TlsTerminator::IsRunning()
{
    if (m_process < 0) {
        return false;
    }
    int status = 0;
    // With WNOHANG this returns 0 while the child runs. Once it has ended, the call reaps it, and
    // its id must be forgotten: the system may reuse it, and Stop would signal another process.
    if (::waitpid(m_process, &status, WNOHANG) == m_process) {
        m_process = -1;
        return false;
    }
    return true;
}

void TlsTerminator::Stop()
{
    if (m_process < 0) {
        return;
    }
    // stunnel ends its connections and itself on SIGTERM.
    ::kill(m_process, SIGTERM);
    int status = 0;
    ::waitpid(m_process, &status, 0);
    m_process = -1;
}

QByteArray TlsTerminator::Log() const
{
    QFile log(m_directory.filePath(QStringLiteral("stunnel.log")));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(no log)");
}

bool TlsTerminator::Start(quint16 casterPort)
{
    quint16 port = 0;
    static_cast<void>(BindLoopback(port, false, 0));
    const QString logPath = m_directory.filePath(QStringLiteral("stunnel.log"));
    // A log left by a failed attempt could otherwise be read as this one's, both here and by a
    // caller of Log().
    QFile::remove(logPath);
    const QByteArray bound = "bound to 127.0.0.1:" + QByteArray::number(port);
    const QByteArray config =
        "foreground = yes\npid =\nsyslog = no\ndebug = info\noutput = " + logPath.toUtf8() +
        "\n[caster]\naccept = 127.0.0.1:" + QByteArray::number(port) +
        "\nconnect = 127.0.0.1:" + QByteArray::number(casterPort) +
        "\ncert = " + m_directory.filePath(QStringLiteral("caster.pem")).toUtf8() +
        "\nsslVersionMin = TLSv1.2\n";
    QFile file(m_directory.filePath(QStringLiteral("stunnel.conf")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config) != config.size()) {
        return false;
    }
    file.close();

    // posix_spawn rather than QProcess: the thread sanitizer refuses a child of a fork made from
    // a process with threads, which the window's workers and the caster are by now.
    const QByteArray configPath = file.fileName().toUtf8();
    char program[] = "stunnel";
    char* arguments[] = {program, const_cast<char*>(configPath.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawnp(&m_process, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // After a failed spawn the id is unspecified, so it is set back before Stop or IsRunning
        // can use it.
        m_process = -1;
        return false;
    }
    // It binds after reading its configuration, and says so.
    const bool listening =
        WaitFor([&] { return Log().contains(bound) || !IsRunning(); }, std::chrono::seconds(20));
    // The wait also ends with true when the child exits early, for instance because its port was
    // taken, so only a child still running counts as started.
    if (listening && IsRunning()) {
        m_port = port;
        return true;
    }
    // After a timeout the child may still run; it is ended here, before another attempt overwrites
    // its id.
    Stop();
    return false;
}

} // namespace test
