/*
 * Grows the reply in the socket's buffer until its first line or header ends. ReceiveReplyLine
 * goes first, as its recvMsg starts the buffer afresh.
 */
#include "ReplyReceiver.h"

#include "ntrip/NtripReply.h"

bool ReceiveReplyLine(TCPSocket& socket, std::chrono::steady_clock::time_point deadline)
{
    if (!socket.recvMsg()) {
        return false;
    }
    while (FirstLineEnd(socket.Received()) < 0 && socket.ReceiveMore(deadline)) {
    }
    // Also true for a line cut short by the deadline or a full buffer.
    return true;
}

qsizetype ReceiveHeader(TCPSocket& socket, std::chrono::steady_clock::time_point deadline)
{
    qsizetype start = StreamStart(socket.Received());
    while (start < 0 && socket.ReceiveMore(deadline)) {
        start = StreamStart(socket.Received());
    }
    return start;
}

void KeepStreamStart(TCPSocket& socket, qsizetype bodyStart)
{
    // A body start equal to m_length leaves nothing to keep.
    if (bodyStart >= 0 && bodyStart < socket.m_length) {
        socket.Unread(socket.m_buffer + bodyStart, socket.m_length - static_cast<int32_t>(bodyStart));
    }
}
