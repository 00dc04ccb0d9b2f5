#pragma once

#include "control/OutputsRequest.h"
#include "control/RunControl.h"
#include "outputs/OutputsSnapshot.h"
#include "outputs/Recorder.h"
#include "outputs/TcpServer.h"
#include "outputs/UdpSender.h"
#include "platform/HostLookup.h"

#include <QByteArrayView>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// The outputs beside the receiver's port that one run feeds: the TCP server, the recording and
// UDP, opened once as the run begins and kept through its reconnections, so that clients stay
// connected while the caster comes back, and closed when the run ends.
//
// Prepare and Close come from the engine's thread; Open and Feed from the output worker; Snapshot
// from any thread. No call waits for a client, a disk or a destination, but for Close, which ends
// the threads of the outputs (and a look-up under way, at once).
class RunOutputs
{
public:
    RunOutputs();
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // As run `run` begins: what it asks for. Nothing opens yet; what was open is closed.
    void Prepare(RunId run, OutputsRequest request);
    // Opens what run `run` asked for, with `lookup` for a UDP host name; a Close ends the look-up
    // at once. The texts of the outputs that could not be opened, for the status line; nothing
    // once the run has ended.
    QStringList Open(RunId run, const platform::HostLookup& lookup);
    // Hands `chunk` to every output open. The texts of what befell them on the way (clients
    // dropped as too slow, a recording that stopped), each said once; most often none.
    QStringList Feed(QByteArrayView chunk);
    outputs::OutputsSnapshot Snapshot() const;
    // Ends an Open under way, and closes every output.
    void Close();

private:
    struct Opened
    {
        std::unique_ptr<outputs::TcpServer> tcpServer;
        std::unique_ptr<outputs::Recorder> recorder;
        std::unique_ptr<outputs::UdpSender> udp;
        // Each output's state and why it failed; the counters come from the outputs themselves.
        outputs::OutputsSnapshot shown;
        // The clients dropped that the status line has been told of.
        int64_t droppedSaid = 0;
    };

    void OpenTcpServer(const OutputsRequest& request, Opened& opened, QStringList& failures) const;
    void OpenRecording(OutputsRequest& request, Opened& opened, QStringList& failures) const;
    void OpenUdp(const QString& destination, const platform::HostLookup& lookup, Opened& opened,
                 QStringList& failures) const;
    static QString DroppedSince(outputs::TcpServer& server, int64_t& said);
    static QString StoppedSince(const outputs::Recorder& recorder, outputs::RecordingView& shown);

    // Held by Open from start to end, so that Close knows that none goes on once it has it.
    std::mutex m_opening;
    mutable std::mutex m_lock;
    RunId m_run = 0;                         // under m_lock: the run that the outputs belong to
    std::optional<OutputsRequest> m_request; // under m_lock: Prepare's, until Open takes it
    Opened m_opened;                         // under m_lock
    // An eventfd that Close makes readable, which ends a UDP host's look-up under way.
    int m_interrupt = -1;
};
