#include "UdpReceiver.h"

#include "LoopbackPorts.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

UdpReceiver::UdpReceiver() : m_stop(::eventfd(0, EFD_CLOEXEC))
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Room for every datagram of a test's stream while the reader is held up on a loaded machine.
    const int buffer = 4 * 1024 * 1024;
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    m_port = ntohs(address.sin_port);
    m_reader = std::thread([this] { Read(); });
}

UdpReceiver::~UdpReceiver()
{
    const uint64_t one = 1;
    const ssize_t written = ::write(m_stop, &one, sizeof one);
    static_cast<void>(written);
    m_reader.join();
    ::close(m_socket);
    ::close(m_stop);
}

QByteArray UdpReceiver::Received() const
{
    std::lock_guard lock(m_lock);
    return m_received;
}

qsizetype UdpReceiver::ReceivedSize() const
{
    std::lock_guard lock(m_lock);
    return m_received.size();
}

qsizetype UdpReceiver::LargestDatagram() const
{
    std::lock_guard lock(m_lock);
    return m_largest;
}

void UdpReceiver::Read()
{
    char datagram[65536];
    for (;;) {
        pollfd watched[2] = {{m_socket, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            continue;
        }
        if (watched[1].revents != 0) {
            return;
        }
        const ssize_t got = ::recv(m_socket, datagram, sizeof datagram, MSG_DONTWAIT);
        if (got > 0) {
            std::lock_guard lock(m_lock);
            m_received.append(datagram, got);
            m_largest = std::max<qsizetype>(m_largest, got);
        }
    }
}

} // namespace test
