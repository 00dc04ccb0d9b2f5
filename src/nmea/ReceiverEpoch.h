#pragma once

#include "nmea/Constellations.h"
#include "nmea/GgaSentence.h"
#include "nmea/TalkerSet.h"
#include "nmea/UtcTime.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <optional>

namespace nmea {

// A valid GGA from the receiver as it is kept: what it says, the sentence as it came ending in
// "\r\n", when it was complete, and whether it is the receiver's combined fix (talker "GN").
struct ReceiverGga
{
    GgaFix fix;
    QByteArray sentence;
    std::chrono::steady_clock::time_point at;
    bool combined = false;
};

// Whether `a` is the better of two fixes of one epoch: the combined one, else the better quality (RTK
// fixed, RTK float, corrected, single, dead reckoning, manual or simulated, no fix), then the more
// satellites.
bool IsBetterFix(const ReceiverGga& a, const ReceiverGga& b);

// The sentences of one epoch, those of one UTC time, and the choice among its GGAs: a receiver may
// send one GGA for each system beside or instead of the combined one, and a fix from one system
// alone is not the receiver's fix while the combined one is there.
class ReceiverEpoch
{
public:
    // An epoch of `time`, unset for a GGA without a time, which is an epoch of its own; `expected`
    // are the talkers of the GGAs in the epoch before.
    ReceiverEpoch(std::optional<UtcTime> time, const TalkerSet& expected) : m_time(time), m_expected(expected)
    {
    }

    // Whether a sentence of `time` belongs to a later epoch: a GGA of another time or of none, or
    // another sentence of a later time.
    bool EndsBy(std::optional<UtcTime> time, bool gga) const;

    // A valid GGA of the epoch; `sendable` as IsSendableGga says of its sentence.
    void AddGga(const ReceiverGga& gga, QByteArrayView talker, bool sendable);
    // What a GSA sentence of the epoch says, the sentence carrying no time of its own.
    void AddGsa(const Constellations& systems) { m_gsaSystems.Add(systems); }

    // Whether its choice may stand for the receiver's fix while GGAs of its time may still come:
    // its combined one has come (no other displaces it), it has no time, or it has a GGA from each
    // talker that the epoch before had (the receiver has sent what it sends in an epoch). The first
    // epoch expects none, so its first GGA decides it. A later GGA can only improve the choice.
    bool IsDecided() const;

    // The best of its GGAs; unset before the first.
    const std::optional<ReceiverGga>& Best() const { return m_best; }
    // The best of those that may be sent; unset when it has none, and when its combined one may not
    // be sent, since the others are not the receiver's fix.
    const std::optional<ReceiverGga>& BestSendable() const { return m_bestSendable; }
    // The systems that the fix uses: those its GSA sentences name, else the talkers of its GGAs with
    // a fix ("GN" names none).
    Constellations Systems() const;
    const TalkerSet& Talkers() const { return m_talkers; }

private:
    std::optional<UtcTime> m_time;
    TalkerSet m_expected;
    TalkerSet m_talkers;
    bool m_hasCombined = false;
    std::optional<ReceiverGga> m_best;
    std::optional<ReceiverGga> m_bestSendable;
    Constellations m_gsaSystems;
    Constellations m_ggaSystems;
};

} // namespace nmea
