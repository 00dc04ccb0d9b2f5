#pragma once

#include "control/RetryRule.h"
#include "control/RunControl.h"
#include "control/RunFailure.h"
#include "control/RunOutputs.h"
#include "control/RunState.h"
#include "control/RunTimeouts.h"
#include "health/StreamHealth.h"
#include "ntrip/ChunkedDecoder.h"
#include "ntrip/TCPSocket.h"
#include "platform/HostLookup.h"
#include "platform/Pause.h"
#include "serial/CSerialPort.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class InThread;
class OutThread;

// The part of the controller that the workers see: no widget, no dialog, no setting. The controller
// (RunEngine) derives from it; the workers hold a pointer to this part only.
//
// What a worker may touch, and how:
//
// | member                        | worker reads / writes         | guarded by             |
// |-------------------------------|-------------------------------|------------------------|
// | the run's RunParameters       | reads its own run's copy      | immutable once posted  |
// | m_strStatus, m_strBytes       | writes in Report/WhileCurrent | m_runControl's mutex   |
// | m_strStatusDetail, its status | writes in Report              | m_runControl's mutex   |
// | m_statusLog                   | appends in Report             | m_runControl's mutex   |
// | m_bKeepStatusLog              | reads in Report               | set before workers run |
// | m_bShowsCounters              | Report, CountReceived read    | set before workers run |
// | m_nTotalBytes, m_nProgressPos | the receiving worker adds     | atomic                 |
// | m_nAttemptsLeft               | tests, lowers, restores       | atomic, while current  |
// | m_nProgressRange              | reads                         | set before workers run |
// | m_state                       | writes in Enter               | atomic, while current  |
// | m_lastFailure, m_retry        | Fail writes and consults      | m_runControl's mutex   |
// | m_timeouts                    | both read                     | set before a run       |
// | m_relayPause                  | OutThread reads               | set before a run       |
// | m_pauses                      | both pause on it              | its own lock           |
// | m_strCachePath                | InThread reads, stores there  | set before a run       |
// | m_lookupHost                  | InThread calls                | set before a run       |
// | m_bNoTable                    | InThread writes, then posts   | atomic, while current  |
// | m_heldPosition                | InThread alone                | one thread             |
// | m_health                      | both add, the window reads    | its own lock           |
// | m_tcpSocket, m_serialPort     | as their headers say          | their m_lock           |
// | m_streamChunks                | InThread sets, OutThread uses | m_tcpSocket's m_lock   |
// | m_outputs                     | OutThread opens and feeds     | its own locks          |
// | m_outputLimits                | the engine reads at Start     | set before a run       |
// | m_pInThread, m_pOutThread     | post to them                  | set before workers run |
//
// A worker changes the status, the counters or the attempts left, and posts the messages that go
// with them, only inside m_runControl.WhileCurrent for its run, so a report lands before a stop
// or not at all. The serial port's lock is taken before the socket's, and m_runControl's mutex
// innermost; no worker waits for the window thread.
//
// The source-table download runs on InThread: it receives the table, writes the cache file and
// commits it while its run is current, then posts WM_LOAD_SOURCETABLE; the controller's thread
// alone reads the file into its table (and the window fills the lists).
class CClientState
{
public:
    CClientState();
    virtual ~CClientState();

    CClientState(const CClientState&) = delete;
    CClientState& operator=(const CClientState&) = delete;

    // A status is an event of the run, or one of the countdown's ticks, which a front end that
    // prints every status leaves out (it prints the countdown's start instead).
    enum class StatusKind
    {
        Event,
        Tick,
    };

    // The status and counter texts, read and written under the run lock from any thread.
    void SetStatus(const QString& status);
    // A status with what the user may want to know beyond it, shown in the status line's tooltip.
    void SetStatus(const QString& status, const QString& detail);
    QString Status() const;
    QString Bytes() const;
    // The same, for a caller that holds the run lock already (a worker's report).
    void SetStatusLocked(const QString& status, const QString& detail, StatusKind kind = StatusKind::Event);
    // The detail that explains the status shown now; empty when none does. Under the run lock.
    QString StatusDetailLocked() const;

    // Call under the run lock: notes `failure` as the run's last and asks the retry rule whether the
    // run tries again, with `attempts` the setting; the attempts left follow the rule's answer.
    bool RetryAfterLocked(RunFailure failure, int32_t attempts);

    // A status as it was written, and when.
    struct StatusEntry
    {
        std::chrono::system_clock::time_point time;
        QString text;
        QString detail;
    };
    // The statuses written since the last call, each where it differs from the one before, oldest
    // first, for a front end that shows every one of them rather than the latest (they are kept
    // only while m_bKeepStatusLog).
    std::vector<StatusEntry> TakeStatusLog();

    // Opens and closes runs and holds their parameters; its lock also guards m_strStatus and
    // m_strBytes. First, so that it outlives everything a late worker could still report on.
    RunControl m_runControl;
    QString m_strStatus;
    // A detail belongs to the status it was written with, m_strDetailedStatus: any other status
    // written since, by whichever thread, hides it.
    QString m_strStatusDetail;
    QString m_strDetailedStatus;
    QString m_strBytes;
    // Set before the workers run; the log is guarded by the run lock.
    bool m_bKeepStatusLog = false;
    // The front end shows the byte counter and the progress, which change with every chunk: the
    // workers then post a refresh of the view with each chunk; without, only when the status
    // changes. Set before the workers run.
    bool m_bShowsCounters = true;
    std::vector<StatusEntry> m_statusLog;
    // The receiver's fix that goes to the caster after each stream reply, and when it came: read
    // at Start, then the receiver's latest while the stream runs.
    struct HeldPosition
    {
        QString sentence;
        std::chrono::steady_clock::time_point at;
    };
    HeldPosition m_heldPosition;
    // What the run knows of the receiver's fix, the position sent and the stream's frames.
    health::StreamHealth m_health;
    std::atomic<int32_t> m_nTotalBytes{0};
    std::atomic<int32_t> m_nAttemptsLeft{0};
    std::atomic<int32_t> m_nProgressPos{0};
    // Where the run stands; the engine's thread moves it too (idle, counting down, stopping).
    std::atomic<RunState> m_state{RunState::Idle};
    // What the last failure of the run was, and the rule that decides whether it tries again.
    RunFailure m_lastFailure = RunFailure::None;
    RetryRule m_retry;
    int32_t m_nProgressRange = 0;
    // Every limit of the run. Set before a run.
    RunTimeouts m_timeouts;
    // The relay's pause after each chunk's receive and after its write. 0 relays the bytes as they
    // come; the receive then waits in recv for the next chunk.
    std::chrono::milliseconds m_relayPause{250};
    // The run's pauses, which a stop ends at once.
    platform::Pauses m_pauses;
    // Turns the caster's name into its addresses at each connection attempt; tests replace it so
    // that no name server is asked.
    platform::HostLookup m_lookupHost = platform::LookupHost;
    // Full path of the source-table cache file, sourcetable.dat beside the program.
    QString m_strCachePath;
    // The last download's caster said that it has no table.
    std::atomic<bool> m_bNoTable{false};
    TCPSocket m_tcpSocket;
    // The chunk framing of the stream's reply, when it has one: set with each stream reply, so a
    // new connection starts with a fresh decoder, and taken off each receive before the relay.
    std::optional<ChunkedDecoder> m_streamChunks;
    CSerialPort m_serialPort;
    // The TCP server, the recording and UDP beside the port: each chunk goes to them once it has
    // gone to the port, or been counted. Prepared by the engine at Start, opened by OutThread.
    RunOutputs m_outputs;
    OutputLimits m_outputLimits;
    std::unique_ptr<InThread> m_pInThread;
    std::unique_ptr<OutThread> m_pOutThread;
};
