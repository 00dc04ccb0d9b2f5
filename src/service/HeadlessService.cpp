#include "HeadlessService.h"

#include "control/StatusTexts.h"
#include "health/HealthLine.h"
#include "service/UtcStamp.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

HeadlessService::HeadlessService(std::FILE* out) : ClientController(this), m_out(out)
{
    m_bKeepStatusLog = true;
    // It prints statuses, not the byte counter: no wake-up of its thread for each chunk.
    m_bShowsCounters = false;
    ApplySettingsDefaults(m_settings);
    connect(&m_healthTimer, &QTimer::timeout, this, &HeadlessService::PrintHealth);
}

HeadlessService::~HeadlessService()
{
    EndWorkers();
}

void HeadlessService::Start(const platform::PlainFileRead& settings)
{
    OpenSettings(&settings);
    // The window's probe of COM1 to COM12 is left out: the settings name the port, and opening a
    // dozen devices would only slow the start.
    // Without a table that reads the stored stream is asked for as it is.
    static_cast<void>(m_table.Parse());
    CreateWorkers();
    m_healthTimer.start(m_healthPeriod);
    StartRun(StoredStreamChoice());
    ShowStatus();
}

void HeadlessService::StopBySignal(int signal)
{
    if (m_bExiting) {
        return;
    }
    ShowStatus();
    // The idle text that the stop leaves says nothing here.
    m_bExiting = true;
    OnStop();
    TakeStatusLog();
    PrintLine(
        std::chrono::system_clock::now(),
        QStringLiteral("Stopped (%1).").arg(QLatin1StringView(signal == SIGINT ? "SIGINT" : "SIGTERM")));
    Exit(0);
}

SettingsValues HeadlessService::Settings() const
{
    SettingsValues values = m_settings;
    values.mountPoint = m_strMountPoint;
    values.network = m_strNetwork;
    values.unreadCredential = m_unreadCredential;
    return values;
}

void HeadlessService::TakeSettings(const SettingsValues& values)
{
    m_settings = values;
    m_strMountPoint = values.mountPoint;
    m_strNetwork = values.network;
    m_unreadCredential = values.unreadCredential;
}

CSourceTable& HeadlessService::Table()
{
    return m_table;
}

void HeadlessService::OnStopAll()
{
    ClientController::OnStopAll();
    if (!m_bExiting) {
        Exit(Status() == kTableUpdated ? 0 : 1);
    }
}

bool HeadlessService::event(QEvent* event)
{
    return HandleEvent(event) || QObject::event(event);
}

void HeadlessService::ShowStatus()
{
    for (const StatusEntry& entry : TakeStatusLog()) {
        if (!m_bExiting) {
            PrintLine(entry.time, entry.text);
        }
    }
}

void HeadlessService::PrintHealth()
{
    const QString line = health::HealthLineText(
        m_health.Snapshot(std::chrono::steady_clock::now(), health::StreamHealth::Detail::HealthLine));
    if (!line.isEmpty()) {
        PrintLine(std::chrono::system_clock::now(), QStringLiteral("Health: ") + line);
    }
}

void HeadlessService::PrintLine(std::chrono::system_clock::time_point time, const QString& text)
{
    // A line per event, whole, at once: a journal or a pipe reads it as it comes.
    std::fprintf(m_out, "%s %s\n", UtcStamp(time).c_str(), text.toUtf8().constData());
    std::fflush(m_out);
}

void HeadlessService::Exit(int code)
{
    m_bExiting = true;
    m_exitCode = code;
    m_healthTimer.stop();
    // Queued: a run can end before the event loop has started.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}
