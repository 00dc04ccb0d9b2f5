#include "ReadingClients.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

ReadingClients::ReadingClients(std::vector<int> sockets) : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    for (const int socket : sockets) {
        m_clients.push_back({socket, {}});
    }
    m_thread = std::thread([this] { Run(); });
}

ReadingClients::~ReadingClients()
{
    const std::uint64_t stop = 1;
    [[maybe_unused]] const ssize_t written = write(m_wake, &stop, sizeof stop);
    m_thread.join();
    for (const Client& client : m_clients) {
        close(client.socket);
    }
    close(m_wake);
}

bool ReadingClients::WaitUntilEachHas(qint64 count, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_until(lock, deadline, [this, count] { return Settled(count); });
    for (const Client& client : m_clients) {
        if (client.bytes.size() < count) {
            return false;
        }
    }
    return true;
}

std::vector<QByteArray> ReadingClients::Received() const
{
    std::lock_guard lock(m_mutex);
    std::vector<QByteArray> received;
    for (const Client& client : m_clients) {
        received.push_back(client.bytes);
    }
    return received;
}

bool ReadingClients::Settled(qint64 count) const
{
    for (const Client& client : m_clients) {
        if (client.bytes.size() < count && client.connection == Connection::Open) {
            return false;
        }
    }
    return true;
}

void ReadingClients::Run()
{
    // The list of sockets is fixed once the thread runs; only their bytes and state change.
    std::vector<pollfd> polled{{m_wake, POLLIN, 0}};
    for (const Client& client : m_clients) {
        polled.push_back({client.socket, POLLIN, 0});
    }
    char chunk[65536];
    for (;;) {
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (polled[0].revents != 0) {
            return;
        }
        for (size_t i = 1; i < polled.size(); ++i) {
            if (polled[i].revents == 0) {
                continue;
            }
            const ssize_t read = recv(polled[i].fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (read < 0 && (errno == EAGAIN || errno == EINTR)) {
                continue;
            }
            {
                std::lock_guard lock(m_mutex);
                Client& client = m_clients[i - 1];
                if (read > 0) {
                    client.bytes.append(chunk, read);
                } else {
                    client.connection = Connection::Ended;
                    // Nothing more to wait for on it.
                    polled[i].fd = -1;
                }
            }
            m_changed.notify_all();
        }
    }
}

} // namespace bench
