/*
 * Binds a loopback socket in the constructor and empties it on demand: the three readers each
 * drain what waits, then answer from totals that grow over the object's life.
 */
#include "UdpReceiver.h"

#include "LoopbackPorts.h"

#include <algorithm>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace test {

UdpReceiver::UdpReceiver()
{
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Room for a test's stream while the test is busy elsewhere; the kernel caps it at rmem_max.
    const int buffer = 4 * 1024 * 1024;
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    // Port 0 lets the kernel choose, so getsockname must follow bind to learn the number. A failed
    // socket() ends here too, since bind rejects -1.
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    m_port = ntohs(address.sin_port);
}

UdpReceiver::~UdpReceiver()
{
    ::close(m_socket);
}

QByteArray UdpReceiver::Received()
{
    TakeWaiting();
    return m_received;
}

qsizetype UdpReceiver::ReceivedSize()
{
    TakeWaiting();
    return m_received.size();
}

qsizetype UdpReceiver::LargestDatagram()
{
    TakeWaiting();
    return m_largest;
}

void UdpReceiver::TakeWaiting()
{
    char datagram[65536];
    ssize_t got = 0;
    // The socket is non-blocking: recv returns -1 once nothing waits, which ends the loop.
    while ((got = ::recv(m_socket, datagram, sizeof datagram, 0)) > 0) {
        m_received.append(datagram, got);
        m_largest = std::max<qsizetype>(m_largest, got);
    }
}

} // namespace test
