/*
 * Limits a client's backlog as queued bytes plus those in flight, so TakeInto alone frees no room.
 */
#include "TcpClientQueue.h"

namespace outputs {

bool TcpClientQueue::Append(QByteArrayView chunk)
{
    const auto size = static_cast<size_t>(chunk.size());
    if (m_queued.size() + m_inFlight + size > m_limit) {
        return false;
    }
    m_queued.insert(m_queued.end(), chunk.begin(), chunk.end());
    return true;
}

void TcpClientQueue::TakeInto(std::vector<char>& sending)
{
    sending.clear();
    sending.swap(m_queued);
    m_inFlight += sending.size();
}

void TcpClientQueue::Delivered(size_t count)
{
    // Stops at zero, because the unsigned count would otherwise wrap to a huge value.
    m_inFlight -= count < m_inFlight ? count : m_inFlight;
}

void TcpClientQueue::Clear()
{
    m_queued.clear();
    m_inFlight = 0;
}

} // namespace outputs
