/*
 * Collects a caster's reply in the socket's buffer until its header ends, then classifies it and
 * records how the receipt went. StreamStart looks at the whole buffer again after each receive, so
 * a header split across segments is still found. KeepStreamStart takes the resulting bodyStart and
 * needs the buffer unchanged since then.
 */
#include "ReplyReceiver.h"

ReceivedReply ReceiveReply(TCPSocket& socket, std::chrono::steady_clock::time_point deadline)
{
    ReceivedReply reply;
    socket.m_length = 0;
    socket.m_buffer[0] = '\0';
    // A receive that brings nothing before the deadline found the connection ended.
    bool connectionEnded = false;
    for (;;) {
        reply.bodyStart = StreamStart(socket.Received());
        if (reply.bodyStart >= 0 || socket.m_length >= TCPSocket::kBufferSize) {
            break;
        }
        if (!socket.ReceiveMore(deadline)) {
            // ReceiveMore returns false for a timeout and an ended connection alike, so the clock
            // tells them apart.
            connectionEnded = std::chrono::steady_clock::now() < deadline;
            break;
        }
    }
    const QByteArrayView received = socket.Received();
    if (received.isEmpty()) {
        reply.reception = connectionEnded ? ReplyReception::Closed : ReplyReception::NoReply;
        return reply;
    }
    const QByteArrayView header = reply.bodyStart < 0 ? received : received.first(reply.bodyStart);
    reply.type = ClassifyReply(header);
    reply.body = ReadReplyBody(header);
    reply.reception = ReplyReception::Whole;
    if (reply.type != ReplyType::Stream && reply.type != ReplyType::SourceTable) {
        return reply;
    }
    if (reply.bodyStart < 0) {
        if (socket.m_length >= TCPSocket::kBufferSize) {
            reply.reception = ReplyReception::HeaderTooLong;
        } else {
            reply.reception = connectionEnded ? ReplyReception::HeaderCut : ReplyReception::HeaderTooSlow;
        }
    } else if (reply.body.folded) {
        reply.reception = ReplyReception::HeaderFolded;
    }
    return reply;
}

void KeepStreamStart(TCPSocket& socket, qsizetype bodyStart)
{
    // With 500 bytes received and bodyStart 120, the last 380 are kept; a header that ends the
    // received bytes leaves nothing to keep.
    if (bodyStart >= 0 && bodyStart < socket.m_length) {
        socket.Unread(socket.m_buffer + bodyStart, socket.m_length - static_cast<int32_t>(bodyStart));
    }
}
