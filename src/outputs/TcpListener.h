#pragma once

#include "platform/HostLookup.h"

#include <system_error>

namespace outputs {

// What the listener's Accept gave: a new client's descriptor (non-blocking, the caller's to
// close), or the error that kept it.
struct TcpAccepted
{
    int descriptor = -1;
    std::error_code error;
};

// The TCP server's listening socket.
class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens at `address` (port 0: one the system picks). The error when it cannot, as bind or
    // listen gave it.
    [[nodiscard]] std::error_code Listen(const platform::HostAddress& address);
    void Close();

    int Descriptor() const { return m_descriptor; }
    // Where it listens, with the port that the system chose.
    const platform::HostAddress& Address() const { return m_address; }
    // The next waiting connection, without waiting for one.
    TcpAccepted Accept();

private:
    int m_descriptor = -1;
    platform::HostAddress m_address;
};

} // namespace outputs
