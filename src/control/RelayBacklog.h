#pragma once

#include <chrono>
#include <cstdint>

// Whether the relay falls behind the stream. A full receive is no sign of it on its own: at no
// pause the next receive follows at once, and a burst that the caster sent in one go drains within
// moments. The relay is behind when, receive after receive, a full buffer's worth more is already
// waiting, for longer than a burst lasts.
class RelayBacklog
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr auto kBehindAfter = std::chrono::seconds(1);

    explicit RelayBacklog(int32_t bufferSize) : m_bufferSize(bufferSize) {}

    // A receive at `at` took `received` bytes and left `waiting` behind it. True while the relay
    // is behind.
    bool Note(int32_t received, int32_t waiting, Clock::time_point at)
    {
        if (received < m_bufferSize || waiting < m_bufferSize) {
            m_inBacklog = false;
            return false;
        }
        if (!m_inBacklog) {
            m_inBacklog = true;
            m_since = at;
        }
        return at - m_since >= kBehindAfter;
    }

private:
    int32_t m_bufferSize;
    bool m_inBacklog = false;
    Clock::time_point m_since{}; // the first receive of the backlog now seen
};
