/*
 * Connects a blocking TCP socket to a numeric address and, once told to, drains it on a thread
 * that appends to a buffer under a mutex, so a test can look at the bytes and the end state while
 * data still arrives. The reader waits on the socket and an eventfd together; the destructor
 * writes the eventfd, joins the thread and only then closes both descriptors. After a failed
 * connection the socket is -1, and StartReading does nothing.
 */
#include "TcpStreamClient.h"

#include "platform/HostLookup.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

TcpStreamClient::TcpStreamClient(const char* host, uint16_t port, Reading reading, int receiveBuffer)
    : m_stop(::eventfd(0, EFD_CLOEXEC))
{
    std::optional<platform::HostAddress> address = platform::NumericAddress(QByteArray(host));
    if (!address) {
        return;
    }
    address->SetPort(port);
    m_socket = ::socket(address->Family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) {
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    if (::connect(m_socket, address->Get(), address->length) != 0) {
        ::close(m_socket);
        m_socket = -1;
        return;
    }
    if (reading == Reading::Now) {
        StartReading();
    }
}

TcpStreamClient::~TcpStreamClient()
{
    const uint64_t one = 1;
    // The reader never drains the eventfd, so it stays readable and the wake-up holds even when it
    // comes before the thread reaches poll.
    const ssize_t written = ::write(m_stop, &one, sizeof one);
    static_cast<void>(written);
    if (m_reader.joinable()) {
        m_reader.join();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
    }
    ::close(m_stop);
}

void TcpStreamClient::StartReading()
{
    if (m_socket >= 0 && !m_reader.joinable()) {
        m_reader = std::thread([this] { Read(); });
    }
}

void TcpStreamClient::Leave(HangUp how)
{
    if (how == HangUp::Reset) {
        // Lingering for zero seconds makes the close send a reset and drop unsent data.
        const linger abort{1, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    ::close(m_socket);
    m_socket = -1;
}

void TcpStreamClient::Send(const QByteArray& bytes)
{
    const ssize_t sent = ::send(m_socket, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    static_cast<void>(sent);
}

void TcpStreamClient::StopSending()
{
    ::shutdown(m_socket, SHUT_WR);
}

qsizetype TcpStreamClient::ReceivedSize() const
{
    std::lock_guard lock(m_lock);
    return m_received.size();
}

QByteArray TcpStreamClient::Received() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

TcpStreamClient::End TcpStreamClient::Ended() const
{
    std::lock_guard lock(m_lock);
    return m_end;
}

void TcpStreamClient::Read()
{
    char buffer[65536];
    for (;;) {
        pollfd watched[2] = {{m_socket, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno == EINTR) {
            continue;
        }
        // Stop goes before the data, so destruction does not wait for a busy server to finish.
        if (watched[1].revents != 0) {
            return;
        }
        const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
        std::lock_guard lock(m_lock);
        if (got > 0) {
            m_received.append(buffer, got);
        } else if (got == 0 || errno != EINTR) {
            m_end = got == 0 ? End::Closed : End::Reset;
            return;
        }
    }
}

} // namespace test
