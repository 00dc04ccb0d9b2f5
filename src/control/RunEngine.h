#pragma once

#include "control/CClientState.h"
#include "control/InThread.h"
#include "control/NearestStream.h"
#include "control/OutThread.h"
#include "control/RunFrontEnd.h"
#include "platform/PlainFile.h"
#include "platform/WindowTimer.h"
#include "settings/SettingsFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

class CSourceTable;
class QEvent;
class QObject;
class QTimerEvent;
struct StreamRecord;

// What the stream list shows when Start is pressed: the index of its entry (0 "Update source
// table", -1 a typed text that is no entry), that text, and the network list's entry.
struct StreamChoice
{
    int entry = 0;
    QString shown;
    QString network;
};

class RunEngine;

// The object of the engine's thread that the workers post to and the countdown ticks on.
class RunMessages : public QObject
{
public:
    explicit RunMessages(RunEngine& engine) : m_engine(engine) {}

protected:
    bool event(QEvent* event) override;

private:
    RunEngine& m_engine;
};

// How a front end follows a run: the window shows the latest status and the counters with every
// chunk, and keeps its reconnect rule; the service prints every status, not the counters, and tries
// again on whatever can pass.
enum class FollowStyle
{
    Window,
    Service,
};

// The status line as a front end shows it: the status, the detail that explains it, the counter.
struct StatusTexts
{
    QString status;
    QString detail;
    QString bytes;
};

// The run's logic without a widget: Start, the stops, the countdown and its attempts, the
// source table's download, the stream key, and reading and writing the settings. A front end (the
// window, or the service without one) owns one, gives it the table through its RunFrontEnd, and
// draws what it is told; everything here runs on the front end's thread. The part that the workers
// see, CClientState, is the engine's own: a front end reads the run through the calls below.
class RunEngine : private CClientState
{
public:
    explicit RunEngine(RunFrontEnd& frontEnd, FollowStyle style = FollowStyle::Window);
    ~RunEngine() override;

    using CClientState::Bytes;
    using CClientState::SetStatus;
    using CClientState::Status;
    using CClientState::StatusEntry;
    using CClientState::TakeStatusLog;

    // The status, its detail and the counter, read together.
    StatusTexts ShownStatus() const;
    // What the window's controls show, taken back as the run's texts.
    void TakeShownStatus(const QString& status, const QString& bytes);

    RunState State() const { return m_state; }
    RunFailure LastFailure() const;
    // The stream's bytes received in this run, and the progress bar's position and range.
    int32_t ReceivedBytes() const { return m_nTotalBytes; }
    int32_t ProgressPos() const { return m_nProgressPos; }
    int32_t ProgressRange() const { return m_nProgressRange; }
    int32_t AttemptsLeft() const { return m_nAttemptsLeft; }
    int32_t Countdown() const { return m_nCountdown; }
    // What Start took of the settings and the lists: the caster's host and port, the stream's need
    // of the position.
    const QString& Host() const { return m_strHost; }
    int32_t Port() const { return m_nPort; }
    bool NeedsPosition() const { return m_bNeedsNmea; }
    bool PortIsOpen() const { return m_serialPort.m_isOpen; }
    RunId CurrentRun() const { return m_runControl.Current(); }
    health::HealthSnapshot
    Health(health::StreamHealth::Clock::time_point now,
           health::StreamHealth::Detail detail = health::StreamHealth::Detail::Full) const
    {
        return m_health.Snapshot(now, detail);
    }

    // The outputs beside the port as they stand: for the health line and the Stream dialog.
    outputs::OutputsSnapshot Outputs() const { return m_outputs.Snapshot(); }
    // The outputs' buffers, clock and writes, which tests shorten or replace. Set before a run.
    OutputLimits& OutputsLimits() { return m_outputLimits; }

    // Every limit of a run, which tests shorten; the relay's pause; the caster's name look-up,
    // which tests replace. Set before a run.
    RunTimeouts& Timeouts() { return m_timeouts; }
    void SetRelayPause(std::chrono::milliseconds pause) { m_relayPause = pause; }
    void SetHostLookup(platform::HostLookup lookup) { m_lookupHost = std::move(lookup); }
    // Where the settings file and the table's cache file are; OpenSettings sets both beside the
    // program.
    const QString& SettingsPath() const { return m_strSettingsPath; }
    void SetSettingsPath(const QString& path) { m_strSettingsPath = path; }
    const QString& CachePath() const { return m_strCachePath; }
    void SetCachePath(const QString& path) { m_strCachePath = path; }
    // Called with each message of the open run that the engine is about to handle; for diagnostics.
    void SetWindowTrace(std::function<void(int message)> trace) { m_windowTrace = std::move(trace); }
    // The window's start-up probe of COM1 to COM12. A first start (OpenSettings found no settings
    // file) takes the first port with a device behind it as its output, so that the first Start
    // relays to the receiver; the output of a file that is there is kept.
    void FindFirstPort();

    // The settings: read from the file, changed by a dialog's OK or a front end, written back.
    const SettingsValues& Settings() const { return m_settings; }
    void TakeSettings(const SettingsValues& values) { m_settings = values; }
    // The network list's entry, which the settings keep for the next start.
    void SetNetwork(const QString& network) { m_settings.network = network; }
    CSourceTable& Table() { return m_frontEnd.Table(); }

    // Sets the settings file's and the cache file's paths (in the settings folder) and reads the
    // settings, or takes `read`, the settings file as the front end has read it already.
    void OpenSettings(const platform::PlainFileRead* read = nullptr);
    void CreateWorkers();
    // Closes the run, the socket and the port, and ends both workers.
    void EndWorkers();

    // Start's checks and its run's first message, for what the stream list shows.
    void StartRun(const StreamChoice& choice);
    void OnStop();
    void OnStopAll();
    void OnTimer(int id);
    void OnRefreshView();
    void OnUpdateProgress();
    void OnStartReconnectTimer();
    // InThread has stored a table that reads: read it into the table, let the front end fill its
    // lists, say what came and end the run.
    void OnLoadSourceTable();

    // The stream key rule, for the stream list's entry `stream` under the network list's entry
    // `network` ("All" for none): the mount point and its needs-position flag. False when they name
    // no stream of the table: the mount point is then "Update source table".
    bool ApplyStreamKey(const QString& stream, const QString& network);
    // The mount point that asks for the nearest stream, unless the table lists a stream of that name.
    static inline const QString kNearestMountPoint = QStringLiteral("nearest");
    // While the settings ask for the nearest stream: a stream nearer than the one of the run by
    // enough (WorthSwitching) takes its place, once the receiver has moved by kNearestMoveKm since
    // the choice, and at each reconnection; no more often than Timeouts().nearestSwitch. The window
    // and the service call it with each health snapshot they show.
    void ReconsiderNearest(const health::HealthSnapshot& snapshot, std::chrono::steady_clock::time_point now);
    static constexpr double kNearestMoveKm = 5.0;

    // The first stream of the table whose mount point is `mountPoint`, or null.
    const StreamRecord* ListedStream(const QString& mountPoint);
    // What the stream list shows at start-up for the stored network and mount point: the stream of
    // the table, else the stored mount point as typed, else "Update source table".
    StreamChoice StoredStreamChoice() const;
    // The stored mount point is none, or "Update source table": a start asks for the table.
    bool AsksForTable() const;
    // Where the receiver is, for the streams' distances: its latest fix with a position, else the
    // fixed position of the settings, else the last position seen; none when none is known.
    std::optional<nmea::FixedPosition> KnownPosition() const;
    // Keeps the receiver's fix of `snapshot` as the last position seen, in the settings file, once
    // it has moved by more than kLastPositionMove from the one kept, and no more often than
    // kLastPositionPeriod: a rover that stands still writes nothing. The window calls it; the
    // service writes no settings of its own accord.
    void KeepReceiverPosition(const health::HealthSnapshot& snapshot,
                              std::chrono::steady_clock::time_point now);
    static constexpr double kLastPositionMoveKm = 1.0;
    static constexpr std::chrono::minutes kLastPositionPeriod{1};

    bool ResolveServer();
    static bool IsNumericHost(const QString& text);
    // Opens a run with the address, the mount point, the settings and the stream list's entry.
    RunId BeginRun();
    // The bytes that the request carries for the settings' mount point: those of the source table when the
    // mount point came from it (its text cannot give back bytes that are no UTF-8), else its UTF-8.
    QByteArray MountPointBytes() const;
    void ResetReconnectCounters();
    void ReadSettings();
    void ReadSettings(const platform::PlainFileRead& file);
    void WriteSettings();
    // Writes the settings file when a value has changed since `before`, which then holds the values
    // written: what a dialog's OK confirmed is kept at once, not only when the window closes.
    void KeepSettingsChangedSince(SettingsValues& before);

    // A posted message of the open run or the countdown's tick: handled, and true; false for any
    // other event.
    bool HandleEvent(QEvent* event);
    bool IsCountingDown() const { return m_timer.IsActive(); }

    static constexpr int kHostNameLimit = 49;    // bytes of a host name handed to the look-up
    static constexpr int kNumericHostLimit = 31; // bytes of a dotted address (IPv6 has its own form)
    static constexpr int kProgressRange = 5000;

    // Sets the mount point to request, a typed one or none; "no stream" (empty or the first
    // entry's text) needs no position.
    void SetMountPoint(const QString& mountPoint, bool needsNmea);
    // Sets the mount point of a stream of the table, with its bytes; null is "Update source table".
    void SetMountPoint(const StreamRecord* stream);

    // The object that the workers post to, on the engine's thread.
    QObject* Messages() { return &m_messageObject; }

private:
    friend class RunEngineInside;

    // Reads the table that the download stored into Table(), with `asked` the stream that Start
    // asked for (empty for the table); a table that does not read ends the run, and gives false.
    bool ReadLoadedTable(QString& asked);
    // The status after a download: the table came, or came in the place of the stream `asked`.
    QString TableLoadedStatus(const QString& asked) const;
    void EndRun();
    // Start refuses what the settings and the lists say: the run ends with `status`.
    void RefuseStart(const QString& status);
    // How a run that ends on its last failure ended.
    RunOutcome FailureOutcome() const;
    // The last failure was the receiver's port: the next attempt opens it again.
    bool ReopensPort() const;
    void CloseSocketAndPort();
    // Ends a connection wait under way at once, and closes the connection.
    void CloseSocket();
    void ResetCounters();

    RunFrontEnd& m_frontEnd;
    const FollowStyle m_style;
    SettingsValues m_settings;
    QString m_strHost;
    QByteArray m_mountPointBytes; // the table's bytes of the mount point that SetMountPoint set
    int32_t m_nCountdown = 0;
    int32_t m_nPort = 0;
    QString m_strSettingsPath;
    bool m_bNeedsNmea = false;
    bool m_bSettingsFileFound = false;
    std::function<void(int message)> m_windowTrace;
    std::optional<std::chrono::steady_clock::time_point> m_lastPositionKept;
    // The stream that the mount point "nearest" stands for in this run, and where and when it was chosen.
    struct NearestChoice
    {
        QString mountPoint;
        QByteArray bytes;
        double km = 0;
        nmea::FixedPosition from;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<NearestChoice> m_nearest;
    // Chooses the nearest stream for Start: false, with the run refused, when there is none.
    bool ChooseNearest();
    // The nearest stream from `from` that the login can use.
    std::optional<NearestStream> FindNearest(const nmea::FixedPosition& from);
    // How far `from` is from the stream chosen; none when the table gives it no position.
    std::optional<double> KmToChosen(const nmea::FixedPosition& from);
    // The nearest stream now, from `from`, when it is worth leaving the run's for.
    const StreamRecord* NearerStream(const nmea::FixedPosition& from, double* km);
    // Ends the run and starts it again on the nearest stream.
    void SwitchToNearer(const StreamRecord& stream, double km);
    RunMessages m_messageObject{*this};
    platform::WindowTimer m_timer{&m_messageObject};
    // Set by what ends a run without a failure (a stored table, Stop); otherwise the last failure
    // says how it ended.
    std::optional<RunOutcome> m_outcome;
    // The state the front end was last told of.
    RunState m_toldState = RunState::Idle;
    void TellState();
    void OnMessage(int message);
};
