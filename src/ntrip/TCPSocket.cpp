#include "TCPSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds kConnectWait{10};
constexpr std::chrono::seconds kReceiveWait{20};

// Diagnostics on standard error, each on a line of its own.
constexpr const char* kCreateSocketError = "ERROR: CreateSocket TCPSocket.\n";
constexpr const char* kReceiveError = "Error with recvMsg TCPSocket.\n";

int PendingError(int fd)
{
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return errno;
    }
    return error;
}

} // namespace

// Owns one socket descriptor and closes it when the last user lets go of it.
class TCPSocket::Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { ::close(m_fd); }

    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Fd() const { return m_fd; }

private:
    const int m_fd;
};

TCPSocket::TCPSocket() : m_interrupt(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TCPSocket::~TCPSocket()
{
    CloseSocket();
    if (m_interrupt >= 0) {
        ::close(m_interrupt);
    }
}

bool TCPSocket::CreateSocket(const char* host, int32_t port)
{
    Release();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fputs(kCreateSocketError, stderr);
        return false;
    }
    {
        auto descriptor = std::make_shared<const Descriptor>(fd);
        std::lock_guard lock(m_descriptorLock);
        m_descriptor = std::move(descriptor);
        m_socket = fd;
    }
    std::memset(&m_serverAddr, 0, sizeof m_serverAddr);
    m_serverAddr.sin_family = AF_INET;
    // An unreadable text gives INADDR_NONE (255.255.255.255); the connection then fails.
    m_serverAddr.sin_addr.s_addr = host ? ::inet_addr(host) : INADDR_NONE;
    m_serverAddr.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
    return true;
}

bool TCPSocket::ConnectSocket(const char* host, int32_t port)
{
    Release();
    if (!CreateSocket(host, port)) {
        return false;
    }
    static_cast<void>(SetNonBlocking());
    const DescriptorRef descriptor = Current();
    if (!descriptor) {
        return false;
    }
    const int fd = descriptor->Fd();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&m_serverAddr), sizeof m_serverAddr) != 0 &&
        errno != EINPROGRESS && errno != EINTR) {
        // Failures known at once (a refused loopback port, no route) leave no error to read later.
        return false;
    }
    // A failed attempt also makes the socket writable, so only a clear pending error means success.
    if (!Wait(*descriptor, static_cast<int32_t>(kConnectWait.count()), POLLIN | POLLOUT) ||
        PendingError(fd) != 0) {
        return false;
    }
    m_connected = true;
    return true;
}

void TCPSocket::CloseSocket()
{
    Release();
    ClearInterrupt();
}

bool TCPSocket::recvMsg()
{
    QByteArray unread;
    {
        std::lock_guard lock(m_descriptorLock);
        unread.swap(m_unread);
    }
    if (!unread.isEmpty()) {
        std::memcpy(m_buffer, unread.constData(), static_cast<size_t>(unread.size()));
        m_buffer[unread.size()] = '\0';
        m_length = static_cast<int32_t>(unread.size());
        return true;
    }
    const DescriptorRef descriptor = Current();
    if (!descriptor || !Wait(*descriptor, static_cast<int32_t>(kReceiveWait.count()), POLLIN)) {
        return false;
    }
    m_buffer[0] = '\0';
    const ssize_t received = ::recv(descriptor->Fd(), m_buffer, kBufferSize, 0);
    if (received <= 0) {
        std::fputs(kReceiveError, stderr);
        return false;
    }
    m_buffer[received] = '\0';
    m_length = static_cast<int32_t>(received);
    return true;
}

bool TCPSocket::ReceiveMore(std::chrono::steady_clock::time_point deadline)
{
    const int32_t length = std::clamp(m_length, 0, kBufferSize);
    const DescriptorRef descriptor = Current();
    if (length == kBufferSize || !descriptor || !WaitUntil(*descriptor, deadline, POLLIN)) {
        return false;
    }
    const ssize_t received =
        ::recv(descriptor->Fd(), m_buffer + length, static_cast<size_t>(kBufferSize - length), 0);
    if (received <= 0) {
        return false;
    }
    m_length = length + static_cast<int32_t>(received);
    m_buffer[m_length] = '\0';
    return true;
}

void TCPSocket::Unread(const char* data, int32_t length)
{
    std::lock_guard lock(m_descriptorLock);
    m_unread = QByteArray(data, std::clamp(length, 0, kBufferSize));
}

bool TCPSocket::sendMsg()
{
    if (m_length < 0 || m_length > kBufferSize) {
        return false;
    }
    return sendData(m_buffer, m_length);
}

bool TCPSocket::sendData(const char* data, int32_t length)
{
    const DescriptorRef descriptor = Current();
    if (!descriptor || length < 0 || (data == nullptr && length > 0)) {
        return false;
    }
    // MSG_NOSIGNAL: a caster that has gone away makes the send fail instead of raising SIGPIPE.
    const ssize_t sent = ::send(descriptor->Fd(), data, static_cast<size_t>(length), MSG_NOSIGNAL);
    return sent == length;
}

bool TCPSocket::SetNonBlocking()
{
    const DescriptorRef descriptor = Current();
    if (!descriptor) {
        return false;
    }
    const int flags = ::fcntl(descriptor->Fd(), F_GETFL);
    return flags >= 0 && ::fcntl(descriptor->Fd(), F_SETFL, flags | O_NONBLOCK) == 0;
}

bool TCPSocket::WaitReadable(int32_t seconds)
{
    const DescriptorRef descriptor = Current();
    return descriptor && Wait(*descriptor, seconds, POLLIN);
}

bool TCPSocket::WaitConnected(int32_t seconds)
{
    const DescriptorRef descriptor = Current();
    return descriptor && Wait(*descriptor, seconds, POLLIN | POLLOUT);
}

void TCPSocket::Interrupt()
{
    if (m_interrupt >= 0) {
        const uint64_t one = 1;
        const ssize_t written = ::write(m_interrupt, &one, sizeof one);
        static_cast<void>(written);
    }
}

TCPSocket::DescriptorRef TCPSocket::Current() const
{
    std::lock_guard lock(m_descriptorLock);
    return m_descriptor;
}

void TCPSocket::Release()
{
    DescriptorRef released;
    {
        std::lock_guard lock(m_descriptorLock);
        released = std::move(m_descriptor);
        m_socket = -1;
        m_unread.clear();
    }
    if (released) {
        // Wakes a thread that waits on the socket; the descriptor closes when its last user is done.
        ::shutdown(released->Fd(), SHUT_RDWR);
    }
    m_connected = false;
}

// poll rather than select: the same wait, without the limit that select puts on descriptor numbers.
bool TCPSocket::Wait(const Descriptor& descriptor, int32_t seconds, short events)
{
    return WaitUntil(descriptor,
                     std::chrono::steady_clock::now() + std::chrono::seconds(std::max(seconds, 0)), events);
}

bool TCPSocket::WaitUntil(const Descriptor& descriptor, std::chrono::steady_clock::time_point deadline,
                          short events)
{
    pollfd watched[2] = {{descriptor.Fd(), events, 0}, {m_interrupt, POLLIN, 0}};
    const nfds_t count = m_interrupt >= 0 ? 2 : 1;
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const int timeout = static_cast<int>(std::clamp<int64_t>(left.count(), 0, INT_MAX));
        const int ready = ::poll(watched, count, timeout);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && watched[1].revents == 0 && watched[0].revents != 0;
    }
}

void TCPSocket::ClearInterrupt()
{
    if (m_interrupt >= 0) {
        uint64_t pending = 0;
        const ssize_t drained = ::read(m_interrupt, &pending, sizeof pending);
        static_cast<void>(drained);
    }
}
