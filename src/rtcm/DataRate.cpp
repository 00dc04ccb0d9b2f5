#include "rtcm/DataRate.h"

#include <algorithm>

namespace rtcm {

namespace {

int64_t WholeSeconds(DataRate::Clock::duration elapsed)
{
    return std::chrono::floor<std::chrono::seconds>(elapsed).count();
}

} // namespace

void DataRate::Add(int64_t bytes, Clock::time_point at)
{
    if (bytes <= 0) {
        return;
    }
    if (!m_start) {
        m_start = at;
    }
    m_bins.Add(WholeSeconds(at - *m_start), bytes);
    m_last = m_last ? std::max(*m_last, at) : at;
}

void DataRate::Reset()
{
    *this = DataRate();
}

// The bins are whole seconds from the first byte; the oldest one that the window reaches into
// counts with the share of its second that lies in the window, as if its bytes had come evenly.
double DataRate::BytesInWindow(Clock::time_point now) const
{
    if (!m_start || now < *m_start) {
        return 0;
    }
    const double elapsed = std::chrono::duration<double>(now - *m_start).count();
    const int64_t nowBin = WholeSeconds(now - *m_start);
    const double intoBin = elapsed - static_cast<double>(nowBin);
    const int64_t oldest = nowBin - kWindowSeconds;
    return (1 - intoBin) * static_cast<double>(m_bins.At(oldest)) +
           static_cast<double>(m_bins.Sum(oldest + 1, nowBin));
}

double DataRate::BytesPerSecond(Clock::time_point now) const
{
    if (!m_start || now < *m_start) {
        return 0;
    }
    const double elapsed = std::chrono::duration<double>(now - *m_start).count();
    // At least a second, so that the first chunk alone does not show as a burst.
    const double seconds = std::clamp(elapsed, 1.0, static_cast<double>(kWindowSeconds));
    return BytesInWindow(now) / seconds;
}

} // namespace rtcm
