#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// `count` blocks of `size` bytes, block i filled with the byte i: a stream whose every byte tells
// the receiver where it stands.
inline std::vector<QByteArray> FilledBlocks(int count, int size)
{
    std::vector<QByteArray> blocks;
    for (int i = 0; i < count; ++i) {
        blocks.emplace_back(size, static_cast<char>(i));
    }
    return blocks;
}

// Serves one stream on 127.0.0.1: after the request it sends `blocks`, one every `interval` (back
// to back when it is zero), and notes when each went out. A caster made held keeps the stream back
// after its reply until Release(), for a client that must first be ready on its other side. With a
// source table it also answers a
// request for "/" with it and closes that connection, as a caster does, for clients that read the
// table before they ask for the stream. A chunked caster answers as an NTRIP 2.0 caster does, with
// an HTTP/1.1 reply in chunked transfer encoding, and sends each block as one chunk.
class BlockCaster
{
public:
    BlockCaster(std::vector<QByteArray> blocks, std::chrono::milliseconds interval,
                QByteArray sourceTable = {}, bool held = false, bool chunked = false)
        : m_blocks(std::move(blocks)), m_interval(interval), m_sourceTable(std::move(sourceTable)),
          m_chunked(chunked), m_held(held)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~BlockCaster()
    {
        Release();
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }

    BlockCaster(const BlockCaster&) = delete;
    BlockCaster& operator=(const BlockCaster&) = delete;

    quint16 Port() const { return m_port; }

    void Release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }

    std::vector<Clock::time_point> SendTimes()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }

private:
    void Serve()
    {
        for (;;) {
            const int client = accept(m_listener, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            const QByteArray request = ReadRequest(client);
            if (request.isEmpty()) {
                close(client);
                continue;
            }
            if (!m_sourceTable.isEmpty() && request.startsWith("GET / ")) {
                SendTable(client);
                close(client);
                continue;
            }
            Stream(client);
            return;
        }
    }

    // The request up to its empty line, or what came before the client stopped sending.
    static QByteArray ReadRequest(int client)
    {
        QByteArray request;
        char chunk[4096];
        while (!request.contains("\r\n\r\n") && request.size() < 65536) {
            const ssize_t read = recv(client, chunk, sizeof chunk, 0);
            if (read <= 0) {
                break;
            }
            request.append(chunk, read);
        }
        return request;
    }

    void SendTable(int client) const
    {
        const QByteArray reply = "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 QByteArray::number(m_sourceTable.size()) + "\r\n\r\n" + m_sourceTable;
        send(client, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
    }

    void Stream(int client)
    {
        const QByteArray header =
            m_chunked ? "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" : "ICY 200 OK\r\n";
        send(client, header.constData(), static_cast<size_t>(header.size()), MSG_NOSIGNAL);
        {
            std::unique_lock lock(m_mutex);
            m_released.wait(lock, [this] { return !m_held; });
        }
        // The reply on its own, then the stream, as a caster sends them.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const QByteArray& stored : m_blocks) {
            // A chunk goes out in one send, as a block does, so that both are timed alike.
            const QByteArray block =
                m_chunked ? QByteArray::number(stored.size(), 16) + "\r\n" + stored + "\r\n" : stored;
            {
                std::lock_guard lock(m_mutex);
                m_sent.push_back(Clock::now());
            }
            if (send(client, block.constData(), static_cast<size_t>(block.size()), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(block.size())) {
                break;
            }
            if (m_interval.count() > 0) {
                std::this_thread::sleep_for(m_interval);
            }
        }
        // Hold the connection until the run is over, so that the stream is not seen as lost.
        char rest[256];
        while (recv(client, rest, sizeof rest, 0) > 0) {
        }
        close(client);
    }

    const std::vector<QByteArray> m_blocks;
    const std::chrono::milliseconds m_interval;
    const QByteArray m_sourceTable;
    const bool m_chunked;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_held;
    std::vector<Clock::time_point> m_sent;
};

} // namespace bench
