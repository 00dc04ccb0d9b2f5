#include "ClientController.h"

#include "control/InThread.h"
#include "control/Messages.h"
#include "control/OutThread.h"
#include "control/StatusTexts.h"
#include "nmea/FixedPosition.h"
#include "ntrip/HostPort.h"
#include "ntrip/NtripRequest.h"
#include "platform/Pause.h"
#include "platform/PostedMessage.h"
#include "platform/ProgramPaths.h"
#include "serial/ComSettings.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/PickListEntries.h"
#include "sourcetable/StreamKey.h"
#include "sourcetable/StreamLabels.h"

#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

constexpr auto kReconnectTick = 1000ms;

std::optional<nmea::FixedPosition> FixedPositionOf(const SettingsValues& values)
{
    return nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight).position;
}

} // namespace

ClientController::ClientController(QObject* messages) : m_messages(messages), m_timer(messages)
{
    m_strStatus = kIdleStatus;
    m_strBytes = QStringLiteral("0");
}

ClientController::~ClientController()
{
    EndWorkers();
}

void ClientController::OpenSettings(const platform::PlainFileRead* read)
{
    m_strSettingsFile = QStringLiteral("Corvane.ini");
    m_nProgressRange = kProgressRange;
    m_nTotalBytes = 0;
    m_nProgressPos = 0;
    {
        std::lock_guard lock(m_runControl.Mutex());
        m_strBytes = QString::number(0);
    }
    m_strSettingsPath = GetPathBesideProgram(m_strSettingsFile);
    m_strCachePath = GetPathBesideProgram(QStringLiteral("sourcetable.dat"));
    if (read) {
        ReadSettings(*read);
    } else {
        ReadSettings();
    }
    ResetReconnectCounters();
}

void ClientController::CreateWorkers()
{
    m_pInThread = std::make_unique<InThread>();
    m_pInThread->SetOwner(this);
    m_pInThread->SetOwnerWindow(m_messages);
    m_pOutThread = std::make_unique<OutThread>();
    m_pOutThread->SetOwner(this);
    m_pOutThread->SetOwnerWindow(m_messages);
    platform::MessageWorker::StartAll({m_pInThread.get(), m_pOutThread.get()});
}

// A worker may be blocked in a socket or port call: closing both makes that call fail, and the
// closed run makes the failure do nothing, so both message loops can end.
void ClientController::EndWorkers()
{
    m_runControl.End();
    m_timer.Kill();
    CloseSocketAndPort();
    if (m_pInThread) {
        m_pInThread->Stop();
    }
    if (m_pOutThread) {
        m_pOutThread->Stop();
    }
}

void ClientController::StartRun(const StreamChoice& choice)
{
    DisableControls();

    if (!ResolveServer()) {
        SetStatus(QStringLiteral("ERROR: Adjust Server Settings."));
        OnStopAll();
        return;
    }

    // "Update source table", or nothing (the lists could not be filled), asks for the source
    // table; an entry for its stream; any other text, typed, is the mount point itself.
    if (choice.entry == 0 || (choice.entry < 0 && choice.shown.isEmpty())) {
        SetMountPoint(QString(), false);
    } else if (choice.entry > 0) {
        if (!ApplyStreamKey(choice.shown, choice.network)) {
            SetStatus(kStreamNotInTable);
            OnStopAll();
            return;
        }
    } else {
        SetMountPoint(choice.shown, false);
    }
    // A table or the user chose this mount point: one that would break the request line ends here.
    if (!IsSendableMountPoint(MountPointBytes())) {
        SetStatus(kUnsendableMountPoint);
        OnStopAll();
        return;
    }
    const SettingsValues settings = Settings();
    // Only the port brings the receiver's position, without which the caster drops the stream;
    // a fixed position stands in for it.
    if (m_bNeedsNmea && settings.output == 1 && !FixedPositionOf(settings)) {
        SetStatus(kPositionNeedsPort);
        OnStopAll();
        return;
    }

    const int selection = std::max(choice.entry, 0);
    switch (settings.output) {
    case 0: {
        ComSettings com{settings.portText, settings.baudText, settings.dataBitsText, settings.parityText,
                        settings.stopBitsText};
        com.ParseTexts();
        m_serialPort.SetParameters(com.portText, com.Numbers());
        platform::Post(m_pOutThread.get(), WM_OPEN_PORT, BeginRun(selection));
        break;
    }
    case 1:
        platform::Post(m_pInThread.get(), WM_CONNECT_SERVER, BeginRun(selection));
        break;
    default:
        // No output chosen: the run stays without work until Stop.
        BeginRun(selection);
        break;
    }
}

RunId ClientController::BeginRun(int streamSelection)
{
    const SettingsValues settings = Settings();
    RunParameters run;
    run.host = m_strHost;
    run.port = m_nPort;
    run.mountPoint = MountPointBytes();
    run.needsNmea = m_bNeedsNmea;
    run.userPassword = settings.userPassword;
    run.attempts = settings.attempts;
    run.output = settings.output;
    run.streamSelection = streamSelection;
    run.resendSeconds = settings.ggaInterval;
    run.fixedPosition = FixedPositionOf(settings);
    run.protocol = settings.protocol;
    // A stream's run learns of the receiver and the stream from its first byte on.
    if (!run.mountPoint.isEmpty() && (run.output == 0 || run.output == 1)) {
        m_health.Begin({run.output == 0, run.needsNmea, run.resendSeconds, run.fixedPosition});
    }
    return m_runControl.Begin(std::move(run));
}

QByteArray ClientController::MountPointBytes() const
{
    // The bytes are this mount point's when they read as its text.
    if (QString::fromUtf8(m_mountPointBytes) == m_strMountPoint) {
        return m_mountPointBytes;
    }
    return m_strMountPoint.toUtf8();
}

void ClientController::SetMountPoint(const QString& mountPoint, bool needsNmea)
{
    m_strMountPoint = mountPoint;
    m_mountPointBytes = mountPoint.toUtf8();
    m_bNeedsNmea = needsNmea && !mountPoint.isEmpty() && mountPoint != kUpdateSourceTable;
}

void ClientController::SetMountPoint(const StreamRecord* stream)
{
    if (stream == nullptr) {
        SetMountPoint(kUpdateSourceTable, false);
        return;
    }
    SetMountPoint(stream->mountpoint(), stream->nmeaNumber() != 0);
    m_mountPointBytes = stream->mountpointBytes().toByteArray();
}

bool ClientController::ApplyStreamKey(const QString& stream, const QString& network)
{
    const StreamRecord* found = Table().FindStream(StreamKey(stream, network));
    SetMountPoint(found);
    return found != nullptr;
}

StreamChoice ClientController::StoredStreamChoice() const
{
    if (m_strMountPoint.isEmpty() || m_strMountPoint == kUpdateSourceTable) {
        return {};
    }
    auto& table = const_cast<ClientController*>(this)->Table();
    const PickListEntries networks = NetworkEntries(table, m_strNetwork);
    const QString network = networks.entries.value(networks.selected, kAllNetworks);
    const StreamListEntries streams = StreamEntries(table, network, m_strMountPoint);
    if (streams.selected > 0) {
        const QString shown = streams.Text(streams.selected);
        const StreamRecord* stream = table.FindStream(StreamKey(shown, network));
        if (stream != nullptr && stream->mountpoint() == m_strMountPoint) {
            return {streams.selected, shown, network};
        }
    }
    // Not in the table: asked for as it is, as a typed mount point is.
    return {-1, m_strMountPoint, network};
}

// Checks the caster text and keeps its host and port for the run; InThread looks the name up at
// each connection attempt, so that a caster that moves is found at its new address.
bool ClientController::ResolveServer()
{
    const std::optional<HostPort> hostPort = SplitHostPort(Settings().hostPort);
    if (!hostPort) {
        return false;
    }
    // Texts too long are refused rather than cut, which would name another host.
    const qsizetype bytes = hostPort->host.toUtf8().size();
    if (!IsIpv6Address(hostPort->host) &&
        bytes > (IsNumericHost(hostPort->host) ? kNumericHostLimit : kHostNameLimit)) {
        return false;
    }
    m_strHost = hostPort->host;
    m_nPort = hostPort->port;
    return true;
}

bool ClientController::IsNumericHost(const QString& text)
{
    return ::IsNumericHost(text);
}

void ClientController::ResetReconnectCounters()
{
    const SettingsValues settings = Settings();
    m_nAttemptsLeft = settings.attempts;
    m_nCountdown = settings.seconds;
}

void ClientController::CloseSocketAndPort()
{
    // A write under way holds both locks: it lets go once its call to the driver returns, at once
    // if it waits for room. A connection wait under way holds the socket's lock: it ends at once.
    m_serialPort.Interrupt();
    m_tcpSocket.Interrupt();
    {
        std::lock_guard lock(m_tcpSocket.m_lock);
        m_tcpSocket.CloseSocket();
    }
    {
        std::lock_guard lock(m_serialPort.m_lock);
        m_serialPort.Close();
    }
}

void ClientController::ResetCounters()
{
    m_nProgressPos = 0;
    OnUpdateProgress();
    m_nTotalBytes = 0;
    std::lock_guard lock(m_runControl.Mutex());
    m_strBytes = QString::number(0);
}

// What Stop and stop-all both do: close the run first, so that nothing of it acts any more,
// then the timer, the counters, the socket and the port.
void ClientController::EndRun()
{
    m_runControl.End();
    m_health.End();
    m_timer.Kill();
    ClearHealth();
    ResetReconnectCounters();
    CloseSocketAndPort();
    ResetCounters();
}

void ClientController::OnStop()
{
    EndRun();
    platform::Pause(m_stopPause);
    SetStatus(kIdleStatus);
    ShowStatus();
    EnableControls();
}

void ClientController::OnStopAll()
{
    EndRun();
    ShowStatus();
    m_timer.Kill();
    EnableControls();
}

void ClientController::OnTimer(int)
{
    SetStatus(QStringLiteral("Reconnect in %1 seconds").arg(m_nCountdown));
    ShowStatus();
    // Wraps like the 32-bit counter it stands for, instead of overflowing.
    m_nCountdown = static_cast<int32_t>(static_cast<uint32_t>(m_nCountdown) - 1U);
    if (m_nCountdown < 1) {
        m_nCountdown = Settings().seconds;
        platform::Post(m_pInThread.get(), WM_CONNECT_SERVER, m_runControl.Current());
        m_timer.Kill();
    }
}

void ClientController::OnRefreshView()
{
    ShowStatus();
    ShowHealth();
}

void ClientController::OnUpdateProgress()
{
    ShowProgress();
}

void ClientController::OnStartReconnectTimer()
{
    m_timer.Start(kReconnectTick);
}

void ClientController::OnLoadSourceTable()
{
    QString asked;
    if (!ReadLoadedTable(asked)) {
        return;
    }
    SetStatus(TableLoadedStatus(asked));
    platform::Post(m_messages, WM_STOP_ALL, m_runControl.Current());
}

bool ClientController::ReadLoadedTable(QString& asked)
{
    const RunControl::Parameters run = m_runControl.ParametersOf(m_runControl.Current());
    asked = run ? QString::fromUtf8(run->mountPoint) : QString();
    if (!Table().Parse()) {
        SetStatus(kCorruptTable);
        OnStopAll();
        return false;
    }
    return true;
}

QString ClientController::TableLoadedStatus(const QString& asked) const
{
    return m_bNoTable ? kNoSourceTable : asked.isEmpty() ? kTableUpdated : kStreamNotOnCaster.arg(asked);
}

bool ClientController::HandleEvent(QEvent* event)
{
    if (const platform::PostedMessage* message = platform::AsPostedMessage(m_messages, event)) {
        // Messages of a run that has ended are dropped: the stop has done all there is to do.
        if (m_runControl.IsCurrent(message->tag())) {
            if (m_windowTrace) {
                m_windowTrace(message->message());
            }
            OnMessage(message->message());
        }
        return true;
    }
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_timer.Id()) {
        OnTimer(m_timer.Id());
        return true;
    }
    return false;
}

void ClientController::OnMessage(int message)
{
    switch (message) {
    case WM_STOP_ALL:
        OnStopAll();
        break;
    case WM_LOAD_SOURCETABLE:
        OnLoadSourceTable();
        break;
    case WM_REFRESH_VIEW:
        OnRefreshView();
        break;
    case WM_UPDATE_PROGRESS:
        OnUpdateProgress();
        break;
    case WM_START_RECONNECT_TIMER:
        OnStartReconnectTimer();
        break;
    default:
        break;
    }
}
