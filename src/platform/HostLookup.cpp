/*
 * Turns host names and numeric texts into socket addresses through getaddrinfo, and lets a caller
 * stop waiting for a look-up that takes long. An address is kept as raw socket storage, and its
 * family decides which layout the port and text accessors read. The interruptible variant runs the
 * given look-up on a detached thread, which stores its result in a shared block and then signals
 * an eventfd that the caller polls beside its own descriptor.
 */
#include "HostLookup.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// No service is passed to getaddrinfo here, so the port copied along is 0 until SetPort is called.
HostAddress FromSocketAddress(const sockaddr* address, socklen_t length)
{
    HostAddress result;
    result.length = std::min<socklen_t>(length, sizeof result.storage);
    std::memcpy(&result.storage, address, result.length);
    return result;
}

// Any other code, such as EAI_AGAIN, means that the resolver gave no answer, and LookupHost
// reports it as Failed.
bool IsNotFound(int code)
{
    switch (code) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return true;
    default:
        return false;
    }
}

// What a look-up on its own thread shares with the thread that waits for it; whichever lets go
// last frees it.
struct PendingLookup
{
    explicit PendingLookup(QByteArray name) : name(std::move(name)) {}
    ~PendingLookup()
    {
        if (done >= 0) {
            ::close(done);
        }
    }
    PendingLookup(const PendingLookup&) = delete;
    PendingLookup& operator=(const PendingLookup&) = delete;

    const QByteArray name;
    // -1 when no descriptor can be had; the destructor and the waiting side both test for that.
    const int done = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); // readable once `result` is set
    std::mutex lock;
    HostLookupResult result; // under `lock`
};

} // namespace

// An address never filled in has family 0 and zeroed storage: it reads as port 0, SetPort leaves
// it alone and Text gives nothing.
uint16_t HostAddress::Port() const
{
    if (Family() == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(&storage)->sin_port);
}

void HostAddress::SetPort(uint16_t port)
{
    if (Family() == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port = htons(port);
    } else if (Family() == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&storage)->sin_port = htons(port);
    }
}

QByteArray HostAddress::Text() const
{
    char text[INET6_ADDRSTRLEN] = {};
    const void* address = nullptr;
    if (Family() == AF_INET6) {
        address = &reinterpret_cast<const sockaddr_in6*>(&storage)->sin6_addr;
    } else if (Family() == AF_INET) {
        address = &reinterpret_cast<const sockaddr_in*>(&storage)->sin_addr;
    }
    if (address == nullptr || ::inet_ntop(Family(), address, text, sizeof text) == nullptr) {
        return {};
    }
    return QByteArray(text);
}

std::optional<HostAddress> NumericAddress(const QByteArray& text)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Makes getaddrinfo refuse a host name instead of asking a resolver.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text.constData(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    const HostAddress address = FromSocketAddress(found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    return address;
}

HostLookupResult LookupHost(const QByteArray& name)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type gives one entry per address; without it the same address would come back
    // once for each type.
    hints.ai_socktype = SOCK_STREAM;
    // No AI_ADDRCONFIG: it drops IPv6 on a machine whose only IPv6 address is ::1, and a name that
    // resolves to ::1 alone must still be reached. An address that cannot be reached fails at once.
    addrinfo* found = nullptr;
    const int code = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    HostLookupResult result;
    if (code != 0) {
        result.outcome =
            IsNotFound(code) ? HostLookupResult::Outcome::NameNotFound : HostLookupResult::Outcome::Failed;
        // For EAI_SYSTEM the cause is in errno, so it is read before another call can change it.
        result.reason =
            QString::fromLocal8Bit(code == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(code));
        return result;
    }
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6) {
            result.addresses.push_back(FromSocketAddress(entry->ai_addr, entry->ai_addrlen));
        }
    }
    ::freeaddrinfo(found);
    if (result.addresses.empty()) {
        result.outcome = HostLookupResult::Outcome::NameNotFound;
        result.reason = QString::fromLocal8Bit(::gai_strerror(EAI_NONAME));
    } else {
        result.outcome = HostLookupResult::Outcome::Found;
    }
    return result;
}

std::optional<HostLookupResult> LookupUnlessInterrupted(const HostLookup& lookup, const QByteArray& name,
                                                        int interrupt)
{
    const auto pending = std::make_shared<PendingLookup>(name);
    if (pending->done < 0) {
        return std::nullopt;
    }
    try {
        // Both captures are copies, since an interrupted caller may return and drop its own while
        // the look-up still runs. Joining instead of detaching would wait for the resolver after
        // all.
        std::thread([pending, lookup] {
            HostLookupResult result = lookup(pending->name);
            std::lock_guard lock(pending->lock);
            pending->result = std::move(result);
            // Written after the result is stored, so a woken waiter finds it complete. The counter
            // goes from 0 to 1, which makes the descriptor readable.
            const uint64_t one = 1;
            const ssize_t written = ::write(pending->done, &one, sizeof one);
            static_cast<void>(written);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the look-up runs here, and only its end can end the wait.
        return lookup(name);
    }

    pollfd watched[2] = {{pending->done, POLLIN, 0}, {interrupt, POLLIN, 0}};
    const nfds_t count = interrupt >= 0 ? 2 : 1;
    for (;;) {
        const int ready = ::poll(watched, count, -1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // The interrupt wins when both are ready, and a hang-up or error on it counts too, as any
        // event bit does.
        if (ready <= 0 || (count == 2 && watched[1].revents != 0) || watched[0].revents == 0) {
            return std::nullopt;
        }
        std::lock_guard lock(pending->lock);
        return std::move(pending->result);
    }
}

} // namespace platform
