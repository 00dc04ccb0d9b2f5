#include "TcpServer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace outputs {

namespace {

// How long the listener rests when the process has no descriptor left for a new client, so that
// the thread does not spin on a connection that it cannot take.
constexpr std::chrono::milliseconds kAcceptPause{100};

QByteArray AddressText(const QByteArray& host, uint16_t port)
{
    const QByteArray bracketed = host.contains(':') ? '[' + host + ']' : host;
    return bracketed + ':' + QByteArray::number(port);
}

TcpServerOpenResult Failure(TcpServerOpenResult::Outcome outcome, const QByteArray& where,
                            const QString& reason)
{
    return {outcome,
            QStringLiteral("TCP server %1 cannot listen: %2").arg(QString::fromLatin1(where), reason)};
}

bool OutOfDescriptors(const std::error_code& error)
{
    return error.value() == EMFILE || error.value() == ENFILE || error.value() == ENOBUFS ||
           error.value() == ENOMEM;
}

} // namespace

TcpServer::~TcpServer()
{
    Close();
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

TcpServerOpenResult TcpServer::Open(const TcpServerSettings& settings)
{
    Close();
    const QByteArray where = AddressText(settings.address, settings.port);
    std::optional<platform::HostAddress> address = platform::NumericAddress(settings.address);
    if (!address || settings.address.isEmpty()) {
        return Failure(TcpServerOpenResult::Outcome::NotAnAddress, where,
                       QStringLiteral("not an IPv4 or IPv6 address"));
    }
    address->SetPort(settings.port);
    {
        std::lock_guard lock(m_lock);
        if (m_wake < 0) {
            m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        }
        if (m_wake < 0) {
            return Failure(TcpServerOpenResult::Outcome::CannotListen, where,
                           QString::fromStdString(std::error_code(errno, std::generic_category()).message()));
        }
    }
    if (const std::error_code error = m_listener.Listen(*address)) {
        return Failure(TcpServerOpenResult::Outcome::CannotListen, where,
                       QString::fromStdString(error.message()));
    }
    m_clientLimit = settings.clientBufferLimit;
    m_acceptPausedUntil.reset();
    const platform::HostAddress& listening = m_listener.Address();
    {
        std::lock_guard lock(m_lock);
        m_counters = {};
        m_port = listening.Port();
        m_counters.address = AddressText(listening.Text(), m_port);
    }
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error& error) {
        Close();
        return Failure(TcpServerOpenResult::Outcome::CannotListen, where,
                       QString::fromLocal8Bit(error.what()));
    }
    return {TcpServerOpenResult::Outcome::Listening, {}};
}

uint16_t TcpServer::Port() const
{
    std::lock_guard lock(m_lock);
    return m_port;
}

void TcpServer::Feed(QByteArrayView chunk)
{
    if (chunk.isEmpty()) {
        return;
    }
    std::lock_guard lock(m_lock);
    bool queued = false;
    for (const std::unique_ptr<Client>& client : m_clients) {
        if (client->state != ClientState::Streaming) {
            continue;
        }
        QByteArrayView rest = chunk;
        // A client that is not behind takes the chunk into its socket at once, without a wake of
        // the thread: the kernel's buffer is the only wait, and a non-blocking send never waits.
        if (!client->connection.HasOutgoing() && !client->queue.HasQueued()) {
            const std::optional<size_t> sent = client->connection.SendNow(chunk);
            if (!sent) {
                ForgetLocked(*client, ClientState::Gone);
                queued = true; // the thread removes it
                continue;
            }
            m_counters.bytesSent += static_cast<int64_t>(*sent);
            rest = chunk.sliced(static_cast<qsizetype>(*sent));
            if (rest.isEmpty()) {
                continue;
            }
        }
        queued = true;
        if (!client->queue.Append(rest)) {
            ForgetLocked(*client, ClientState::TooSlow);
            ++m_counters.clientsDropped;
        }
    }
    if (queued) {
        Wake();
    }
}

TcpServerCounters TcpServer::Counters() const
{
    std::lock_guard lock(m_lock);
    return m_counters;
}

void TcpServer::Close()
{
    if (m_thread.joinable()) {
        m_stopping = true;
        {
            std::lock_guard lock(m_lock);
            Wake();
        }
        m_thread.join();
        m_stopping = false;
    }
    m_listener.Close();
    std::vector<std::unique_ptr<Client>> closing;
    {
        std::lock_guard lock(m_lock);
        closing.swap(m_clients);
        m_counters.clientsConnected = 0;
        m_counters.address.clear();
        m_port = 0;
    }
    // The sockets close here, outside the lock.
}

void TcpServer::Run()
{
    std::vector<pollfd> polled;
    while (!m_stopping) {
        PreparePoll(polled);
        int timeout = -1;
        if (m_acceptPausedUntil) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_acceptPausedUntil -
                                                                           std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0) {
            continue; // EINTR, or a passing want of memory: try again
        }
        if (m_stopping) {
            return;
        }
        if (polled[0].revents != 0) {
            DrainWake();
        }
        if (polled[1].revents != 0) {
            AcceptWaiting();
        } else if (m_acceptPausedUntil && std::chrono::steady_clock::now() >= *m_acceptPausedUntil) {
            m_acceptPausedUntil.reset();
        }
        // The clients follow the wake and the listener in the set, in the list's order; those
        // accepted just now are not in it yet.
        for (size_t i = 2; i < polled.size(); ++i) {
            if (polled[i].revents != 0) {
                Serve(*m_clients[i - 2], polled[i].revents);
            }
        }
    }
}

void TcpServer::PreparePoll(std::vector<pollfd>& polled)
{
    std::vector<std::unique_ptr<Client>> leaving;
    polled.clear();
    polled.push_back({m_wake, POLLIN, 0});
    polled.push_back({m_acceptPausedUntil ? -1 : m_listener.Descriptor(), POLLIN, 0});
    std::lock_guard lock(m_lock);
    const auto staying = std::stable_partition(m_clients.begin(), m_clients.end(), [](const auto& client) {
        return client->state == ClientState::Streaming;
    });
    for (auto client = staying; client != m_clients.end(); ++client) {
        if ((*client)->state == ClientState::TooSlow) {
            (*client)->connection.ResetOnClose();
        }
        leaving.push_back(std::move(*client));
    }
    m_clients.erase(staying, m_clients.end());
    for (const std::unique_ptr<Client>& client : m_clients) {
        short events = client->connection.InputOpen() ? POLLIN : 0;
        if (client->connection.HasOutgoing() || client->queue.HasQueued()) {
            events |= POLLOUT;
        }
        polled.push_back({client->connection.Descriptor(), events, 0});
    }
}

void TcpServer::AcceptWaiting()
{
    for (;;) {
        const TcpAccepted accepted = m_listener.Accept();
        if (accepted.descriptor >= 0) {
            // The kernel's part of how far a client may fall behind, which it would otherwise let
            // grow to megabytes on loopback: a client that stops reading is then dropped after
            // about its buffer and this, not after minutes.
            const int kernelBuffer = static_cast<int>(std::min<size_t>(m_clientLimit, INT_MAX / 2));
            ::setsockopt(accepted.descriptor, SOL_SOCKET, SO_SNDBUF, &kernelBuffer, sizeof kernelBuffer);
            auto client = std::make_unique<Client>(accepted.descriptor, m_clientLimit);
            std::lock_guard lock(m_lock);
            m_clients.push_back(std::move(client));
            ++m_counters.clientsConnected;
            continue;
        }
        if (OutOfDescriptors(accepted.error)) {
            m_acceptPausedUntil = std::chrono::steady_clock::now() + kAcceptPause;
        }
        // EAGAIN: none waits. A connection that was aborted before it was taken is just gone.
        if (accepted.error.value() != ECONNABORTED && accepted.error.value() != EINTR) {
            return;
        }
    }
}

void TcpServer::Serve(Client& client, short events)
{
    // An error or a hang-up in both directions: a client that only stopped sending is still read
    // to, and one that left without a word shows here once a send has met its reset.
    if ((events & (POLLERR | POLLHUP | POLLNVAL)) != 0 ||
        ((events & POLLIN) != 0 && client.connection.DiscardInput() == TcpConnection::Input::Failed)) {
        MarkGone(client);
        return;
    }
    if ((events & POLLOUT) != 0) {
        SendTo(client);
    }
}

// Under the lock, as Feed sends too: a non-blocking send never holds it long.
void TcpServer::SendTo(Client& client)
{
    std::lock_guard lock(m_lock);
    for (;;) {
        if (client.state != ClientState::Streaming) {
            return;
        }
        if (!client.connection.HasOutgoing()) {
            if (!client.queue.HasQueued()) {
                return;
            }
            client.connection.Refill(client.queue);
        }
        const std::optional<size_t> sent = client.connection.SendOutgoing();
        if (!sent) {
            ForgetLocked(client, ClientState::Gone);
            return;
        }
        client.queue.Delivered(*sent);
        m_counters.bytesSent += static_cast<int64_t>(*sent);
        if (client.connection.HasOutgoing()) {
            return; // the kernel takes no more now
        }
    }
}

void TcpServer::MarkGone(Client& client)
{
    std::lock_guard lock(m_lock);
    ForgetLocked(client, ClientState::Gone);
}

void TcpServer::ForgetLocked(Client& client, ClientState why)
{
    if (client.state == ClientState::Streaming) {
        --m_counters.clientsConnected;
        client.state = why;
        client.queue.Clear();
    }
}

void TcpServer::Wake()
{
    const uint64_t one = 1;
    const ssize_t written = ::write(m_wake, &one, sizeof one);
    static_cast<void>(written); // a counter already at its top wakes the thread all the same
}

void TcpServer::DrainWake()
{
    uint64_t count = 0;
    const ssize_t got = ::read(m_wake, &count, sizeof count);
    static_cast<void>(got);
}

} // namespace outputs
