#include "RunEngine.h"

#include "control/InThread.h"
#include "control/Messages.h"
#include "control/OutThread.h"
#include "control/StatusTexts.h"
#include "nmea/FixedPosition.h"
#include "ntrip/HostPort.h"
#include "ntrip/NtripRequest.h"
#include "platform/FixedText.h"
#include "platform/PostedMessage.h"
#include "platform/ProgramPaths.h"
#include "rtcm/Geodesy.h"
#include "settings/LastPosition.h"
#include "settings/SerialSettings.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/PickListEntries.h"
#include "sourcetable/StreamKey.h"
#include "sourcetable/StreamLabels.h"
#include "sourcetable/StreamPosition.h"

#include <QFileInfo>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

std::optional<nmea::FixedPosition> FixedPositionOf(const SettingsValues& values)
{
    return nmea::ParseFixedPosition(values.fixedLatitude, values.fixedLongitude, values.fixedHeight).position;
}

// Where a receiver's fix puts it; none for a fix without a position.
std::optional<nmea::FixedPosition> PositionOf(const nmea::GgaFix& fix)
{
    if (!fix.latitude || !fix.longitude) {
        return std::nullopt;
    }
    return nmea::FixedPosition{*fix.latitude, *fix.longitude, fix.height.value_or(0)};
}

// The receiver's position, for a snapshot whose fix is one (quality above 0) with a position.
std::optional<nmea::FixedPosition> FixedReceiverPosition(const health::HealthSnapshot& snapshot)
{
    return snapshot.fix && snapshot.fix->quality != 0 ? PositionOf(*snapshot.fix) : std::nullopt;
}

// The caster text is empty, or gives a port without a host.
bool NamesNoCaster(const QString& hostPort)
{
    const std::optional<HostPort> hostAndPort = SplitHostPort(hostPort);
    return hostAndPort && hostAndPort->host.trimmed().isEmpty();
}

double KmBetween(const nmea::FixedPosition& a, double latitude, double longitude)
{
    return rtcm::SurfaceDistanceKm(a.latitude, a.longitude, latitude, longitude);
}

} // namespace

bool RunMessages::event(QEvent* event)
{
    return m_engine.HandleEvent(event) || QObject::event(event);
}

RunEngine::RunEngine(RunFrontEnd& frontEnd, FollowStyle style) : m_frontEnd(frontEnd), m_style(style)
{
    if (style == FollowStyle::Service) {
        m_bKeepStatusLog = true;
        // It prints statuses, not the byte counter: no wake-up of its thread for each chunk.
        m_bShowsCounters = false;
        m_retry.SetMode(RetryRule::Mode::Always);
    }
    m_strStatus = kIdleStatus;
    m_strBytes = QStringLiteral("0");
    // The progress wraps at its range, which is never 0, read or not the settings.
    m_nProgressRange = kProgressRange;
}

RunEngine::~RunEngine()
{
    EndWorkers();
}

void RunEngine::OpenSettings(const platform::PlainFileRead* read)
{
    m_nProgressRange = kProgressRange;
    m_nTotalBytes = 0;
    m_nProgressPos = 0;
    {
        std::lock_guard lock(m_runControl.Mutex());
        m_strBytes = QString::number(0);
    }
    m_strSettingsPath = GetPathBesideProgram(QStringLiteral("Corvane.ini"));
    m_strCachePath = GetPathBesideProgram(QStringLiteral("sourcetable.dat"));
    // A link to nothing or a FIFO is a file that the user made, not a first start.
    const QFileInfo settingsFile(m_strSettingsPath);
    m_bSettingsFileFound = settingsFile.exists() || settingsFile.isSymLink();
    if (read) {
        ReadSettings(*read);
    } else {
        ReadSettings();
    }
    ResetReconnectCounters();
}

void RunEngine::FindFirstPort()
{
    // The probe names the port only when it finds one.
    m_serialPort.m_name.clear();
    m_serialPort.FindFirstPort();
    if (m_bSettingsFileFound || m_serialPort.m_name.isEmpty()) {
        return;
    }
    m_settings.output = 0;
    m_settings.portText = QStringLiteral("COM%1").arg(m_serialPort.m_parameters.portNumber);
}

void RunEngine::CreateWorkers()
{
    m_pInThread = std::make_unique<InThread>();
    m_pInThread->SetOwner(this);
    m_pInThread->SetOwnerWindow(Messages());
    m_pOutThread = std::make_unique<OutThread>();
    m_pOutThread->SetOwner(this);
    m_pOutThread->SetOwnerWindow(Messages());
    platform::MessageWorker::StartAll({m_pInThread.get(), m_pOutThread.get()});
}

// A worker may be blocked in a socket or port call: closing both makes that call fail, and the
// closed run makes the failure do nothing, so both message loops can end.
void RunEngine::EndWorkers()
{
    m_runControl.End();
    m_pauses.Interrupt();
    m_timer.Kill();
    CloseSocketAndPort();
    m_outputs.Close();
    if (m_pInThread) {
        m_pInThread->Stop();
    }
    if (m_pOutThread) {
        m_pOutThread->Stop();
    }
}

void RunEngine::StartRun(const StreamChoice& choice)
{
    m_frontEnd.DisableControls();

    // A caster that is none is asked for rather than tried: the window's user chooses one, the
    // service's gives it in its settings (bad settings, which the unit does not start again).
    if (NamesNoCaster(m_settings.hostPort)) {
        RefuseStart(m_style == FollowStyle::Window ? kChooseCaster : kServiceNoCaster);
        return;
    }
    if (!ResolveServer()) {
        RefuseStart(kAdjustServerSettings);
        return;
    }

    // "Update source table", or nothing (the lists could not be filled), asks for the source
    // table; an entry for its stream; any other text, typed, is the mount point itself.
    if (choice.entry == 0 || (choice.entry < 0 && choice.shown.isEmpty())) {
        SetMountPoint(QString(), false);
    } else if (choice.entry > 0) {
        if (!ApplyStreamKey(choice.shown, choice.network)) {
            RefuseStart(kStreamNotInTable);
            return;
        }
    } else if (choice.shown == kNearestMountPoint && !ListedStream(choice.shown)) {
        if (!ChooseNearest()) {
            return;
        }
    } else if (const StreamRecord* listed = ListedStream(choice.shown)) {
        // A typed mount point that the table lists is that stream, with its need of the position.
        SetMountPoint(listed);
    } else {
        SetMountPoint(choice.shown, false);
    }
    if (choice.shown != kNearestMountPoint) {
        m_nearest.reset();
    }
    // A table or the user chose this mount point: one that would break the request line ends here.
    if (!IsSendableMountPoint(MountPointBytes())) {
        RefuseStart(kUnsendableMountPoint);
        return;
    }
    const SettingsValues& settings = m_settings;
    // Only the port brings the receiver's position, without which the caster drops the stream;
    // a fixed position stands in for it.
    if (m_bNeedsNmea && settings.output == 1 && !FixedPositionOf(settings)) {
        RefuseStart(kPositionNeedsPort);
        return;
    }

    switch (settings.output) {
    case 0: {
        const ComSettings com = SerialSettingsOf(settings);
        m_serialPort.SetParameters(com.portText, com.Numbers());
        platform::Post(m_pOutThread.get(), WM_OPEN_PORT, BeginRun());
        break;
    }
    case 1:
        platform::Post(m_pInThread.get(), WM_CONNECT_SERVER, BeginRun());
        break;
    default:
        // No output chosen: the run stays without work until Stop.
        BeginRun();
        break;
    }
}

void RunEngine::RefuseStart(const QString& status)
{
    {
        std::lock_guard lock(m_runControl.Mutex());
        SetStatusLocked(status, QString());
        m_lastFailure = RunFailure::BadSettings;
    }
    OnStopAll();
}

RunId RunEngine::BeginRun()
{
    const SettingsValues& settings = m_settings;
    RunParameters run;
    run.host = m_strHost;
    run.port = m_nPort;
    run.mountPoint = MountPointBytes();
    run.needsNmea = m_bNeedsNmea;
    run.userPassword = settings.userPassword;
    run.attempts = settings.attempts;
    run.output = settings.output;
    run.resendSeconds = settings.ggaInterval;
    run.fixedPosition = FixedPositionOf(settings);
    run.protocol = settings.protocol;
    // A stream's run learns of the receiver and the stream from its first byte on.
    if (!run.mountPoint.isEmpty() && (run.output == 0 || run.output == 1)) {
        m_health.Begin({run.output == 0, run.needsNmea, run.resendSeconds, run.fixedPosition});
    }
    {
        std::lock_guard lock(m_runControl.Mutex());
        m_lastFailure = RunFailure::None;
        m_retry.Reset();
    }
    m_outcome.reset();
    m_pauses.Resume();
    const bool streams = !run.mountPoint.isEmpty() && (run.output == 0 || run.output == 1);
    const QString mountPoint = QString::fromUtf8(run.mountPoint);
    const RunId id = m_runControl.Begin(std::move(run));
    // The outputs beside the port open on OutThread ahead of anything else of the run there, so
    // that a slow name server holds up no Stop; they stay open through the run's reconnections.
    if (OutputsRequest outputs = OutputsRequestOf(settings, mountPoint, m_outputLimits);
        streams && outputs.Any() && m_pOutThread) {
        m_outputs.Prepare(id, std::move(outputs));
        platform::Post(m_pOutThread.get(), WM_OPEN_OUTPUTS, id);
    }
    return id;
}

QByteArray RunEngine::MountPointBytes() const
{
    if (m_nearest) {
        return m_nearest->bytes;
    }
    // The bytes are this mount point's when they read as its text.
    if (QString::fromUtf8(m_mountPointBytes) == m_settings.mountPoint) {
        return m_mountPointBytes;
    }
    return m_settings.mountPoint.toUtf8();
}

bool RunEngine::ChooseNearest()
{
    SetMountPoint(kNearestMountPoint, false);
    m_nearest.reset();
    const std::optional<nmea::FixedPosition> from = KnownPosition();
    if (!from) {
        RefuseStart(kNearestNeedsPosition);
        return false;
    }
    const std::optional<NearestStream> nearest = FindNearest(*from);
    if (!nearest) {
        RefuseStart(kNoNearestStream);
        return false;
    }
    // The settings keep asking for the nearest; the run asks for the stream chosen.
    m_bNeedsNmea = nearest->stream->nmeaNumber() != 0;
    m_nearest = NearestChoice{nearest->stream->mountpoint(), nearest->stream->mountpointBytes().toByteArray(),
                              nearest->km, *from, std::chrono::steady_clock::now()};
    SetStatus(kNearestStreamChosen.arg(m_nearest->mountPoint, platform::FixedText(nearest->km, 1)));
    return true;
}

std::optional<NearestStream> RunEngine::FindNearest(const nmea::FixedPosition& from)
{
    return FindNearestStream(Table(), from.latitude, from.longitude, !m_settings.userPassword.isEmpty());
}

std::optional<double> RunEngine::KmToChosen(const nmea::FixedPosition& from)
{
    const StreamRecord* current = ListedStream(m_nearest->mountPoint);
    const std::optional<StreamCoordinates> at = current ? StreamCoordinatesOf(*current) : std::nullopt;
    return at ? std::optional(KmBetween(from, at->latitude, at->longitude)) : std::nullopt;
}

const StreamRecord* RunEngine::NearerStream(const nmea::FixedPosition& from, double* km)
{
    const std::optional<NearestStream> nearest = FindNearest(from);
    if (!nearest || nearest->stream->mountpoint() == m_nearest->mountPoint) {
        return nullptr;
    }
    if (const std::optional<double> currentKm = KmToChosen(from);
        currentKm && !WorthSwitching(*currentKm, nearest->km)) {
        return nullptr;
    }
    *km = nearest->km;
    return nearest->stream;
}

void RunEngine::ReconsiderNearest(const health::HealthSnapshot& snapshot,
                                  std::chrono::steady_clock::time_point now)
{
    const std::optional<nmea::FixedPosition> here = FixedReceiverPosition(snapshot);
    if (!m_nearest || m_state != RunState::Streaming || !here ||
        now - m_nearest->at < m_timeouts.nearestSwitch) {
        return;
    }
    if (KmBetween(m_nearest->from, here->latitude, here->longitude) <= kNearestMoveKm) {
        return;
    }
    double km = 0;
    if (const StreamRecord* nearer = NearerStream(*here, &km)) {
        SwitchToNearer(*nearer, km);
        return;
    }
    // Moved, but the stream is still the one to use: the next move counts from here.
    m_nearest->from = *here;
}

void RunEngine::SwitchToNearer(const StreamRecord& stream, double km)
{
    const QString left = m_nearest->mountPoint;
    const std::optional<nmea::FixedPosition> from = KnownPosition();
    const double leftKm = (from ? KmToChosen(*from) : std::nullopt).value_or(m_nearest->km);
    const QString why = kNearerStream.arg(stream.mountpoint(), platform::FixedText(km, 1), left,
                                          platform::FixedText(leftKm, 1));
    EndRun();
    SetStatus(why);
    m_frontEnd.ShowStatus();
    StartRun({-1, kNearestMountPoint, m_settings.network});
}

void RunEngine::SetMountPoint(const QString& mountPoint, bool needsNmea)
{
    m_settings.mountPoint = mountPoint;
    m_mountPointBytes = mountPoint.toUtf8();
    m_bNeedsNmea = needsNmea && !mountPoint.isEmpty() && mountPoint != kUpdateSourceTable;
}

void RunEngine::SetMountPoint(const StreamRecord* stream)
{
    if (stream == nullptr) {
        SetMountPoint(kUpdateSourceTable, false);
        return;
    }
    SetMountPoint(stream->mountpoint(), stream->nmeaNumber() != 0);
    m_mountPointBytes = stream->mountpointBytes().toByteArray();
}

const StreamRecord* RunEngine::ListedStream(const QString& mountPoint)
{
    const QList<StreamRecord>& streams = Table().m_streams;
    const auto found = std::find_if(streams.begin(), streams.end(), [&](const StreamRecord& stream) {
        return stream.mountpoint() == mountPoint;
    });
    return found == streams.end() ? nullptr : &*found;
}

bool RunEngine::ApplyStreamKey(const QString& stream, const QString& network)
{
    const StreamRecord* found = Table().FindStream(StreamKey(stream, network));
    SetMountPoint(found);
    return found != nullptr;
}

StatusTexts RunEngine::ShownStatus() const
{
    std::lock_guard lock(m_runControl.Mutex());
    return {m_strStatus, StatusDetailLocked(), m_strBytes};
}

void RunEngine::TakeShownStatus(const QString& status, const QString& bytes)
{
    std::lock_guard lock(m_runControl.Mutex());
    m_strStatus = status;
    m_strBytes = bytes;
}

RunFailure RunEngine::LastFailure() const
{
    std::lock_guard lock(m_runControl.Mutex());
    return m_lastFailure;
}

std::optional<nmea::FixedPosition> RunEngine::KnownPosition() const
{
    const health::HealthSnapshot now = m_health.Snapshot(std::chrono::steady_clock::now());
    if (const std::optional<nmea::FixedPosition> receiver = now.fix ? PositionOf(*now.fix) : std::nullopt) {
        return receiver;
    }
    if (const std::optional<nmea::FixedPosition> fixed = FixedPositionOf(m_settings)) {
        return fixed;
    }
    return ReadLastPosition(m_settings.lastPosition);
}

void RunEngine::KeepReceiverPosition(const health::HealthSnapshot& snapshot,
                                     std::chrono::steady_clock::time_point now)
{
    const std::optional<nmea::FixedPosition> here = FixedReceiverPosition(snapshot);
    if (!here || (m_lastPositionKept && now - *m_lastPositionKept < kLastPositionPeriod)) {
        return;
    }
    if (const std::optional<nmea::FixedPosition> kept = ReadLastPosition(m_settings.lastPosition);
        kept && KmBetween(*kept, here->latitude, here->longitude) <= kLastPositionMoveKm) {
        return;
    }
    m_settings.lastPosition = LastPositionText(*here);
    m_lastPositionKept = now;
    WriteSettings();
}

bool RunEngine::AsksForTable() const
{
    return m_settings.mountPoint.isEmpty() || m_settings.mountPoint == kUpdateSourceTable;
}

StreamChoice RunEngine::StoredStreamChoice() const
{
    if (AsksForTable()) {
        return {};
    }
    auto& table = const_cast<RunEngine*>(this)->Table();
    const PickListEntries networks = NetworkEntries(table, m_settings.network);
    const QString network = networks.entries.value(networks.selected, kAllNetworks);
    const StreamListEntries streams = StreamEntries(table, network, m_settings.mountPoint);
    if (streams.selected > 0) {
        const QString shown = streams.Text(streams.selected);
        const StreamRecord* stream = table.FindStream(StreamKey(shown, network));
        if (stream != nullptr && stream->mountpoint() == m_settings.mountPoint) {
            return {streams.selected, shown, network};
        }
    }
    // Not in the table: asked for as it is, as a typed mount point is.
    return {-1, m_settings.mountPoint, network};
}

// Checks the caster text and keeps its host and port for the run; InThread looks the name up at
// each connection attempt, so that a caster that moves is found at its new address.
bool RunEngine::ResolveServer()
{
    const std::optional<HostPort> hostPort = SplitHostPort(m_settings.hostPort);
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

bool RunEngine::IsNumericHost(const QString& text)
{
    return ::IsNumericHost(text);
}

void RunEngine::ResetReconnectCounters()
{
    const SettingsValues& settings = m_settings;
    m_nAttemptsLeft = settings.attempts;
    m_nCountdown = settings.seconds;
}

void RunEngine::CloseSocketAndPort()
{
    // A write under way holds both locks: it lets go once its call to the driver returns, at once
    // if it waits for room. A connection wait under way holds the socket's lock: it ends at once.
    m_serialPort.Interrupt();
    CloseSocket();
    std::lock_guard lock(m_serialPort.m_lock);
    m_serialPort.Close();
}

void RunEngine::CloseSocket()
{
    m_tcpSocket.Interrupt();
    std::lock_guard lock(m_tcpSocket.m_lock);
    m_tcpSocket.CloseSocket();
}

void RunEngine::ResetCounters()
{
    m_nProgressPos = 0;
    OnUpdateProgress();
    m_nTotalBytes = 0;
    std::lock_guard lock(m_runControl.Mutex());
    m_strBytes = QString::number(0);
}

// What Stop and stop-all both do: close the run first, so that nothing of it acts any more,
// then the timer, the counters, the socket and the port.
void RunEngine::EndRun()
{
    m_runControl.End();
    m_pauses.Interrupt();
    m_state = RunState::Idle;
    m_health.End();
    m_timer.Kill();
    m_frontEnd.ClearHealth();
    ResetReconnectCounters();
    CloseSocketAndPort();
    m_outputs.Close();
    ResetCounters();
}

void RunEngine::OnStop()
{
    m_outcome = RunOutcome::Stopped;
    EndRun();
    m_state = RunState::Stopping;
    if (m_timeouts.stopPause.count() > 0) {
        std::this_thread::sleep_for(m_timeouts.stopPause);
    }
    m_state = RunState::Idle;
    TellState();
    SetStatus(kIdleStatus);
    m_frontEnd.ShowStatus();
    m_frontEnd.EnableControls();
}

void RunEngine::OnStopAll()
{
    const RunOutcome outcome = m_outcome.value_or(FailureOutcome());
    EndRun();
    m_frontEnd.ShowStatus();
    m_timer.Kill();
    m_frontEnd.EnableControls();
    TellState();
    m_frontEnd.RunEnded(outcome);
}

RunOutcome RunEngine::FailureOutcome() const
{
    std::lock_guard lock(m_runControl.Mutex());
    if (m_lastFailure == RunFailure::BadSettings) {
        return RunOutcome::BadSettings;
    }
    switch (ClassOf(m_lastFailure)) {
    case FailureClass::NeedsUser:
        return RunOutcome::NeedsUser;
    case FailureClass::Passing:
        // Inside the cycle that a lost stream began, the attempts ran out.
        return m_nAttemptsLeft != m_settings.attempts ? RunOutcome::GaveUp : RunOutcome::Failed;
    case FailureClass::None:
    case FailureClass::Final:
        break;
    }
    return RunOutcome::Failed;
}

void RunEngine::OnTimer(int)
{
    {
        std::lock_guard lock(m_runControl.Mutex());
        SetStatusLocked(CountdownTick(m_nCountdown), QString(), StatusKind::Tick);
    }
    m_frontEnd.ShowStatus();
    // Wraps like the 32-bit counter it stands for, instead of overflowing.
    m_nCountdown = static_cast<int32_t>(static_cast<uint32_t>(m_nCountdown) - 1U);
    if (m_nCountdown < 1) {
        m_nCountdown = m_settings.seconds;
        m_timer.Kill();
        // A reconnection of the nearest stream goes to a nearer one, when there is one now.
        if (m_nearest && std::chrono::steady_clock::now() - m_nearest->at >= m_timeouts.nearestSwitch) {
            double km = 0;
            if (const std::optional<nmea::FixedPosition> from = KnownPosition()) {
                if (const StreamRecord* nearer = NearerStream(*from, &km)) {
                    SwitchToNearer(*nearer, km);
                    return;
                }
            }
        }
        // A port that failed is opened again first; the connection follows it as at Start.
        if (ReopensPort()) {
            platform::Post(m_pOutThread.get(), WM_OPEN_PORT, m_runControl.Current());
        } else {
            platform::Post(m_pInThread.get(), WM_CONNECT_SERVER, m_runControl.Current());
        }
    }
}

bool RunEngine::ReopensPort() const
{
    std::lock_guard lock(m_runControl.Mutex());
    return m_lastFailure == RunFailure::PortFailed || m_lastFailure == RunFailure::PortTooSlow;
}

void RunEngine::OnRefreshView()
{
    m_frontEnd.ShowStatus();
    m_frontEnd.ShowHealth();
}

void RunEngine::OnUpdateProgress()
{
    m_frontEnd.ShowProgress();
}

void RunEngine::OnStartReconnectTimer()
{
    m_state = RunState::CountingDown;
    if (m_retry.GetMode() == RetryRule::Mode::Always) {
        const SettingsValues& settings = m_settings;
        int32_t attempt = 0;
        {
            std::lock_guard lock(m_runControl.Mutex());
            m_nCountdown = m_retry.PauseSeconds(settings.seconds, settings.attempts);
            attempt = m_retry.Attempt();
        }
        // Nothing of the failed attempt stays open while the countdown runs: a caster that answered
        // with an error, or a port that failed, is closed until the next attempt.
        if (ReopensPort()) {
            CloseSocketAndPort();
        } else {
            CloseSocket();
        }
        m_frontEnd.CountdownStarted(m_nCountdown, attempt);
    }
    m_timer.Start(m_timeouts.countdownTick);
}

void RunEngine::OnLoadSourceTable()
{
    QString asked;
    if (!ReadLoadedTable(asked)) {
        return;
    }
    m_frontEnd.TableRead(asked);
    SetStatus(TableLoadedStatus(asked));
    // The stream that was asked for is not on the caster now: the service tries again later, as
    // casters drop streams while they are serviced.
    const RunId run = m_runControl.Current();
    if (!asked.isEmpty()) {
        const int32_t attempts = m_settings.attempts;
        std::lock_guard lock(m_runControl.Mutex());
        const bool retry = RetryAfterLocked(RunFailure::NotOnCaster, attempts);
        platform::Post(Messages(), retry ? WM_START_RECONNECT_TIMER : WM_STOP_ALL, run);
        return;
    }
    m_outcome = m_bNoTable ? RunOutcome::Failed : RunOutcome::TableStored;
    platform::Post(Messages(), WM_STOP_ALL, run);
}

bool RunEngine::ReadLoadedTable(QString& asked)
{
    const RunControl::Parameters run = m_runControl.ParametersOf(m_runControl.Current());
    asked = run ? QString::fromUtf8(run->mountPoint) : QString();
    if (!Table().Parse()) {
        {
            std::lock_guard lock(m_runControl.Mutex());
            SetStatusLocked(kCorruptTable, QString());
            m_lastFailure = RunFailure::TableFailed;
        }
        OnStopAll();
        return false;
    }
    return true;
}

QString RunEngine::TableLoadedStatus(const QString& asked) const
{
    return m_bNoTable ? kNoSourceTable : asked.isEmpty() ? kTableUpdated : kStreamNotOnCaster.arg(asked);
}

void RunEngine::TellState()
{
    const RunState state = m_state;
    if (state != m_toldState) {
        m_toldState = state;
        m_frontEnd.StateChanged(state);
    }
}

bool RunEngine::HandleEvent(QEvent* event)
{
    if (const platform::PostedMessage* message = platform::AsPostedMessage(Messages(), event)) {
        // Messages of a run that has ended are dropped: the stop has done all there is to do.
        if (m_runControl.IsCurrent(message->tag())) {
            if (m_windowTrace) {
                m_windowTrace(message->message());
            }
            OnMessage(message->message());
            TellState();
        }
        return true;
    }
    if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_timer.Id()) {
        OnTimer(m_timer.Id());
        TellState();
        return true;
    }
    return false;
}

void RunEngine::OnMessage(int message)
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
