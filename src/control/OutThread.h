#pragma once

#include "control/CWorkerThread.h"
#include "control/RelayBacklog.h"
#include "ntrip/TCPSocket.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The output worker: opens the serial port and the outputs beside it, receives the stream chunk by
// chunk and writes each chunk to the port or only counts it, then hands it to the other outputs.
class OutThread : public CWorkerThread
{
public:
    OutThread();

    void OnOpenPort();
    void OnOpenOutputs();
    void OnReceiveData();
    void OnDispatchData();
    void OnWritePort();
    void OnNoOutput();

private:
    enum class Receive
    {
        Chunk,  // payload in the socket's buffer
        Lost,   // the connection closed or failed, or the body ended
        Broken, // the chunk framing went wrong: nothing of it is relayed
    };

    void Dispatch(int message) override;
    Receive ReceiveChunk();
    // The chunk's next step (dispatch, then its write or its count): posted when the relay pauses,
    // else run at once.
    void ContinueChunk(int message);
    // Hands the copy of the last chunk to the other outputs and the run's health, once the chunk
    // is on its way, and says what befell the outputs.
    void LookAtChunk();
    // "Writing data to PORT...", made once per port rather than once per chunk.
    const QString& WritingStatus(const QString& portName);

    QByteArray m_chunkCopy;
    std::chrono::steady_clock::time_point m_chunkAt;
    // The relay was behind the stream at the last receive.
    bool m_chunkBehind = false;
    RelayBacklog m_backlog{TCPSocket::kBufferSize};
    QString m_writingPort;
    QString m_writingStatus;
};
