#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace rtcm {

// Counts in whole-second bins, the latest `Seconds` of them: second n is the n-th whole second
// from a start that the owner keeps. A count for a second before the latest goes into the
// latest's bin, so that no bin is written twice over.
template <int Seconds, typename Count = int64_t> class SecondBins
{
public:
    void Add(int64_t second, Count count)
    {
        second = std::max(second, m_latest);
        for (int64_t stale = std::max(m_latest + 1, second - Seconds + 1); stale <= second; ++stale) {
            m_bins[Index(stale)] = 0;
        }
        m_latest = second;
        m_bins[Index(second)] += count;
    }

    // The count of `second`; 0 for a second after the latest and for one no longer held.
    Count At(int64_t second) const
    {
        if (second < 0 || second > m_latest || second <= m_latest - Seconds) {
            return 0;
        }
        return m_bins[Index(second)];
    }

    // The counts of the seconds from `first` to `last`, both included.
    int64_t Sum(int64_t first, int64_t last) const
    {
        int64_t sum = 0;
        for (int64_t second = std::max(first, m_latest - Seconds + 1); second <= std::min(last, m_latest);
             ++second) {
            sum += At(second);
        }
        return sum;
    }

private:
    static std::size_t Index(int64_t second) { return static_cast<std::size_t>(second % Seconds); }

    std::array<Count, Seconds> m_bins{};
    int64_t m_latest = 0;
};

} // namespace rtcm
