#include "rtcm/DataRate.h"

#include <algorithm>

namespace rtcm {

namespace {

constexpr int kBins = DataRate::kWindowSeconds + 1;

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
    // A time before the last bin's goes into that bin, so that no bin is written twice over.
    const int64_t bin = std::max(WholeSeconds(at - *m_start), m_lastBin);
    for (int64_t stale = std::max(m_lastBin + 1, bin - kBins + 1); stale <= bin; ++stale) {
        m_bins[stale % kBins] = 0;
    }
    m_lastBin = bin;
    m_bins[bin % kBins] += bytes;
    m_last = m_last ? std::max(*m_last, at) : at;
}

void DataRate::Reset()
{
    *this = DataRate();
}

// The bins are whole seconds from the first byte; the oldest one that the window reaches into
// counts with the share of its second that lies in the window, as if its bytes had come evenly.
double DataRate::BytesPerSecond(Clock::time_point now) const
{
    if (!m_start || now < *m_start) {
        return 0;
    }
    const double elapsed = std::chrono::duration<double>(now - *m_start).count();
    const int64_t nowBin = WholeSeconds(now - *m_start);
    const double intoBin = elapsed - static_cast<double>(nowBin);
    double bytes = 0;
    for (int64_t bin = std::max<int64_t>(0, nowBin - kWindowSeconds); bin <= nowBin; ++bin) {
        // Bins after the last written are empty; those before its window hold newer seconds.
        if (bin > m_lastBin || bin <= m_lastBin - kBins) {
            continue;
        }
        const double share = bin == nowBin - kWindowSeconds ? 1 - intoBin : 1;
        bytes += share * static_cast<double>(m_bins[bin % kBins]);
    }
    // At least a second, so that the first chunk alone does not show as a burst.
    const double seconds = std::clamp(elapsed, 1.0, static_cast<double>(kWindowSeconds));
    return bytes / seconds;
}

} // namespace rtcm
