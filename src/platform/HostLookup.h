#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <vector>

namespace platform {

// One address of a host as the socket calls take it, IPv4 or IPv6, with a port (0 until one is set).
struct HostAddress
{
    sockaddr_storage storage{};
    socklen_t length = 0;

    int Family() const { return storage.ss_family; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    uint16_t Port() const;
    void SetPort(uint16_t port);
    // The address's numeric text without the port: "192.0.2.1", "2001:db8::5".
    QByteArray Text() const;
};

// The address that a numeric text names ("192.0.2.1", "::1"), read without asking a resolver;
// nothing for any other text.
std::optional<HostAddress> NumericAddress(const QByteArray& text);

// What a look-up found: every address of the name, in the resolver's order of preference.
struct HostLookupResult
{
    enum class Outcome
    {
        Found,        // `addresses` holds one at least
        NameNotFound, // the resolver knows no address of the name
        Failed,       // the resolver could not answer (no name server reached, out of memory, ...)
    };
    Outcome outcome = Outcome::Failed;
    std::vector<HostAddress> addresses;
    QString reason; // when not found: the resolver's own words (gai_strerror)
};

// Looks `name` up for a TCP connection, IPv4 and IPv6 alike. Blocks until the resolver answers.
HostLookupResult LookupHost(const QByteArray& name);

using HostLookup = std::function<HostLookupResult(const QByteArray& name)>;

// Runs `lookup` for `name` on a thread of its own and waits until it answers or `interrupt` (a
// descriptor; -1 for none) becomes readable. Nothing when interrupted: the look-up then ends on
// its own thread, unheard, since no resolver call can be cut short.
std::optional<HostLookupResult> LookupUnlessInterrupted(const HostLookup& lookup, const QByteArray& name,
                                                        int interrupt);

} // namespace platform
