#pragma once

#include <QThread>

#include <chrono>

namespace platform {

// No pause at all for a duration of zero or less: no sleep that would only yield the thread, and
// none of the near-endless one that a negative count would become.
inline void Pause(std::chrono::milliseconds duration)
{
    if (duration <= std::chrono::milliseconds::zero()) {
        return;
    }
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}

} // namespace platform
