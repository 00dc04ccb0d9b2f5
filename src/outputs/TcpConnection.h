#pragma once

#include "TcpClientQueue.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace outputs {

// One accepted client's socket: what the client sends is read and dropped (by the server's thread),
// and the stream goes out to it as fast as the kernel takes it, never waiting. The server guards
// its sends and its outgoing bytes with its lock.
class TcpConnection
{
public:
    // Takes over `descriptor`, a non-blocking stream socket.
    explicit TcpConnection(int descriptor);
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    enum class Input
    {
        Open,  // the client may still send
        Ended, // it has finished sending; a client that only half-closed still reads
        Failed,
    };

    int Descriptor() const { return m_descriptor; }
    bool InputOpen() const { return m_input == Input::Open; }
    // Reads and drops all that the client has sent so far.
    Input DiscardInput();

    // Bytes taken from the queue and not yet sent.
    bool HasOutgoing() const { return m_sent < m_outgoing.size(); }
    // Takes the queue's bytes as the next to send; call it under the queue's lock, once the
    // bytes before are sent.
    void Refill(TcpClientQueue& queue);
    // Sends what the kernel takes now of the bytes taken: how many, or nothing when the client
    // has gone.
    std::optional<size_t> SendOutgoing();
    // Sends what the kernel takes now of `bytes`, with nothing outgoing before them: how many, or
    // nothing when the client has gone.
    std::optional<size_t> SendNow(QByteArrayView bytes);

    // Makes the close a reset, for a client dropped as too slow: its unsent bytes are lost anyway,
    // and the kernel then keeps nothing for it.
    void ResetOnClose();

private:
    const int m_descriptor;
    Input m_input = Input::Open;
    std::vector<char> m_outgoing;
    size_t m_sent = 0;
};

} // namespace outputs
