#pragma once

#include "TcpClientQueue.h"
#include "TcpConnection.h"
#include "TcpListener.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <vector>

namespace outputs {

inline constexpr char kDefaultTcpServerAddress[] = "127.0.0.1";
// A client further behind than this gets only old corrections: 64 kB are several seconds of the
// densest RTCM 3 streams (a minute of a plain one) and six of the relay's largest chunks, and the
// kernel's socket buffers add their own slack on top.
inline constexpr size_t kDefaultClientBufferLimit = 64 * 1024;

struct TcpServerSettings
{
    // An IPv4 or IPv6 address as digits ("127.0.0.1", "::1", "0.0.0.0"); no name is looked up.
    QByteArray address = kDefaultTcpServerAddress;
    uint16_t port = 0; // 0: one that the system picks
    // How far behind a client may fall before it is dropped; it must hold the largest chunk.
    size_t clientBufferLimit = kDefaultClientBufferLimit;
};

struct TcpServerOpenResult
{
    enum class Outcome
    {
        Listening,
        NotAnAddress, // the address is no IPv4 or IPv6 address
        CannotListen, // the system refused the address or the port: `text` gives its reason
    };
    Outcome outcome = Outcome::CannotListen;
    // For the status line: "TCP server 127.0.0.1:2102 cannot listen: Address already in use".
    QString text;
};

struct TcpServerCounters
{
    int32_t clientsConnected = 0;
    int64_t clientsDropped = 0; // disconnected because their buffer would have overflowed
    int64_t bytesSent = 0;      // to all clients together
    QByteArray address;         // where it listens: "127.0.0.1:2102", "[::1]:2102"; empty when closed
};

// A TCP server that hands the stream to every client connected: each gets the bytes fed from the
// moment it was accepted, in order, from a buffer of its own. Feed hands a chunk straight to the
// socket of a client that is not behind (a send that never waits); a thread of the server's own
// accepts the clients and writes what the others still owe, so that Feed never waits for any of
// them, and a client that falls behind by more than its buffer is dropped while the others go on.
//
// Open and Close come from the owner's thread. Feed and Counters may come from any thread at any
// time, also while the server opens or closes.
class TcpServer
{
public:
    TcpServer() = default;
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Closes what was open, then listens as `settings` say and starts the thread.
    [[nodiscard]] TcpServerOpenResult Open(const TcpServerSettings& settings);
    // The port listened on, 0 when closed.
    uint16_t Port() const;
    // Sends `chunk` to every client that takes it now, queues it (or its rest) for the others and
    // wakes the thread for them; never waits for a client.
    void Feed(QByteArrayView chunk);
    TcpServerCounters Counters() const;
    // Ends the thread at once and closes every socket.
    void Close();

private:
    enum class ClientState
    {
        Streaming,
        TooSlow, // its buffer would have overflowed; the thread drops it
        Gone,    // it hung up or failed; the thread removes it
    };

    struct Client
    {
        Client(int descriptor, size_t limit) : connection(descriptor), queue(limit) {}
        TcpConnection connection;                   // its sends and its outgoing bytes under m_lock
        TcpClientQueue queue;                       // under m_lock
        ClientState state = ClientState::Streaming; // under m_lock
    };

    void Run();
    // Removes the clients that are dropped or gone, and lists what to wait for on the others.
    void PreparePoll(std::vector<pollfd>& polled);
    void AcceptWaiting();
    void Serve(Client& client, short events);
    void SendTo(Client& client);
    void MarkGone(Client& client);
    // Drops the client from the count and from the stream, `why` it goes; under m_lock.
    void ForgetLocked(Client& client, ClientState why);
    void Wake();
    void DrainWake();

    TcpListener m_listener;
    size_t m_clientLimit = kDefaultClientBufferLimit;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    // Set by the thread while no descriptor is left for a new client: the listener then waits.
    std::optional<std::chrono::steady_clock::time_point> m_acceptPausedUntil;

    mutable std::mutex m_lock;
    // The thread alone adds and removes clients (under m_lock), so it reads the list without it.
    std::vector<std::unique_ptr<Client>> m_clients;
    TcpServerCounters m_counters; // under m_lock
    uint16_t m_port = 0;          // under m_lock
    int m_wake = -1;              // eventfd, made by the first Open (under m_lock) and kept
};

} // namespace outputs
