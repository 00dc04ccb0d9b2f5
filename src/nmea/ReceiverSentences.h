#pragma once

#include "nmea/Constellations.h"
#include "nmea/GgaSentence.h"
#include "nmea/ReceiverEpoch.h"
#include "nmea/SentenceFramer.h"
#include "nmea/TalkerSet.h"
#include "nmea/UtcTime.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <optional>

namespace nmea {

// Reads the receiver's sentences from its bytes as they come, in chunks cut anywhere (as
// SentenceFramer cuts them), and keeps the receiver's latest fix, epoch by epoch. The GGAs of one
// UTC time are one epoch, and its fix is the one ReceiverEpoch chooses. An epoch is decided when a
// GGA of another time comes, or another sentence of a later time, or as soon as its choice may
// stand (ReceiverEpoch::IsDecided: its combined GGA, or a GGA from each talker of the epoch before),
// so that the receiver's fix is not held back until the next epoch begins.
//
// While an epoch is open and undecided, the Latest accessors give the epoch before: a receiver that
// sends a fix for each system does not show, nor send, the first system's fix of a new epoch in
// place of the best one. Once decided, they follow the epoch's choice as its later GGAs improve it.
// A GSA, which carries no time, belongs to the latest epoch that a sentence with a time began.
class ReceiverSentences
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kLongestSentence = SentenceFramer::kLongestSentence;

    // The bytes read at `at`. True when they changed what the Latest accessors give.
    bool Feed(QByteArrayView bytes, Clock::time_point at);
    void Reset();

    // The latest epoch's fix, for showing: what it says, the sentence as it came ending in "\r\n",
    // and when it was complete. It may be one without a fix. Unset (empty) before the first.
    const std::optional<GgaFix>& LatestFix() const { return m_fix; }
    const QByteArray& LatestGga() const { return m_gga; }
    std::optional<Clock::time_point> LatestAt() const { return m_at; }

    // The latest epoch's fix that may go to a caster (IsSendableGga), with when it was complete;
    // kept through the epochs that have none. Unset before the first.
    const std::optional<ReceiverGga>& LatestSendableGga() const { return m_sendable; }

    // The systems that the latest fix uses, empty when the receiver does not say.
    Constellations LatestConstellations() const;

    int64_t Sentences() const { return m_sentences; }       // every whole sentence, any kind
    int64_t BadChecksums() const { return m_badChecksums; } // of them, those with a wrong or no checksum

private:
    // Counts the sentence and reads what it says into the epochs. True when a Latest changed.
    bool Complete(QByteArrayView line, Clock::time_point at);
    // Decides the open epoch and opens one of `time`.
    bool StartEpoch(std::optional<UtcTime> time);
    // Takes the open epoch's choice when it is decided or `final`.
    bool Publish(bool final);

    SentenceFramer m_framer;
    std::optional<ReceiverEpoch> m_epoch;
    TalkerSet m_lastTalkers; // of the latest epoch that had a GGA
    std::optional<GgaFix> m_fix;
    QByteArray m_gga;
    std::optional<Clock::time_point> m_at;
    bool m_shownFromOpenEpoch = false;
    Constellations m_constellations; // of the fix shown, when it is not the open epoch's
    std::optional<ReceiverGga> m_sendable;
    std::optional<ReceiverGga> m_sendableBefore; // m_sendable when the open epoch began
    int64_t m_sentences = 0;
    int64_t m_badChecksums = 0;
};

// The fix to send to a caster first, from one read of the receiver's bytes: of the first epoch in
// the read that has a GGA that may be sent (IsSendableGga), the one ReceiverEpoch chooses, as it
// came, ending in "\r\n"; empty when the read holds none. The bytes are cut into sentences as
// ReceiverSentences cuts them; a read that ends right behind a sentence's checksum completes it.
// A sentence cut by the read's start or end is not joined to another read's.
QByteArray FirstGga(QByteArrayView bytes);

} // namespace nmea
