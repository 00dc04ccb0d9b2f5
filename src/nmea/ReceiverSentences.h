#pragma once

#include "nmea/GgaSentence.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <optional>

namespace nmea {

// Assembles the receiver's sentences from its bytes as they come, in chunks cut anywhere, and
// keeps the latest GGA whose checksum is right. Holds at most one sentence's bytes: a line longer
// than any sentence is dropped up to the next '$'.
class ReceiverSentences
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kLongestSentence = 120;

    // The bytes read at `at`. True when they completed at least one new valid GGA.
    bool Feed(QByteArrayView bytes, Clock::time_point at);
    void Reset();

    // The latest valid GGA: what it says, the sentence as it came ending in "\r\n", and when it
    // was complete. Unset (empty) before the first.
    const std::optional<GgaFix>& LatestFix() const { return m_fix; }
    const QByteArray& LatestGga() const { return m_gga; }
    std::optional<Clock::time_point> LatestAt() const { return m_at; }

    int64_t Sentences() const { return m_sentences; }       // every whole sentence, any kind
    int64_t BadChecksums() const { return m_badChecksums; } // of them, those with a wrong or no checksum

private:
    // Counts the sentence in m_line and keeps it when it is a valid GGA.
    bool Complete(Clock::time_point at);

    QByteArray m_line; // the sentence so far, from its '$'; at most kLongestSentence bytes
    bool m_inSentence = false;
    std::optional<GgaFix> m_fix;
    QByteArray m_gga;
    std::optional<Clock::time_point> m_at;
    int64_t m_sentences = 0;
    int64_t m_badChecksums = 0;
};

// The fix to send to a caster from one read of the receiver's bytes: the first valid GGA (a right
// checksum, fields that read) of the GPS or the multi-system talker ("$GPGGA", "$GNGGA"), as it
// came, ending in "\r\n"; empty when the read holds none. The bytes are cut into sentences as
// ReceiverSentences cuts them; a read that ends right behind a sentence's checksum completes it.
// A sentence cut by the read's start or end is not joined to another read's.
QByteArray FirstGga(QByteArrayView bytes);

} // namespace nmea
