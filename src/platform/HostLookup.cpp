/*
 * Asks the system resolver for a name's IPv4 addresses and writes the first one as dotted text.
 */
#include "HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

std::optional<QByteArray> LookupIPv4(const QByteArray& name)
{
    addrinfo hints{};
    // With AF_INET asked for, the results carry a sockaddr_in, which the cast below relies on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool ok = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    freeaddrinfo(found);
    if (!ok) {
        return std::nullopt;
    }
    return QByteArray(text);
}

} // namespace platform
