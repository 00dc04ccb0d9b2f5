#pragma once

#include <QByteArray>

#include <cstdint>
#include <mutex>
#include <thread>

namespace test {

// A UDP socket on 127.0.0.1 at a port that the kernel picks, read by a thread of its own for as
// long as it lives; it keeps every datagram's bytes, in the order they came.
class UdpReceiver
{
public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    uint16_t Port() const { return m_port; }
    QByteArray Received() const;
    qsizetype ReceivedSize() const;
    // The size of the largest datagram so far.
    qsizetype LargestDatagram() const;

private:
    void Read();

    int m_socket = -1;
    const int m_stop; // eventfd that ends the reading thread at once
    uint16_t m_port = 0;
    mutable std::mutex m_lock;
    QByteArray m_received;   // under m_lock
    qsizetype m_largest = 0; // under m_lock
    std::thread m_reader;
};

} // namespace test
