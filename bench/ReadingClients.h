#pragma once

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// Clients of a relay's TCP server that read all it sends them and keep every byte, in one poll
// loop on a thread of their own, from the moment they are made until they are destroyed. The
// destructor wakes the thread at once and closes the sockets.
class ReadingClients
{
public:
    // Takes over `sockets`, connected.
    explicit ReadingClients(std::vector<int> sockets);
    ~ReadingClients();

    ReadingClients(const ReadingClients&) = delete;
    ReadingClients& operator=(const ReadingClients&) = delete;

    // Waits until every client has `count` bytes at least, or one has been hung up on short of
    // them, or `deadline` has come: whether every client has them.
    bool WaitUntilEachHas(qint64 count, std::chrono::steady_clock::time_point deadline);
    // What each client received so far.
    std::vector<QByteArray> Received() const;

private:
    enum class Connection
    {
        Open,
        Ended, // closed or reset by the server, or failed
    };

    struct Client
    {
        int socket;
        QByteArray bytes;
        Connection connection = Connection::Open;
    };

    void Run();
    // Whether waiting longer can change nothing: every client has `count`, or one that lacks
    // them has ended. Under m_mutex.
    bool Settled(qint64 count) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Client> m_clients; // bytes and connection under m_mutex
    int m_wake = -1;               // eventfd: the destructor's stop
    std::thread m_thread;
};

} // namespace bench
