#include "HeadlessService.h"

#include "control/StatusTexts.h"
#include "health/HealthLine.h"
#include "platform/ProgramPaths.h"
#include "service/UtcStamp.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

HeadlessService::HeadlessService(std::FILE* out) : m_out(out)
{
    // A file that cannot be read leaves the defaults, as the window's does.
    SettingsValues defaults;
    ApplySettingsDefaults(defaults);
    m_engine.TakeSettings(defaults);
    connect(&m_healthTimer, &QTimer::timeout, this, &HeadlessService::PrintHealth);
}

// The engine, the last member, goes first: its destructor ends the workers.
HeadlessService::~HeadlessService() = default;

void HeadlessService::Start(const platform::PlainFileRead& settings, const SettingsOverrides& overrides)
{
    m_engine.OpenSettings(&settings);
    // The service writes no settings, so the options stay this run's.
    SettingsValues values = m_engine.Settings();
    overrides.ApplyTo(values);
    m_engine.TakeSettings(values);
    // The window's probe of COM1 to COM12 is left out: the settings name the port, and opening a
    // dozen devices would only slow the start.
    // Without a table that reads the stored stream is asked for as it is.
    static_cast<void>(m_table.Parse());
    m_engine.CreateWorkers();
    m_healthTimer.start(m_healthPeriod);
    PrintStart();
    m_engine.StartRun(m_engine.StoredStreamChoice());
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
    m_engine.OnStop();
    m_engine.TakeStatusLog();
    PrintLine(
        std::chrono::system_clock::now(),
        QStringLiteral("Stopped (%1).").arg(QLatin1StringView(signal == SIGINT ? "SIGINT" : "SIGTERM")));
    Exit(0);
}

CSourceTable& HeadlessService::Table()
{
    return m_table;
}

int ExitCodeOf(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Stopped:
    case RunOutcome::TableStored:
        return 0;
    case RunOutcome::BadSettings:
        return 2;
    case RunOutcome::NeedsUser:
        return 3;
    case RunOutcome::GaveUp:
    case RunOutcome::Failed:
        break;
    }
    return 1;
}

void HeadlessService::RunEnded(RunOutcome outcome)
{
    if (m_bExiting) {
        return;
    }
    if (outcome == RunOutcome::NeedsUser) {
        PrintLine(std::chrono::system_clock::now(), NeedsUserText());
    }
    Exit(ExitCodeOf(outcome));
}

QString HeadlessService::NeedsUserText() const
{
    const QString file = m_engine.SettingsPath();
    switch (m_engine.LastFailure()) {
    case RunFailure::LoginRefused:
        return kServiceLoginRefused.arg(file);
    case RunFailure::CertificateRefused:
        return kServiceCertificateRefused.arg(file);
    case RunFailure::TlsUnavailable:
        return kServiceTlsUnavailable;
    default:
        break;
    }
    return kServiceRequestRefused.arg(m_engine.Status(), file);
}

void HeadlessService::CountdownStarted(int32_t seconds, int32_t attempt)
{
    PrintLine(std::chrono::system_clock::now(), kServiceReconnect.arg(seconds).arg(attempt));
}

void HeadlessService::PrintStart()
{
    const SettingsValues& settings = m_engine.Settings();
    const QString mountPoint =
        m_engine.AsksForTable() ? QStringLiteral("none (the table)") : settings.mountPoint;
    const QString receiver = settings.output == 0
                                 ? QStringLiteral("%1 at %2 baud").arg(settings.portText, settings.baudText)
                                 : QStringLiteral("none (the stream is counted)");
    PrintLine(std::chrono::system_clock::now(),
              kServiceStart.arg(settings.hostPort, NtripProtocolText(settings.protocol), mountPoint, receiver,
                                GetProgramDirectory()));
}

void HeadlessService::ShowStatus()
{
    for (const RunEngine::StatusEntry& entry : m_engine.TakeStatusLog()) {
        if (!m_bExiting) {
            // The detail that the window's tooltip gives goes on the line.
            PrintLine(entry.time, entry.detail.isEmpty()
                                      ? entry.text
                                      : QStringLiteral("%1 (%2)").arg(entry.text, entry.detail));
        }
    }
}

void HeadlessService::PrintHealth()
{
    // While the caster is away the receiver's quiet and the missing position say nothing new.
    if (m_engine.State() != RunState::Streaming) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    const health::HealthSnapshot snapshot = m_engine.Health(now, health::StreamHealth::Detail::HealthLine);
    const QString line = health::HealthLineText(snapshot);
    if (!line.isEmpty()) {
        PrintLine(std::chrono::system_clock::now(), QStringLiteral("Health: ") + line);
    }
    m_engine.ReconsiderNearest(snapshot, now);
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
