#pragma once

#include <QThread>

#include <chrono>

namespace platform {

inline void Pause(std::chrono::milliseconds duration)
{
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}

} // namespace platform
