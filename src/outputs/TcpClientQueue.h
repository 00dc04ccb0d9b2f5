#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <vector>

namespace outputs {

// The bytes that wait for one TCP client, up to a limit. The bytes taken out for sending count
// against the limit until the kernel has them, so the limit bounds how far the client is behind,
// not only what waits here. Not locked by itself: the server guards it.
class TcpClientQueue
{
public:
    explicit TcpClientQueue(size_t limit) : m_limit(limit) {}

    // Appends the whole chunk, or nothing when the client would then be behind by more than the
    // limit: a client never gets half a chunk.
    [[nodiscard]] bool Append(QByteArrayView chunk);
    bool HasQueued() const { return !m_queued.empty(); }
    // Hands everything queued to the sender in exchange for its buffer, whose bytes are all sent,
    // so that neither side allocates anew for each batch.
    void TakeInto(std::vector<char>& sending);
    // The kernel took `count` of the bytes taken out.
    void Delivered(size_t count);
    // Forgets what waits: the client is gone.
    void Clear();

private:
    const size_t m_limit;
    std::vector<char> m_queued;
    size_t m_inFlight = 0; // taken out and not yet delivered
};

} // namespace outputs
