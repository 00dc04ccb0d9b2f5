#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

// The pauses of a run's steps, which Stop ends at once: Interrupt() ends every pause under way and
// every later one until Resume(), so that a worker never sleeps through a stop or a signal.
class Pauses
{
public:
    // Waits `duration`; false when interrupted. No wait at all for a duration of zero or less.
    bool Pause(std::chrono::milliseconds duration);
    void Interrupt();
    void Resume();

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_interrupted = false;
};

} // namespace platform
