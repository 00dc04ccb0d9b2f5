#include "rtcm/MessageTypeCounts.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace rtcm {

namespace {

bool TypeBefore(const MessageTypeCounts::Entry& entry, int type)
{
    return entry.first < type;
}

} // namespace

// Whole seconds from the start, so that a message every ten seconds counts six in any minute,
// never five or seven: a rate over the time since the first message of a type would make a
// burst (32 ephemerides sent together) look like many a second.
std::optional<double> MessageTypeCount::PerSecond(Clock::time_point start, Clock::time_point now) const
{
    if (count < 2 || now < start) {
        return std::nullopt;
    }
    const int64_t nowSecond = std::chrono::floor<std::chrono::seconds>(now - start).count();
    const int64_t inWindow = seconds.Sum(nowSecond - kRateSeconds + 1, nowSecond);
    const double elapsed = std::chrono::duration<double>(now - start).count();
    return static_cast<double>(inWindow) / std::clamp(elapsed, 1.0, static_cast<double>(kRateSeconds));
}

MessageTypeCount& MessageTypeCounts::operator[](int type)
{
    auto place = std::lower_bound(m_entries.begin(), m_entries.end(), type, TypeBefore);
    if (place == m_entries.end() || place->first != type) {
        // Inserting at that place keeps the order but may move entries, so references handed out
        // earlier become invalid.
        place = m_entries.insert(place, Entry{type, {}});
    }
    return place->second;
}

const MessageTypeCount& MessageTypeCounts::at(int type) const
{
    const auto place = std::lower_bound(m_entries.begin(), m_entries.end(), type, TypeBefore);
    if (place == m_entries.end() || place->first != type) {
        throw std::out_of_range("message type not seen");
    }
    return place->second;
}

} // namespace rtcm
