/*
 * Cuts a byte stream into sentences. Feed gathers the bytes from a '$' to a line end in m_line,
 * which outlives the call, and Complete lets ParseGga judge them and keeps a valid GGA.
 */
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
            // The line feed of a "\r\n" finds m_inSentence already false, so the pair completes
            // one sentence, not two.
            if (m_inSentence) {
                // Complete stands left of the || so that it still runs after an earlier GGA in
                // these bytes.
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

} // namespace nmea
