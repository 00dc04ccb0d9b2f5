#pragma once

#include "rtcm/SecondBins.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace rtcm {

// The bytes of a stream over the last ten seconds, in one-second bins, and when the last came.
class DataRate
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kWindowSeconds = 10;

    void Add(int64_t bytes, Clock::time_point at);
    void Reset();
    // Bytes per second over the last kWindowSeconds before `now` (over the time since the first
    // byte while that is shorter); 0 before any byte.
    double BytesPerSecond(Clock::time_point now) const;
    // The bytes of the last kWindowSeconds before `now`.
    double BytesInWindow(Clock::time_point now) const;
    std::optional<Clock::time_point> LastByteAt() const { return m_last; }

private:
    SecondBins<kWindowSeconds + 1> m_bins;
    std::optional<Clock::time_point> m_start;
    std::optional<Clock::time_point> m_last;
};

} // namespace rtcm
