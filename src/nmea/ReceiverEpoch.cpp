/*
 * Chooses among the GGAs of one epoch, keeping one choice to show and one that may be sent, both
 * ranked in the same order. The caller asks EndsBy before it adds a GGA, since AddGga does not
 * look at the time itself. IsDecided then tells whether the choice can be used before the epoch
 * ends.
 */
#include "nmea/ReceiverEpoch.h"

#include <tuple>

namespace nmea {

namespace {

// The fix qualities from worst to best; one that is not named ranks with manual and simulated.
int QualityRank(int quality)
{
    switch (quality) {
    case 0: // no fix
        return 0;
    case 6: // dead reckoning
        return 2;
    case 1: // single
        return 3;
    case 2: // DGPS
    case 3: // PPS
        return 4;
    case 5: // RTK float
        return 5;
    case 4: // RTK fixed
        return 6;
    default:
        return 1;
    }
}

auto Rank(const ReceiverGga& gga)
{
    // Tuples compare from the left, so a combined GGA without a fix outranks one system's RTK
    // fixed. A missing satellite count ranks below zero satellites.
    return std::tuple(gga.combined, QualityRank(gga.fix.quality), gga.fix.satellites.value_or(-1));
}

} // namespace

bool IsBetterFix(const ReceiverGga& a, const ReceiverGga& b)
{
    // Strictly greater: of two equal fixes the one that came first stays.
    return Rank(a) > Rank(b);
}

bool ReceiverEpoch::EndsBy(std::optional<UtcTime> time, bool gga) const
{
    if (gga) {
        return !time || !m_time || *time != *m_time;
    }
    return time && (!m_time || IsLater(*time, *m_time));
}

void ReceiverEpoch::AddGga(const ReceiverGga& gga, QByteArrayView talker, bool sendable)
{
    m_talkers.Add(talker);
    if (gga.fix.quality > 0) {
        if (const std::optional<GnssSystem> system = SystemOfTalker(talker)) {
            m_ggaSystems.Add(*system);
        }
    }
    if (!m_best || IsBetterFix(gga, *m_best)) {
        m_best = gga;
    }
    if (gga.combined) {
        m_hasCombined = true;
        // This happens even when the combined GGA may not be sent itself, and m_hasCombined then
        // keeps later GGAs of single systems out.
        if (m_bestSendable && !m_bestSendable->combined) {
            m_bestSendable.reset();
        }
    }
    const bool candidate = sendable && (gga.combined || !m_hasCombined);
    if (candidate && (!m_bestSendable || IsBetterFix(gga, *m_bestSendable))) {
        m_bestSendable = gga;
    }
}

bool ReceiverEpoch::IsDecided() const
{
    return m_best && (m_hasCombined || !m_time || m_talkers.Contains(m_expected));
}

Constellations ReceiverEpoch::Systems() const
{
    return m_gsaSystems.IsEmpty() ? m_ggaSystems : m_gsaSystems;
}

} // namespace nmea
