#include "ReplyReceiver.h"

#include "ntrip/NtripReply.h"

#include <QByteArrayView>

namespace {

QByteArrayView Received(const TCPSocket& socket)
{
    return QByteArrayView(socket.m_buffer, socket.m_length);
}

} // namespace

bool ReceiveReplyLine(TCPSocket& socket, std::chrono::steady_clock::time_point deadline)
{
    if (!socket.recvMsg()) {
        return false;
    }
    while (FirstLineEnd(Received(socket)) < 0 && socket.ReceiveMore(deadline)) {
    }
    return true;
}

void KeepStreamStart(TCPSocket& socket, std::chrono::steady_clock::time_point deadline)
{
    qsizetype start = StreamStart(Received(socket));
    while (start < 0 && socket.ReceiveMore(deadline)) {
        start = StreamStart(Received(socket));
    }
    if (start >= 0 && start < socket.m_length) {
        socket.Unread(socket.m_buffer + start, socket.m_length - static_cast<int32_t>(start));
    }
}
