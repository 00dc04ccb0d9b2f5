/*
 * Holds at most one timer id, 0 meaning none.
 */
#include "WindowTimer.h"

namespace platform {

void WindowTimer::Start(std::chrono::milliseconds period)
{
    // Otherwise the old timer would run on with its id lost.
    Kill();
    m_id = m_window->startTimer(period);
}

void WindowTimer::Kill()
{
    if (m_id != 0) {
        m_window->killTimer(m_id);
        m_id = 0;
    }
}

} // namespace platform
