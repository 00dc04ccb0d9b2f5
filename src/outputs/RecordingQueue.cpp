#include "RecordingQueue.h"

namespace outputs {

void RecordingQueue::Start()
{
    const std::lock_guard lock(m_mutex);
    m_state = State::Taking;
}

void RecordingQueue::Push(RecordingPeriod period, QByteArrayView chunk)
{
    if (chunk.isEmpty()) {
        return;
    }
    bool wasEmpty = false;
    bool crossedHalf = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_state != State::Taking) {
            return;
        }
        if (chunk.size() > m_limit - m_waiting) {
            // The whole chunk, never a part: what is recorded stays the stream's own chunks.
            m_lost.fetch_add(chunk.size(), std::memory_order_relaxed);
            return;
        }
        wasEmpty = m_batches.empty();
        if (wasEmpty || !(m_batches.back().period == period)) {
            m_batches.push_back({period, QByteArray()});
        }
        m_batches.back().bytes.append(chunk);
        m_waiting += chunk.size();
        crossedHalf = m_waiting >= m_limit / 2 && m_waiting - chunk.size() < m_limit / 2;
    }
    // The thread sleeps without end only on an empty queue, so the first chunk wakes it; while it
    // gathers, only a queue half full does.
    if (wasEmpty || crossedHalf) {
        m_wake.notify_one();
    }
}

std::deque<RecordingBatch> RecordingQueue::Take()
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [this] { return !m_batches.empty() || m_state != State::Taking; });
    if (m_gather.count() > 0) {
        m_wake.wait_for(lock, m_gather,
                        [this] { return m_state != State::Taking || m_waiting >= m_limit / 2; });
    }
    std::deque<RecordingBatch> taken;
    taken.swap(m_batches);
    m_waiting = 0;
    return taken;
}

void RecordingQueue::Finish()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_state == State::Taking) {
            m_state = State::Finishing;
        }
    }
    m_wake.notify_one();
}

void RecordingQueue::Refuse(qint64 unwritten)
{
    {
        const std::lock_guard lock(m_mutex);
        m_state = State::Refusing;
        m_lost.fetch_add(unwritten + m_waiting, std::memory_order_relaxed);
        m_batches.clear();
        m_waiting = 0;
    }
    m_wake.notify_one();
}

} // namespace outputs
