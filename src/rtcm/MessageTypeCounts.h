#pragma once

#include "rtcm/SecondBins.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace rtcm {

struct MessageTypeCount
{
    using Clock = std::chrono::steady_clock;

    static constexpr int kRateSeconds = 60;

    int64_t count = 0;
    Clock::time_point first;
    Clock::time_point last;
    // Whole seconds from the stream's first byte, for the rate over the last minute.
    SecondBins<kRateSeconds, int32_t> seconds;

    // Messages per second over the last kRateSeconds before `now`, or over the time since the
    // stream's first byte (`start`) while that is shorter, a second at least; nullopt for a type
    // seen once, which has no rate yet.
    std::optional<double> PerSecond(Clock::time_point start, Clock::time_point now) const;
};

// The message types of a stream with their counts, in the order of their numbers. A stream has a
// handful of types, so they stand in a sorted list: a std::map would bring the C++ library's tree
// code into the memory of the service for them.
class MessageTypeCounts
{
public:
    using Entry = std::pair<int, MessageTypeCount>;

    // The count of `type`, a new one of zero if the type was not seen before.
    MessageTypeCount& operator[](int type);
    // The count of a type seen before; throws std::out_of_range for another.
    const MessageTypeCount& at(int type) const;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};

} // namespace rtcm
