#pragma once

#include <QByteArrayView>

#include <bitset>

namespace nmea {

// A set of talkers, the two capitals that open a sentence's address ("GP", "GN", "BD").
class TalkerSet
{
public:
    // Anything but two capitals is no talker and is left out.
    void Add(QByteArrayView talker)
    {
        if (talker.size() == 2 && IsCapital(talker[0]) && IsCapital(talker[1])) {
            m_talkers.set(static_cast<size_t>(talker[0] - 'A') * 26 + static_cast<size_t>(talker[1] - 'A'));
        }
    }
    bool Contains(const TalkerSet& other) const { return (other.m_talkers & ~m_talkers).none(); }
    bool IsEmpty() const { return m_talkers.none(); }

private:
    static bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

    std::bitset<26 * 26> m_talkers;
};

} // namespace nmea
