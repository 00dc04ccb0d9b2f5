#include "nmea/ReceiverSentences.h"

namespace nmea {

bool ReceiverSentences::Feed(QByteArrayView bytes, Clock::time_point at)
{
    bool newGga = false;
    for (const char c : bytes) {
        if (c == '$') {
            m_line.resize(0); // keeps the capacity for the next sentence
            m_line.append(c);
            m_inSentence = true;
        } else if (c == '\r' || c == '\n') {
            if (m_inSentence) {
                newGga = Complete(at) || newGga;
            }
            m_inSentence = false;
        } else if (m_inSentence) {
            if (m_line.size() < kLongestSentence) {
                m_line.append(c);
            } else {
                // Longer than any sentence: binary data or a line that lost its end.
                m_inSentence = false;
            }
        }
    }
    return newGga;
}

bool ReceiverSentences::Complete(Clock::time_point at)
{
    ++m_sentences;
    const GgaResult result = ParseGga(m_line);
    if (result.kind == GgaParse::BadChecksum) {
        ++m_badChecksums;
    }
    if (result.kind != GgaParse::Fix) {
        return false;
    }
    m_fix = result.fix;
    m_gga = m_line + "\r\n";
    m_at = at;
    return true;
}

void ReceiverSentences::Reset()
{
    *this = ReceiverSentences();
}

namespace {

// Casters know the fix by these talkers; a receiver's GLONASS-only or Galileo-only fix is not sent.
bool HasFixTalker(QByteArrayView sentence)
{
    return sentence.startsWith("$GPGGA") || sentence.startsWith("$GNGGA");
}

} // namespace

QByteArray FirstGga(QByteArrayView bytes)
{
    ReceiverSentences sentences;
    // Line by line, so that the sentence that a line end completes is the only new one.
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        sentences.Feed(bytes.sliced(start, end - start), {});
        if (sentences.Feed("\n", {}) && HasFixTalker(sentences.LatestGga())) {
            return sentences.LatestGga();
        }
        start = end + 1;
    }
    return {};
}

} // namespace nmea
