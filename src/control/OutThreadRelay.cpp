#include "control/CClientState.h"
#include "control/Messages.h"
#include "control/OutThread.h"
#include "control/StatusTexts.h"
#include "platform/Pause.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>

void OutThread::OnOpenPort()
{
    CSerialPort& port = m_pOwner->m_serialPort;

    std::lock_guard portLock(port.m_lock);
    if (!port.Open()) {
        // The device and the system's reason go where the user can find them: the status line's
        // tooltip, and standard error.
        if (Fail(RunFailure::PortFailed, kPortSetUpFailed.arg(port.m_name), port.m_openFailure)) {
            std::fprintf(stderr, "Corvane: %s\n", qPrintable(port.m_openFailure));
        }
        return;
    }
    // Stop may have closed the port just before this open: nothing of a stopped run stays open.
    if (!ReportIfCurrent([&] {
            // A fixed position needs no fix from the receiver first, nor does the table.
            const bool readFix = Run().needsNmea && !Run().mountPoint.isEmpty() && !Run().fixedPosition;
            PostToInThread(readFix ? WM_READ_NMEA : WM_CONNECT_SERVER);
        })) {
        port.Close();
    }
}

// Each output that cannot be opened is said once, and the run goes on without it.
void OutThread::OnOpenOutputs()
{
    for (const QString& failure : m_pOwner->m_outputs.Open(m_run, m_pOwner->m_lookupHost)) {
        Report(failure);
    }
}

void OutThread::OnReceiveData()
{
    TCPSocket& socket = m_pOwner->m_tcpSocket;

    if (Run().output == 0 && !m_pOwner->m_serialPort.m_isOpen) {
        return;
    }
    // A receive queued behind the close of its connection: whoever closed it (a failed send, the
    // countdown's start, a stop) has chosen what follows.
    if (!socket.m_connected) {
        return;
    }

    const Receive received = ReceiveChunk();
    if (received == Receive::Lost) {
        // Under the run lock, so that this close and the one of a stop never overlap, and a
        // receive that failed because of the stop does nothing at all.
        Fail(RunFailure::StreamLost, kConnectionFailed, QString(), [&] {
            socket.CloseSocket();
            // The receiver's reader waits on the port alone: it learns now that the stream has gone.
            m_pOwner->m_serialPort.Nudge();
        });
        return;
    }
    if (received == Receive::Broken) {
        Fail(RunFailure::BrokenStream, kBrokenChunkedStream);
        return;
    }
    const bool counted = ReportIfCurrent([&] { CountReceived(static_cast<int32_t>(m_chunkCopy.size())); });
    if (!counted) {
        return;
    }
    m_pOwner->m_pauses.Pause(m_pOwner->m_relayPause);
    ContinueChunk(WM_DISPATCH_DATA);
}

// The stream's next chunk, into the socket's buffer and the health's copy. A chunked body gives
// its payload only: a receive that held framing alone is followed by the next, and the body's
// last chunk ends the stream as a close does. A fault in the framing breaks the stream once the
// payload decoded before it, in the same receive, has gone on.
OutThread::Receive OutThread::ReceiveChunk()
{
    TCPSocket& socket = m_pOwner->m_tcpSocket;
    for (;;) {
        {
            std::lock_guard lock(socket.m_lock);
            const std::optional<ChunkedDecoder>& chunks = m_pOwner->m_streamChunks;
            if (chunks && chunks->Status() == ChunkedDecoder::State::Ended) {
                return Receive::Lost;
            }
            if (chunks && chunks->Status() == ChunkedDecoder::State::Broken) {
                return Receive::Broken;
            }
        }
        if (!socket.recvMsg()) {
            return Receive::Lost;
        }
        std::lock_guard lock(socket.m_lock);
        m_chunkAt = std::chrono::steady_clock::now();
        // Only a full receive can leave a backlog: the others ask the kernel nothing.
        const int32_t waiting = socket.m_length >= TCPSocket::kBufferSize ? socket.WaitingBytes() : 0;
        m_chunkBehind = m_backlog.Note(socket.m_length, waiting, m_chunkAt);
        if (std::optional<ChunkedDecoder>& chunks = m_pOwner->m_streamChunks) {
            socket.m_length = static_cast<int32_t>(chunks->DecodeInPlace(socket.m_buffer, socket.m_length));
            socket.m_buffer[socket.m_length] = '\0';
            if (socket.m_length == 0) {
                continue;
            }
        }
        // A copy for the stream's health, looked at once the chunk has gone on.
        m_chunkCopy.resize(socket.m_length);
        std::memcpy(m_chunkCopy.data(), socket.m_buffer, static_cast<size_t>(socket.m_length));
        return Receive::Chunk;
    }
}

void OutThread::OnDispatchData()
{
    switch (Run().output) {
    case 0:
        ContinueChunk(WM_WRITE_PORT);
        break;
    case 1:
        ContinueChunk(WM_NO_OUTPUT);
        break;
    default:
        break;
    }
}

void OutThread::OnWritePort()
{
    CSerialPort& port = m_pOwner->m_serialPort;
    if (!port.m_isOpen) {
        return;
    }
    TCPSocket& socket = m_pOwner->m_tcpSocket;

    std::unique_lock portLock(port.m_lock);
    std::unique_lock socketLock(socket.m_lock);
    const int32_t length = std::clamp(socket.m_length, 0, CSerialPort::kBufferSize);
    std::memcpy(port.m_buffer, socket.m_buffer, static_cast<size_t>(length));
    port.m_length = length;
    // A monotonic clock: a change of the wall clock must neither stop a chunk nor let one run on.
    const auto giveUpAt = std::chrono::steady_clock::now() + m_pOwner->m_timeouts.chunkWrite;
    port.m_roomLimit = m_pOwner->m_timeouts.portRoom;
    const int32_t written = port.WriteBuffer(giveUpAt);
    socketLock.unlock();
    portLock.unlock();
    LookAtChunk();

    // A chunk that did not go out whole is a failed send, unless its time ran out first.
    if (std::chrono::steady_clock::now() >= giveUpAt) {
        Fail(RunFailure::PortTooSlow, kPortTooSlow);
        return;
    }
    if (written == 0 || written != length) {
        Fail(RunFailure::PortFailed, kFailedSendData.arg(port.m_name));
        return;
    }
    if (!Report(WritingStatus(port.m_name))) {
        return;
    }
    m_pOwner->m_pauses.Pause(m_pOwner->m_relayPause);
    PostToSelf(WM_RECEIVE_DATA);
}

void OutThread::OnNoOutput()
{
    LookAtChunk();
    Report(kReadingStream);
    PostToSelf(WM_RECEIVE_DATA);
}

// Without a pause the steps of one chunk follow each other at once, so that nothing that waits in
// the queue goes between a chunk's receive and its write; the next chunk's receive is a step of its
// own, so that other messages are handled between chunks.
void OutThread::ContinueChunk(int message)
{
    if (m_pOwner->m_relayPause.count() > 0) {
        PostToSelf(message);
        return;
    }
    RunAtOnce(message);
}

void OutThread::LookAtChunk()
{
    const QStringList said = m_pOwner->m_outputs.Feed(m_chunkCopy);
    m_pOwner->m_health.AddChunk(m_chunkCopy, m_chunkAt, m_chunkBehind);
    for (const QString& status : said) {
        Report(status);
    }
}

const QString& OutThread::WritingStatus(const QString& portName)
{
    if (m_writingStatus.isEmpty() || m_writingPort != portName) {
        m_writingPort = portName;
        m_writingStatus = kWritingData.arg(portName);
    }
    return m_writingStatus;
}
