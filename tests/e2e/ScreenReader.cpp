#include "ScreenReader.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace test {

namespace {

// Where Debian keeps the launcher of the accessibility bus.
QString LauncherPath()
{
    for (const char* path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable()) {
            return QString::fromLatin1(path);
        }
    }
    return {};
}

// Runs the reading script with `arguments` after the session bus's address; its output, or none
// when it failed.
std::optional<QByteArray> RunScript(const QString& sessionAddress, const QStringList& arguments)
{
    QProcess script;
    script.start(QStringLiteral(CORVANE_READ_WINDOW_SCRIPT), QStringList{sessionAddress} + arguments);
    if (!script.waitForFinished(kProcessWaitMs)) {
        script.kill();
        script.waitForFinished();
        return std::nullopt;
    }
    if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
        return std::nullopt;
    }
    return script.readAllStandardOutput();
}

AccessibleObject FromJson(const QJsonObject& json)
{
    AccessibleObject object{
        json.value(u"role").toString(), json.value(u"name").toString(), json.value(u"text").toString(), {}};
    for (const QJsonValue child : json.value(u"children").toArray()) {
        object.children.push_back(FromJson(child.toObject()));
    }
    return object;
}

} // namespace

ScreenReader::ScreenReader()
{
    const QString launcher = LauncherPath();
    if (!m_runtime.isValid() || launcher.isEmpty()) {
        return;
    }
    // --print-address=1: the bus writes its address to standard output once it listens.
    m_sessionAddress = StartServer(
        m_sessionBus, QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (m_sessionAddress.isEmpty()) {
        return;
    }

    // The launcher starts the accessibility bus under the runtime directory and names it on the
    // session bus; it must not put its address on any X display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_launcher.setProcessEnvironment(environment);
    StartEndingWithTheTest(m_launcher, launcher, {QStringLiteral("--launch-immediately")});
    if (!m_launcher.waitForStarted(kProcessWaitMs)) {
        return;
    }

    // The launcher names the accessibility bus on the session bus once that bus listens.
    QDeadlineTimer deadline(kProcessWaitMs);
    while (!m_ready && !deadline.hasExpired()) {
        m_ready = RunScript(m_sessionAddress, {}).has_value();
        if (!m_ready) {
            QThread::msleep(50);
        }
    }
}

ScreenReader::~ScreenReader()
{
    EndProcess(m_listener);
    // The launcher ends the accessibility bus it started, and with it the registry.
    EndProcess(m_launcher);
    EndProcess(m_sessionBus);
}

void ScreenReader::AddTo(QProcessEnvironment& environment) const
{
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    // Qt shows its windows on the bus only when asked to, as when a screen reader is turned on.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

std::optional<AccessibleObject> ScreenReader::Window(const QString& title) const
{
    if (!m_ready) {
        return std::nullopt;
    }
    const std::optional<QByteArray> output = RunScript(m_sessionAddress, {title});
    if (!output) {
        return std::nullopt;
    }
    const QJsonDocument json = QJsonDocument::fromJson(*output);
    if (!json.isObject()) {
        return std::nullopt;
    }
    return FromJson(json.object());
}

bool ScreenReader::Listen()
{
    if (!m_ready) {
        return false;
    }
    const QString ready = StartServer(m_listener, QStringLiteral(CORVANE_READ_WINDOW_SCRIPT),
                                      {m_sessionAddress, QStringLiteral("--listen")});
    return ready == QLatin1String("listening");
}

std::vector<AccessibleObject> ScreenReader::Announcements()
{
    m_listener.waitForReadyRead(0);
    while (m_listener.canReadLine()) {
        const QJsonDocument json = QJsonDocument::fromJson(m_listener.readLine());
        if (json.isObject()) {
            m_announcements.push_back(FromJson(json.object()));
        }
    }
    return m_announcements;
}

} // namespace test
