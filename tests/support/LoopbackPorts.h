#pragma once

#include <QtGlobal>

#include <netinet/in.h>
#include <vector>

namespace test {

inline constexpr char kLoopback[] = "127.0.0.1";

// Owns one socket descriptor and closes it.
class SocketFd
{
public:
    SocketFd() = default;
    explicit SocketFd(int fd) : m_fd(fd) {}
    ~SocketFd();
    SocketFd(SocketFd&& other) noexcept;
    SocketFd& operator=(SocketFd&& other) noexcept;

    int Get() const { return m_fd; }

private:
    int m_fd = -1;
};

// The IPv4 loopback address with `port`.
sockaddr_in LoopbackAddress(quint16 port);

// A TCP socket bound to 127.0.0.1 at a port the kernel picks, and listening with `backlog`
// unless `listen` is false. Aborts the test program when loopback cannot be bound.
SocketFd BindLoopback(quint16& port, bool listen, int backlog);

// A loopback port where a connection attempt is refused at once. The port stays bound without
// listening, so no other program can take it while the test runs.
class RefusedPort
{
public:
    RefusedPort();
    quint16 Port() const { return m_port; }
    // The bound socket, for a listener that takes the port over: connections are then accepted.
    SocketFd TakeSocket() { return std::move(m_socket); }

private:
    quint16 m_port = 0;
    SocketFd m_socket;
};

// A loopback port where a connection attempt hangs: its listener never accepts and its backlog is
// full, so the kernel drops every further connection request instead of refusing it.
class HangingPort
{
public:
    HangingPort();
    quint16 Port() const { return m_port; }

private:
    quint16 m_port = 0;
    SocketFd m_listener;
    std::vector<SocketFd> m_backlog;
};

} // namespace test
