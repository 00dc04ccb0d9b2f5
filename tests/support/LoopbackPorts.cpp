/*
 * Provides loopback ports that refuse or hang, built on a descriptor owner that closes its socket
 * on destruction. BindLoopback lets the kernel choose the port and reads the number back.
 * RefusedPort stops there without listening, while HangingPort goes on to fill its own listener's
 * queue with clients that it keeps open.
 */
#include "LoopbackPorts.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace test {

namespace {

// How many connections may wait for the listener before it counts as full.
constexpr int kMaxBacklog = 8;
// A loopback connection that has not completed in this time waits for a listener that drops it.
constexpr int kHangProbeMs = 100;

[[noreturn]] void Fail(const char* what)
{
    std::perror(what);
    std::abort();
}

} // namespace

sockaddr_in LoopbackAddress(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

SocketFd::~SocketFd()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

SocketFd::SocketFd(SocketFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

SocketFd& SocketFd::operator=(SocketFd&& other) noexcept
{
    // The inner exchange empties `other`, the outer one stores its descriptor here, and `old`
    // closes the previous one on return. Self-assignment of descriptor 5 is harmless: the inner
    // call sets -1, the outer puts 5 back, and `old` holds -1.
    SocketFd old(std::exchange(m_fd, std::exchange(other.m_fd, -1)));
    return *this;
}

SocketFd BindLoopback(quint16& port, bool listen, int backlog)
{
    SocketFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    // Port 0 asks the kernel for a free port, which getsockname then writes into `address`.
    if (socket.Get() < 0 || ::bind(socket.Get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        (listen && ::listen(socket.Get(), backlog) != 0) ||
        ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        Fail("loopback socket");
    }
    port = ntohs(address.sin_port);
    return socket;
}

// m_port must be declared before m_socket: its initial 0 is set first, and BindLoopback then
// overwrites it.
RefusedPort::RefusedPort() : m_socket(BindLoopback(m_port, false, 0)) {}

HangingPort::HangingPort() : m_listener(BindLoopback(m_port, true, 0))
{
    const sockaddr_in address = LoopbackAddress(m_port);
    while (static_cast<int>(m_backlog.size()) < kMaxBacklog) {
        SocketFd& client =
            m_backlog.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (client.Get() < 0) {
            Fail("backlog socket");
        }
        // The result is ignored because a non-blocking connect normally reports that it is still
        // in progress; the poll below tells whether it completed.
        static_cast<void>(
            ::connect(client.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
        pollfd watched{client.Get(), POLLOUT, 0};
        if (::poll(&watched, 1, kHangProbeMs) == 0) {
            return; // this one hangs: the backlog is full
        }
    }
}

} // namespace test
