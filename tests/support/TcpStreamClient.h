#pragma once

#include <QByteArray>

#include <cstdint>
#include <mutex>
#include <thread>

namespace test {

// A client of a TCP server on loopback that takes what the server sends: read by a thread of its
// own from StartReading on, or left unread, as a client that is stuck.
class TcpStreamClient
{
public:
    enum class Reading
    {
        Now,
        Later, // nothing is read until StartReading
    };
    enum class End
    {
        Open,
        Closed, // the server closed the connection
        Reset,  // the server reset it, or it failed
    };
    enum class HangUp
    {
        Close,
        Reset,
    };

    // Connects to `host` (numeric, IPv4 or IPv6) at `port`; `receiveBuffer` > 0 makes the socket's
    // receive buffer that small, so that an unread client fills up soon.
    TcpStreamClient(const char* host, uint16_t port, Reading reading, int receiveBuffer = 0);
    ~TcpStreamClient();
    TcpStreamClient(const TcpStreamClient&) = delete;
    TcpStreamClient& operator=(const TcpStreamClient&) = delete;

    bool Connected() const { return m_socket >= 0; }
    void StartReading();
    // Ends the connection from this side; only while nothing is read.
    void Leave(HangUp how);
    // Sends `bytes` to the server, as a client that talks back.
    void Send(const QByteArray& bytes);
    // Half-closes the connection: the client sends no more, and still reads.
    void StopSending();

    qsizetype ReceivedSize() const;
    QByteArray Received() const;
    End Ended() const;

private:
    void Read();

    int m_socket = -1;
    const int m_stop; // eventfd that ends the reading thread at once
    std::thread m_reader;
    mutable std::mutex m_lock;
    QByteArray m_received; // under m_lock
    End m_end = End::Open; // under m_lock
};

} // namespace test
