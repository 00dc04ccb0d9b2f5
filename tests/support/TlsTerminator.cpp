#include "TlsTerminator.h"

#include "LoopbackPorts.h"
#include "WaitFor.h"

#include <QFile>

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
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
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

    m_process.setProgram(QStringLiteral("stunnel"));
    m_process.setArguments({file.fileName()});
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        return false;
    }
    // It binds after reading its configuration, and says so.
    const bool listening =
        WaitFor([&] { return Log().contains(bound) || m_process.state() == QProcess::NotRunning; },
                std::chrono::seconds(20));
    if (listening && m_process.state() == QProcess::Running) {
        m_port = port;
        return true;
    }
    m_process.kill();
    m_process.waitForFinished(10000);
    return false;
}

} // namespace test
