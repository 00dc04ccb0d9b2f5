/*
 * Sends a byte stream as UDP datagrams to one destination. Open parses the text, resolves the host
 * unless it is numeric, and keeps the first socket that connects; Feed then cuts each chunk into
 * datagrams and counts them as sent or lost. The lock guards the socket between Feed, Open and
 * Close, and a closed sender ignores what it is fed.
 */
#include "UdpSender.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace outputs {

namespace {

struct Destination
{
    QByteArray host;
    uint16_t port = 0;
};

// "host:port", with an IPv6 address in brackets; nothing for any other text.
std::optional<Destination> SplitDestination(const QString& text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    QByteArray host;
    QByteArray port;
    if (bytes.startsWith('[')) {
        const qsizetype close = bytes.indexOf(']');
        // The colon must follow the bracket directly. In "[::1]:2102" the bracket is at 4 and the
        // colon at 5, so the host is the 3 bytes from 1 and the port starts at 6; "[::1]" alone is
        // refused.
        if (close < 0 || bytes.indexOf(':', close) != close + 1) {
            return std::nullopt;
        }
        host = bytes.sliced(1, close - 1);
        port = bytes.sliced(close + 2);
    } else {
        const qsizetype colon = bytes.lastIndexOf(':');
        if (colon < 0 || bytes.indexOf(':') != colon) {
            return std::nullopt; // no port, or a bare IPv6 address whose port cannot be told apart
        }
        host = bytes.first(colon);
        port = bytes.sliced(colon + 1);
    }
    const bool digits =
        !port.isEmpty() && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
    // An overflowing number converts to 0 and is refused with port 0. The length check also
    // refuses extra leading zeros: "00080" gives 80, "000080" gives nothing.
    const uint value = digits ? port.toUInt() : 0;
    if (host.isEmpty() || value == 0 || value > 65535 || port.size() > 5) {
        return std::nullopt;
    }
    return Destination{host, static_cast<uint16_t>(value)};
}

QString Named(const QString& destination, const QString& what)
{
    return QStringLiteral("UDP destination %1 %2").arg(destination.trimmed(), what);
}

} // namespace

UdpSender::~UdpSender()
{
    Close();
}

UdpOpenResult UdpSender::Open(const QString& destination, const platform::HostLookup& lookup)
{
    Close();
    const std::optional<Destination> split = SplitDestination(destination);
    if (!split) {
        return {UdpOpenResult::Outcome::NotHostPort, Named(destination, QStringLiteral("is not host:port"))};
    }
    platform::HostLookupResult found;
    if (const std::optional<platform::HostAddress> numeric = platform::NumericAddress(split->host)) {
        found.outcome = platform::HostLookupResult::Outcome::Found;
        found.addresses.push_back(*numeric);
    } else {
        found = lookup(split->host);
    }
    if (found.outcome != platform::HostLookupResult::Outcome::Found || found.addresses.empty()) {
        // A lookup that reports success but lists no address counts as not found, not as a failed
        // lookup.
        const bool unknown = found.outcome != platform::HostLookupResult::Outcome::Failed;
        return {
            unknown ? UdpOpenResult::Outcome::NameNotFound : UdpOpenResult::Outcome::LookupFailed,
            Named(destination, (unknown ? QStringLiteral("not found: ") : QStringLiteral("not looked up: ")) +
                                   found.reason)};
    }
    // The first address that a socket can be pointed at: one of a family that this machine has no
    // route for fails at once and leaves the next.
    std::error_code error;
    for (platform::HostAddress address : found.addresses) {
        address.SetPort(split->port);
        const int socket = ::socket(address.Family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        // Connecting a UDP socket sends nothing; it fixes the peer, so that Feed can send without
        // an address and the kernel can report a refusal on this socket.
        if (socket >= 0 && ::connect(socket, address.Get(), address.length) == 0) {
            // Locked only once the socket is ready, so a slow lookup never holds up Feed. The
            // counts restart here, so a failed Open leaves the earlier ones standing.
            std::lock_guard lock(m_lock);
            m_socket = socket;
            m_datagramsSent = 0;
            m_bytesSent = 0;
            m_datagramsLost = 0;
            return {UdpOpenResult::Outcome::Open, {}};
        }
        // Taken before close, which may overwrite errno. If no address works, the last one's error
        // is reported.
        error = std::error_code(errno, std::generic_category());
        if (socket >= 0) {
            ::close(socket);
        }
    }
    return {
        UdpOpenResult::Outcome::CannotSend,
        Named(destination, QStringLiteral("cannot be sent to: ") + QString::fromStdString(error.message()))};
}

void UdpSender::Feed(QByteArrayView chunk)
{
    std::lock_guard lock(m_lock);
    if (m_socket < 0) {
        return;
    }
    // With a maximum of N, a chunk of 2N + 1 bytes goes out as N, N and 1; an empty chunk sends
    // nothing.
    for (qsizetype at = 0; at < chunk.size(); at += kMaxDatagramSize) {
        const QByteArrayView datagram = chunk.sliced(at, std::min(kMaxDatagramSize, chunk.size() - at));
        // An error may also be an earlier datagram's, refused by the destination: this one is
        // then not sent either.
        if (::send(m_socket, datagram.data(), static_cast<size_t>(datagram.size()),
                   MSG_DONTWAIT | MSG_NOSIGNAL) == datagram.size()) {
            ++m_datagramsSent;
            m_bytesSent += datagram.size();
        } else {
            // A full socket buffer counts here too: nothing is retried, and the loop goes on with
            // the next piece.
            ++m_datagramsLost;
        }
    }
}

UdpCounters UdpSender::Counters() const
{
    return {m_datagramsSent, m_bytesSent, m_datagramsLost};
}

void UdpSender::Close()
{
    std::lock_guard lock(m_lock);
    if (m_socket >= 0) {
        ::close(m_socket);
        // Makes Feed return early and keeps a second Close from closing a descriptor number that
        // may since have been reused.
        m_socket = -1;
    }
}

} // namespace outputs
