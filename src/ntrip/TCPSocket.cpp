#include "TCPSocket.h"

#include "ntrip/HostPort.h"
#include "ntrip/TlsLoader.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a TLS send waits for room; a plain send never waits.
constexpr std::chrono::seconds kTlsSendWait{10};

// Diagnostics on standard error, each on a line of its own.
constexpr const char* kCreateSocketError = "ERROR: CreateSocket TCPSocket.\n";
constexpr const char* kReceiveError = "Error with recvMsg TCPSocket: %s\n";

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

// Owns one socket descriptor and its TLS session, and closes both when the last user lets go of
// them: the session first, which must never outlive its descriptor.
class TCPSocket::Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        m_tls.reset();
        ::close(m_fd);
    }

    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Fd() const { return m_fd; }

    // The TLS session with its lock held, which every call into it keeps until the call returns;
    // no session on a plain connection.
    struct LockedTls
    {
        std::unique_lock<std::mutex> lock;
        TlsSession* session;
    };
    LockedTls Tls() const
    {
        std::unique_lock lock(m_tlsLock);
        TlsSession* session = m_tls.get();
        return {std::move(lock), session};
    }
    void SetTls(std::unique_ptr<TlsSession> session) const
    {
        std::lock_guard lock(m_tlsLock);
        m_tls = std::move(session);
    }
    // One TLS send at a time, held across its waits: a send that waits must be repeated as it was.
    std::mutex& SendLock() const { return m_sendLock; }

private:
    const int m_fd;
    mutable std::mutex m_tlsLock;
    mutable std::unique_ptr<TlsSession> m_tls; // under m_tlsLock
    mutable std::mutex m_sendLock;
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
    if (host != nullptr) {
        if (const std::optional<platform::HostAddress> address = platform::NumericAddress(QByteArray(host))) {
            return CreateSocket(*address, port);
        }
    }
    // An unreadable text gives INADDR_NONE (255.255.255.255); the connection then fails.
    platform::HostAddress none;
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    socketAddress.sin_addr.s_addr = INADDR_NONE;
    std::memcpy(&none.storage, &socketAddress, sizeof socketAddress);
    none.length = sizeof socketAddress;
    return CreateSocket(none, port);
}

bool TCPSocket::CreateSocket(const platform::HostAddress& address, int32_t port)
{
    Release();
    const int fd = ::socket(address.Family(), SOCK_STREAM | SOCK_CLOEXEC, 0);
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
    m_serverAddr = address;
    m_serverAddr.SetPort(static_cast<uint16_t>(port & 0xFFFF));
    return true;
}

bool TCPSocket::ConnectSocket(const char* host, int32_t port)
{
    if (!CreateSocket(host, port)) {
        return false;
    }
    return ConnectCreated(std::chrono::steady_clock::now() + m_connectLimit);
}

bool TCPSocket::ConnectSocket(const std::vector<platform::HostAddress>& addresses, int32_t port)
{
    Release();
    const auto deadline = std::chrono::steady_clock::now() + m_connectLimit;
    for (size_t tried = 0; tried < addresses.size() && !InterruptPending(); ++tried) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        const auto share = (deadline - now) / static_cast<int64_t>(addresses.size() - tried);
        if (CreateSocket(addresses[tried], port) && ConnectCreated(now + share)) {
            return true;
        }
    }
    return false;
}

std::optional<platform::HostLookupResult> TCPSocket::LookUp(const platform::HostLookup& lookup,
                                                            const QByteArray& name)
{
    return platform::LookupUnlessInterrupted(lookup, name, m_interrupt);
}

bool TCPSocket::ConnectCreated(std::chrono::steady_clock::time_point deadline)
{
    static_cast<void>(SetNonBlocking());
    const DescriptorRef descriptor = Current();
    if (!descriptor) {
        return false;
    }
    const int fd = descriptor->Fd();
    if (::connect(fd, m_serverAddr.Get(), m_serverAddr.length) != 0 && errno != EINPROGRESS &&
        errno != EINTR) {
        // Failures known at once (a refused loopback port, no route) leave no error to read later.
        return false;
    }
    // A failed attempt also makes the socket writable, so only a clear pending error means success.
    if (!WaitUntil(*descriptor, deadline, POLLIN | POLLOUT) || PendingError(fd) != 0) {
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
    if (!descriptor) {
        return false;
    }
    // A wait that ends with nothing leaves the buffer as it was; a receive that fails empties it.
    const std::optional<ssize_t> received =
        Receive(*descriptor, m_buffer, kBufferSize, std::chrono::steady_clock::now() + m_receiveLimit.load());
    const int error = errno;
    if (!received) {
        return false;
    }
    if (*received <= 0) {
        // A caster that closes, or a stop that closed the socket, is the stream's end; only a
        // failure of the connection itself is worth a line.
        if (*received < 0 && descriptor == Current()) {
            std::fprintf(stderr, kReceiveError, std::strerror(error));
        }
        m_buffer[0] = '\0';
        return false;
    }
    m_buffer[*received] = '\0';
    m_length = static_cast<int32_t>(*received);
    return true;
}

int32_t TCPSocket::WaitingBytes() const
{
    int32_t waiting = 0;
    {
        std::lock_guard lock(m_descriptorLock);
        waiting = static_cast<int32_t>(m_unread.size());
    }
    int queued = 0;
    if (const DescriptorRef descriptor = Current();
        descriptor && ioctl(descriptor->Fd(), FIONREAD, &queued) == 0) {
        waiting += queued;
    }
    return waiting;
}

bool TCPSocket::ReceiveMore(std::chrono::steady_clock::time_point deadline)
{
    const int32_t length = std::clamp(m_length, 0, kBufferSize);
    const DescriptorRef descriptor = Current();
    if (length == kBufferSize || !descriptor) {
        return false;
    }
    const std::optional<ssize_t> received =
        Receive(*descriptor, m_buffer + length, kBufferSize - length, deadline);
    if (!received || *received <= 0) {
        return false;
    }
    m_length = length + static_cast<int32_t>(*received);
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
    if (const std::optional<bool> sent = SendTls(*descriptor, data, length)) {
        return *sent;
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

TlsHandshake TCPSocket::StartTls(const QString& host)
{
    const DescriptorRef descriptor = Current();
    if (!descriptor) {
        return {TlsRefusal::Failed, "not connected"};
    }
    const TlsOpener opener = FindTlsOpener();
    if (opener.open == nullptr) {
        Release();
        return {TlsRefusal::Unavailable, opener.error};
    }
    // An address is checked as the address connected to, in its one canonical spelling.
    const QByteArray name = host.toUtf8();
    const QByteArray address = m_serverAddr.Text();
    TlsPeer peer;
    peer.fd = descriptor->Fd();
    if (IsNumericHost(host)) {
        if (address.isEmpty()) {
            Release();
            return {TlsRefusal::Failed, "no address to check the certificate against"};
        }
        peer.ipAddress = address.constData();
    } else {
        peer.hostName = name.constData();
    }
    descriptor->SetTls(std::unique_ptr<TlsSession>(opener.open(peer)));

    const auto deadline = std::chrono::steady_clock::now() + m_handshakeLimit.load();
    for (;;) {
        TlsSession::Step step = TlsSession::Step::Failed;
        TlsHandshake failure;
        {
            const Descriptor::LockedTls tls = descriptor->Tls();
            step = tls.session->Handshake();
            if (step != TlsSession::Step::Done && step != TlsSession::Step::WantRead &&
                step != TlsSession::Step::WantWrite) {
                failure = tls.session->Failure();
            }
        }
        if (step == TlsSession::Step::Done) {
            return {};
        }
        const bool waits = step == TlsSession::Step::WantRead || step == TlsSession::Step::WantWrite;
        if (waits &&
            WaitUntil(*descriptor, deadline, step == TlsSession::Step::WantRead ? POLLIN : POLLOUT)) {
            continue;
        }
        if (waits) {
            failure = {TlsRefusal::Failed, "no TLS answer from the caster"};
        }
        Release();
        return failure;
    }
}

std::optional<ssize_t> TCPSocket::Receive(const Descriptor& descriptor, char* into, int32_t size,
                                          std::chrono::steady_clock::time_point deadline)
{
    // TLS: what the session holds already comes first; the descriptor shows only what is still
    // to come.
    for (;;) {
        short events = POLLIN;
        {
            const Descriptor::LockedTls tls = descriptor.Tls();
            if (tls.session == nullptr) {
                break;
            }
            int32_t received = 0;
            switch (tls.session->Read(into, size, received)) {
            case TlsSession::Step::Done:
                return received;
            case TlsSession::Step::WantRead:
                break;
            case TlsSession::Step::WantWrite:
                events = POLLOUT;
                break;
            case TlsSession::Step::Closed:
                return 0;
            case TlsSession::Step::Failed:
                return -1;
            }
        }
        if (!WaitUntil(descriptor, deadline, events)) {
            return std::nullopt;
        }
    }
    if (!WaitUntil(descriptor, deadline, POLLIN)) {
        return std::nullopt;
    }
    return ::recv(descriptor.Fd(), into, static_cast<size_t>(std::max(size, 0)), 0);
}

std::optional<bool> TCPSocket::SendTls(const Descriptor& descriptor, const char* data, int32_t length)
{
    std::lock_guard sending(descriptor.SendLock());
    const auto deadline = std::chrono::steady_clock::now() + kTlsSendWait;
    for (;;) {
        short events = 0;
        {
            const Descriptor::LockedTls tls = descriptor.Tls();
            if (tls.session == nullptr) {
                return std::nullopt;
            }
            switch (tls.session->Write(data, length)) {
            case TlsSession::Step::Done:
                return true;
            case TlsSession::Step::WantRead:
                events = POLLIN;
                break;
            case TlsSession::Step::WantWrite:
                events = POLLOUT;
                break;
            case TlsSession::Step::Closed:
            case TlsSession::Step::Failed:
                return false;
            }
        }
        if (!WaitUntil(descriptor, deadline, events)) {
            // A record cut short leaves the session unusable: the connection is lost, which the
            // relay's next receive finds.
            ::shutdown(descriptor.Fd(), SHUT_RDWR);
            return false;
        }
    }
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
        // A TLS caster hears that the connection ends; no call into the session waits, so the
        // lock comes at once.
        if (const Descriptor::LockedTls tls = released->Tls(); tls.session != nullptr) {
            tls.session->Close();
        }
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

bool TCPSocket::InterruptPending() const
{
    pollfd watched{m_interrupt, POLLIN, 0};
    return m_interrupt >= 0 && ::poll(&watched, 1, 0) > 0;
}

void TCPSocket::ClearInterrupt()
{
    if (m_interrupt >= 0) {
        uint64_t pending = 0;
        const ssize_t drained = ::read(m_interrupt, &pending, sizeof pending);
        static_cast<void>(drained);
    }
}
