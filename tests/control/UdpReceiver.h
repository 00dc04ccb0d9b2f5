#pragma once

#include <QByteArray>

#include <cstdint>

namespace test {

// A UDP socket on 127.0.0.1 at a port that the kernel picks, which keeps every datagram's bytes in
// the order they came. It has no thread of its own, so that a test may start a program after it
// (ThreadSanitizer refuses threads after a fork made from a process with threads): the datagrams
// wait in the socket's buffer and are taken with each call, from the test's thread.
class UdpReceiver
{
public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    uint16_t Port() const { return m_port; }
    QByteArray Received();
    qsizetype ReceivedSize();
    // The size of the largest datagram so far.
    qsizetype LargestDatagram();

private:
    void TakeWaiting();

    int m_socket = -1;
    uint16_t m_port = 0;
    QByteArray m_received;
    qsizetype m_largest = 0;
};

} // namespace test
