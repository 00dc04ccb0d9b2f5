#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <concepts>

namespace nmea {

// Cuts the receiver's bytes into sentences as they come, in chunks cut anywhere: a sentence runs from
// its '$' up to the line end. Holds at most one sentence's bytes: a line longer than any sentence is
// dropped up to the next '$', and so is a sentence that a new '$' cuts short.
class SentenceFramer
{
public:
    static constexpr int kLongestSentence = 120;

    // Calls `onSentence` with each sentence that `bytes` complete, without its line end.
    template <std::invocable<QByteArrayView> OnSentence>
    void Feed(QByteArrayView bytes, OnSentence&& onSentence)
    {
        for (const char c : bytes) {
            if (c == '$') {
                m_line.resize(0); // keeps the capacity for the next sentence
                m_line.append(c);
                m_inSentence = true;
            } else if (c == '\r' || c == '\n') {
                Finish(onSentence);
            } else if (m_inSentence) {
                if (m_line.size() < kLongestSentence) {
                    m_line.append(c);
                } else {
                    // Longer than any sentence: binary data or a line that lost its end.
                    m_inSentence = false;
                }
            }
        }
    }

    // Completes the sentence under way as a line end would: for input that ends without one.
    template <std::invocable<QByteArrayView> OnSentence> void Finish(OnSentence&& onSentence)
    {
        if (m_inSentence) {
            m_inSentence = false;
            onSentence(QByteArrayView(m_line));
        }
    }

private:
    QByteArray m_line; // the sentence so far, from its '$'; at most kLongestSentence bytes
    bool m_inSentence = false;
};

} // namespace nmea
