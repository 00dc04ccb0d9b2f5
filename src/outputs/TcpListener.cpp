#include "TcpListener.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace outputs {

namespace {

std::error_code LastError()
{
    return {errno, std::generic_category()};
}

} // namespace

TcpListener::~TcpListener()
{
    Close();
}

std::error_code TcpListener::Listen(const platform::HostAddress& address)
{
    Close();
    const int descriptor = ::socket(address.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return LastError();
    }
    // A server started again at once must not wait for its last connections' TIME_WAIT; on Linux
    // this still lets no second listener share the port.
    const int on = 1;
    ::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    platform::HostAddress bound;
    bound.length = sizeof bound.storage;
    if (::bind(descriptor, address.Get(), address.length) != 0 || ::listen(descriptor, SOMAXCONN) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound.storage), &bound.length) != 0) {
        const std::error_code error = LastError();
        ::close(descriptor);
        return error;
    }
    m_descriptor = descriptor;
    m_address = bound;
    return {};
}

void TcpListener::Close()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
}

TcpAccepted TcpListener::Accept()
{
    TcpAccepted accepted;
    accepted.descriptor = ::accept4(m_descriptor, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted.descriptor < 0) {
        accepted.error = LastError();
        return accepted;
    }
    // Each chunk goes out as it comes: a receiver wants its corrections now, not with the next.
    const int on = 1;
    ::setsockopt(accepted.descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return accepted;
}

} // namespace outputs
