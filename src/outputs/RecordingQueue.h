#pragma once

#include "RecordingFileName.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace outputs {

// Bytes of one period, in the order that they came.
struct RecordingBatch
{
    RecordingPeriod period;
    QByteArray bytes;
};

// The bytes between the feeder and the recorder's thread, no more than a limit of them: a chunk
// that does not fit while the disk is slow is lost and counted, and the feeder never waits for the
// disk. It takes chunks only between Start() and Finish() or Refuse().
class RecordingQueue
{
public:
    RecordingQueue(qsizetype limit, std::chrono::milliseconds gather) : m_limit(limit), m_gather(gather) {}

    void Start();
    void Push(RecordingPeriod period, QByteArrayView chunk);
    // Waits until bytes wait or no more can come, then gathers what comes for the gather time (or
    // until half the limit waits); the batches that waited, in order, merged by period. Empty only
    // once the queue has finished or refuses and nothing waits.
    std::deque<RecordingBatch> Take();
    // Takes no more chunks; what waits is still taken.
    void Finish();
    // Takes no more chunks and drops what waits, counted as lost with `unwritten` bytes more.
    void Refuse(qint64 unwritten);

    qint64 Lost() const { return m_lost.load(std::memory_order_relaxed); }

private:
    enum class State
    {
        NotStarted,
        Taking,
        Finishing,
        Refusing,
    };

    const qsizetype m_limit;
    const std::chrono::milliseconds m_gather;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    State m_state = State::NotStarted;
    std::deque<RecordingBatch> m_batches;
    qsizetype m_waiting = 0; // bytes in m_batches
    std::atomic<qint64> m_lost{0};
};

} // namespace outputs
