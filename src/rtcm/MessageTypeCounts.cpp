/*
 * Keeps the entries sorted by type and free of duplicates: both look-ups binary-search for the
 * first entry not below the type, then compare it.
 */
#include "rtcm/MessageTypeCounts.h"

#include <algorithm>
#include <stdexcept>

namespace rtcm {

namespace {

bool TypeBefore(const MessageTypeCounts::Entry& entry, int type)
{
    return entry.first < type;
}

} // namespace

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
