#include "ScreenReader.h"

#include "ChildProcess.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace test {

namespace {

constexpr int kWaitMs = 20000;
// A program slowed down by a sanitizer may take a while to answer.
constexpr int kCallMs = 10000;

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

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

QDBusMessage Call(const QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallMs);
}

// The first value of a reply, or an empty one when the call failed.
QVariant FirstValue(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst();
}

// An object on the bus: the connection of the program that shows it and its path there.
struct ObjectAddress
{
    QString service;
    QString path;
};

std::vector<ObjectAddress> ChildrenOf(const QDBusConnection& bus, const ObjectAddress& object)
{
    std::vector<ObjectAddress> children;
    const QVariant value =
        FirstValue(Call(bus, object.service, object.path, kAccessible, QStringLiteral("GetChildren")));
    if (!value.canConvert<QDBusArgument>()) {
        return children;
    }
    const QDBusArgument list = value.value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        ObjectAddress child;
        QDBusObjectPath path;
        list.beginStructure();
        list >> child.service >> path;
        list.endStructure();
        child.path = path.path();
        children.push_back(child);
    }
    list.endArray();
    return children;
}

AccessibleObject Read(const QDBusConnection& bus, const ObjectAddress& address)
{
    AccessibleObject object;
    object.role =
        FirstValue(Call(bus, address.service, address.path, kAccessible, QStringLiteral("GetRoleName")))
            .toString();
    const QVariant name =
        FirstValue(Call(bus, address.service, address.path, QStringLiteral("org.freedesktop.DBus.Properties"),
                        QStringLiteral("Get"), {kAccessible, QStringLiteral("Name")}));
    object.name = name.value<QDBusVariant>().variant().toString();
    if (object.role == QLatin1String("text")) {
        object.text =
            FirstValue(Call(bus, address.service, address.path, QStringLiteral("org.a11y.atspi.Text"),
                            QStringLiteral("GetText"), {0, -1}))
                .toString();
    }
    for (const ObjectAddress& child : ChildrenOf(bus, address)) {
        object.children.push_back(Read(bus, child));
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
    EndWithTheTest(m_sessionBus);
    EndWithTheTest(m_launcher);
    // --print-address=1: the bus writes its address to standard output once it listens.
    m_sessionBus.start(
        QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_sessionBus.waitForStarted(kWaitMs)) {
        return;
    }
    while (!m_sessionBus.canReadLine() && m_sessionBus.waitForReadyRead(kWaitMs)) {
    }
    m_sessionAddress = QString::fromUtf8(m_sessionBus.readLine()).trimmed();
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
    m_launcher.start(launcher, {QStringLiteral("--launch-immediately")});
    if (!m_launcher.waitForStarted(kWaitMs)) {
        return;
    }

    const QDBusConnection session =
        QDBusConnection::connectToBus(m_sessionAddress, QStringLiteral("reader-session"));
    QString address;
    QDeadlineTimer deadline(kWaitMs);
    while (address.isEmpty() && !deadline.hasExpired()) {
        address = FirstValue(Call(session, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                  QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")))
                      .toString();
        if (address.isEmpty()) {
            QThread::msleep(50);
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("reader-session"));
    if (address.isEmpty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("reader-accessibility"));
    if (bus.isConnected()) {
        m_bus = bus;
    }
}

ScreenReader::~ScreenReader()
{
    if (m_bus) {
        QDBusConnection::disconnectFromBus(m_bus->name());
    }
    // The launcher ends the accessibility bus it started, and with it the registry.
    for (QProcess* process : {&m_launcher, &m_sessionBus}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(kWaitMs)) {
                process->kill();
                process->waitForFinished(kWaitMs);
            }
        }
    }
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
    if (!m_bus) {
        return std::nullopt;
    }
    for (const ObjectAddress& application : ChildrenOf(*m_bus, {kRegistry, kRoot})) {
        for (const ObjectAddress& window : ChildrenOf(*m_bus, application)) {
            AccessibleObject object = Read(*m_bus, window);
            if (object.name == title) {
                return object;
            }
        }
    }
    return std::nullopt;
}

} // namespace test
