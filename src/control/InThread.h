#pragma once

#include "control/CWorkerThread.h"
#include "ntrip/ChunkedDecoder.h"

#include <QByteArray>

#include <array>
#include <chrono>
#include <optional>

class SourceTableDownload;

// The network worker: connects to the caster, sends the request and reads the reply, receives
// and stores the source table, and reads and uploads the rover position.
class InThread : public CWorkerThread
{
public:
    InThread();

    void OnConnectServer();
    void OnSendRequest();
    void OnReceiveSourceTable();
    void OnReadNmea();
    void OnSendNmea();
    // One pass while the stream runs: sends the position again when it is due, then waits a
    // little for the receiver's bytes and reads them. Posts the next pass while the stream runs.
    void OnFollowReceiver();

private:
    void Dispatch(int message) override;

    bool RetryInsteadOfTable();
    // Adds the block that the last receive left in the socket's buffer to `download` and counts
    // it; false once the run has ended. The first block is the reply's: when its header says the
    // body is chunked, `chunks` is made and takes the framing off this block's body and the later
    // blocks.
    bool TakeReceived(SourceTableDownload& download, bool first, std::optional<ChunkedDecoder>& chunks);
    // The sentence that stands for the rover now: the fixed position's, made for this moment, or
    // the receiver's fix that is held.
    QByteArray PositionSentence() const;
    // Posts the next pass of OnFollowReceiver unless one of this run is waiting already, so that
    // a stream has one chain of passes, however often it starts again.
    void FollowReceiver();
    // How often the position goes again while the stream runs; nullopt when it goes once.
    std::optional<std::chrono::steady_clock::duration> ResendInterval() const;
    void ResendPositionIfDue(std::chrono::steady_clock::time_point now);

    bool m_followQueued = false;
    RunId m_followRun = 0;
    std::chrono::steady_clock::time_point m_positionSentAt;
    // What the receiver sent while the stream runs; a GGA is far shorter.
    std::array<char, 512> m_receiverBytes{};
};
