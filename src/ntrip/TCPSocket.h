#pragma once

#include "ntrip/TlsSession.h"
#include "platform/HostLookup.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <vector>

// The one TCP connection to the caster. Its buffer carries the request, the reply, each stream
// chunk and the position sentence in turn. The class never locks m_lock by itself: callers take it.
//
// Two threads may meet on the socket: the window thread closes it (under m_lock) while a worker
// waits in recvMsg (without m_lock). Every operation therefore works on its own reference to the
// descriptor, so a close wakes the waiting thread but the number is only released once nobody
// can still pass it to the kernel; otherwise a newly opened file could be read in its place.
//
// Over TLS the same holds for the session, which lives as long as its descriptor. The relay's
// receive and the position's send may still meet on it, so every call into the session holds
// the session's own lock, and no wait does: each waits on the descriptor with the lock let go.
class TCPSocket
{
public:
    static constexpr int32_t kBufferSize = 10000;

    TCPSocket();
    virtual ~TCPSocket();

    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    // A socket for the numeric address `host` (dotted IPv4, or IPv6 without brackets); a text that
    // reads as neither gives the IPv4 address 255.255.255.255, where the connection then fails.
    bool CreateSocket(const char* host, int32_t port);
    // A socket of `address`'s family, to connect to it at the low 16 bits of `port`.
    bool CreateSocket(const platform::HostAddress& address, int32_t port);
    bool ConnectSocket(const char* host, int32_t port);
    // Closes any old socket and tries each address in turn until one accepts, all of them within
    // m_connectLimit: each gets an equal share of the time still left, so one that never answers
    // leaves time for the next, and one refused at once leaves its share to the rest. False when
    // none accepted, at once on Interrupt(); the last socket tried stays open, not connected.
    bool ConnectSocket(const std::vector<platform::HostAddress>& addresses, int32_t port);
    // Looks `name` up with `lookup` for the connection about to be made, ending at once on
    // Interrupt() (nothing then). Call it with m_lock held, as ConnectSocket.
    std::optional<platform::HostLookupResult> LookUp(const platform::HostLookup& lookup,
                                                     const QByteArray& name);
    void CloseSocket();
    bool recvMsg();
    // The m_length bytes that the last receive left in m_buffer.
    QByteArrayView Received() const { return QByteArrayView(m_buffer, m_length); }
    // Receives more of what recvMsg began, behind the m_length bytes already in m_buffer, waiting
    // until `deadline` at most. False when nothing more came or the buffer is full.
    bool ReceiveMore(std::chrono::steady_clock::time_point deadline);
    // Keeps `length` bytes for the next recvMsg, which then gives them as its chunk without
    // waiting: the stream bytes that came in one block with the caster's reply. A new connection
    // or a close drops them.
    void Unread(const char* data, int32_t length);
    // The bytes that have arrived and wait for the next receive: the kernel's queue (over TLS, its
    // records as they came), and those that Unread kept.
    int32_t WaitingBytes() const;
    bool sendMsg();
    bool sendData(const char* data, int32_t length);
    bool SetNonBlocking();
    bool WaitReadable(int32_t seconds);
    bool WaitConnected(int32_t seconds);
    // Runs the TLS handshake on the connection just made, checking the certificate against `host`
    // (the caster text's host: a name, or a dotted address, checked against the address connected
    // to); from then on every receive and send goes through TLS. A refusal closes the socket. Ends
    // at once on Interrupt().
    TlsHandshake StartTls(const QString& host);

    // Ends a running WaitConnected or WaitReadable at once (not ready), from any thread and
    // without m_lock, so that Stop need not wait out a connection attempt for the lock. Every
    // wait fails at once until the next CloseSocket, which is what the stopping thread calls next.
    void Interrupt();

    std::atomic<int> m_socket{-1};
    // The address of the last socket made, with its port.
    platform::HostAddress m_serverAddr;
    // How long ConnectSocket may take for all of the caster's addresses together. Tests shorten it.
    std::chrono::milliseconds m_connectLimit{std::chrono::seconds(10)};
    // A stream that sends nothing for this long has gone; tests shorten it.
    std::atomic<std::chrono::milliseconds> m_receiveLimit{std::chrono::seconds(20)};
    // A TLS handshake not done within this long failed; tests shorten it.
    std::atomic<std::chrono::milliseconds> m_handshakeLimit{std::chrono::seconds(10)};
    char m_buffer[kBufferSize + 1] = {};
    int32_t m_length = 0;
    std::atomic<bool> m_connected{false};
    std::mutex m_lock;

private:
    class Descriptor;
    using DescriptorRef = std::shared_ptr<const Descriptor>;

    DescriptorRef Current() const;
    void Release();
    bool Wait(const Descriptor& descriptor, int32_t seconds, short events);
    bool WaitUntil(const Descriptor& descriptor, std::chrono::steady_clock::time_point deadline,
                   short events);
    void ClearInterrupt();
    bool InterruptPending() const;
    // Connects the new socket of m_serverAddr, waiting until `deadline` at most.
    bool ConnectCreated(std::chrono::steady_clock::time_point deadline);
    // Receives into `into` what comes until `deadline`, through TLS once it has begun: what recv
    // gives (0 when the connection has ended), or nothing when nothing came in time.
    std::optional<ssize_t> Receive(const Descriptor& descriptor, char* into, int32_t size,
                                   std::chrono::steady_clock::time_point deadline);
    // Sends through TLS; nothing when the connection has no TLS session.
    std::optional<bool> SendTls(const Descriptor& descriptor, const char* data, int32_t length);

    mutable std::mutex m_descriptorLock; // guards m_descriptor and m_unread; never held for a wait
    DescriptorRef m_descriptor;
    QByteArray m_unread;
    const int m_interrupt; // eventfd; readable while an interrupt is pending
};
