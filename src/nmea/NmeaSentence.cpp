/*
 * Checks a sentence's frame and checksum once, in Read, and afterwards finds fields on demand by
 * counting commas in the bytes between '$' and '*'. Nothing is split in advance: Field scans from
 * the start at each call, and Talker and Type work on what it gives for index 0.
 */
#include "nmea/NmeaSentence.h"

#include <algorithm>
#include <charconv>

namespace nmea {

namespace {

bool IsCapital(char c)
{
    return c >= 'A' && c <= 'Z';
}

} // namespace

std::optional<NmeaSentence> NmeaSentence::Read(QByteArrayView sentence)
{
    const qsizetype star = sentence.indexOf('*');
    // The exact size ensures that two bytes follow the first '*' before they are read, and refuses
    // a line end left on the sentence.
    if (!sentence.startsWith('$') || star < 0 || sentence.size() != star + 3) {
        return std::nullopt;
    }
    const QByteArrayView body = sentence.sliced(1, star - 1);
    const char* const digits = sentence.data() + star + 1;
    uint8_t checksum = 0;
    const auto [end, error] = std::from_chars(digits, digits + 2, checksum, 16);
    // from_chars stops at the first byte that is no hex digit, so "*4G" parses as 4 and only the
    // end test rejects it.
    if (error != std::errc() || end != digits + 2 || NmeaChecksum(body) != checksum) {
        return std::nullopt;
    }
    return NmeaSentence(body);
}

QByteArrayView NmeaSentence::Talker() const
{
    const QByteArrayView address = Address();
    const bool standard = address.size() == 5 && std::all_of(address.begin(), address.end(), IsCapital);
    return standard ? address.first(2) : QByteArrayView();
}

QByteArrayView NmeaSentence::Type() const
{
    return Talker().isEmpty() ? QByteArrayView() : Address().sliced(2);
}

QByteArrayView NmeaSentence::Field(qsizetype index) const
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < index; ++i) {
        // Each pass moves past one comma. In "GPGGA,12,,N" Field(2) starts at 9, where the next
        // comma also stands, so it is empty.
        start = m_body.indexOf(',', start);
        if (start < 0) {
            return {};
        }
        ++start;
    }
    const qsizetype end = m_body.indexOf(',', start);
    return m_body.sliced(start, (end < 0 ? m_body.size() : end) - start);
}

qsizetype NmeaSentence::FieldCount() const
{
    return m_body.count(',') + 1;
}

uint8_t NmeaChecksum(QByteArrayView body)
{
    uint8_t sum = 0;
    for (const char c : body) {
        sum ^= static_cast<uint8_t>(c);
    }
    return sum;
}

} // namespace nmea
