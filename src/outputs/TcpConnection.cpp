/*
 * Works one client's non-blocking socket in both directions: input is drained and dropped, while
 * queued bytes pass through Refill into a buffer that SendOutgoing works off by an offset, using
 * the SendNow loop.
 */
#include "TcpConnection.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace outputs {

TcpConnection::TcpConnection(int descriptor) : m_descriptor(descriptor) {}

TcpConnection::~TcpConnection()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

TcpConnection::Input TcpConnection::DiscardInput()
{
    char dropped[4096];
    // Once input has ended or failed, the loop is skipped and later calls return that same state.
    while (m_input == Input::Open) {
        const ssize_t got = ::recv(m_descriptor, dropped, sizeof dropped, MSG_DONTWAIT);
        if (got > 0) {
            continue;
        }
        if (got == 0) {
            m_input = Input::Ended;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            break;
        } else if (errno != EINTR) {
            m_input = Input::Failed;
        }
    }
    return m_input;
}

void TcpConnection::Refill(TcpClientQueue& queue)
{
    // TakeInto clears m_outgoing first, so an unsent rest would be lost here; the offset restarts
    // because it counted into the old bytes.
    queue.TakeInto(m_outgoing);
    m_sent = 0;
}

std::optional<size_t> TcpConnection::SendNow(QByteArrayView bytes)
{
    size_t total = 0;
    while (total < static_cast<size_t>(bytes.size())) {
        const ssize_t sent = ::send(m_descriptor, bytes.data() + total,
                                    static_cast<size_t>(bytes.size()) - total, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            total += static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A full kernel buffer is no failure: the caller gets the short count, possibly 0.
            break;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    return total;
}

std::optional<size_t> TcpConnection::SendOutgoing()
{
    const std::optional<size_t> sent = SendNow(
        QByteArrayView(m_outgoing.data() + m_sent, static_cast<qsizetype>(m_outgoing.size() - m_sent)));
    if (sent) {
        m_sent += *sent;
    }
    return sent;
}

void TcpConnection::ResetOnClose()
{
    const linger abort{1, 0};
    ::setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

} // namespace outputs
