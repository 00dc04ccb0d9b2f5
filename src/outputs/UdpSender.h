#pragma once

#include "platform/HostLookup.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace outputs {

// The most stream bytes in one datagram: with the headers it stays within an Ethernet frame's
// 1500 bytes, also over IPv6 and a tunnel, so no datagram is fragmented on its way.
inline constexpr qsizetype kMaxDatagramSize = 1400;

struct UdpOpenResult
{
    enum class Outcome
    {
        Open,
        NotHostPort,  // the text is no "host:port" with a port from 1 to 65535
        NameNotFound, // the resolver knows no address of the host
        LookupFailed, // the resolver could not answer
        CannotSend,   // no socket reaches any of the host's addresses: `text` gives the reason
    };
    Outcome outcome = Outcome::NotHostPort;
    // For the status line: "UDP destination nowhere.example:5000 not found: Name or service not known".
    QString text;
};

struct UdpCounters
{
    int64_t datagramsSent = 0;
    int64_t bytesSent = 0;
    int64_t datagramsLost = 0; // not taken by the kernel when they were sent
};

// Sends the stream to one UDP destination, each chunk as datagrams of kMaxDatagramSize bytes at
// most, in order. A datagram that the kernel will not take at once is lost and counted, so that
// Feed never waits. Feed, Counters and Close may come from any thread; Open from the owner's.
class UdpSender
{
public:
    UdpSender() = default;
    ~UdpSender();
    UdpSender(const UdpSender&) = delete;
    UdpSender& operator=(const UdpSender&) = delete;

    // Closes what was open, then reads `destination` as "host:port" ("192.0.2.1:5000",
    // "[2001:db8::5]:5000", "base.example:5000"); a name is looked up once, here, with `lookup`.
    [[nodiscard]] UdpOpenResult Open(const QString& destination,
                                     const platform::HostLookup& lookup = platform::LookupHost);
    void Feed(QByteArrayView chunk);
    UdpCounters Counters() const;
    void Close();

private:
    mutable std::mutex m_lock; // keeps Close from releasing the socket while Feed uses it
    int m_socket = -1;         // under m_lock
    std::atomic<int64_t> m_datagramsSent{0};
    std::atomic<int64_t> m_bytesSent{0};
    std::atomic<int64_t> m_datagramsLost{0};
};

} // namespace outputs
