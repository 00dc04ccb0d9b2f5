#include "Pause.h"

namespace platform {

bool Pauses::Pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    if (duration <= std::chrono::milliseconds::zero()) {
        return !m_interrupted;
    }
    // A monotonic clock: a change of the wall clock neither ends a pause early nor stretches it.
    const auto until = std::chrono::steady_clock::now() + duration;
    return !m_wake.wait_until(lock, until, [this] { return m_interrupted; });
}

void Pauses::Interrupt()
{
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
    }
    m_wake.notify_all();
}

void Pauses::Resume()
{
    std::lock_guard lock(m_mutex);
    m_interrupted = false;
}

} // namespace platform
