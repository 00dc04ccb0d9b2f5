#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <optional>

namespace nmea {

// One sentence whose checksum is right, read field by field. It views the caller's bytes, which
// must outlive it.
class NmeaSentence
{
public:
    // "$GPGGA,...*hh" up to, not including, its line end: the checksum is '*' and two hex digits of
    // either case, the sentence's last bytes. Nullopt when the checksum is wrong or missing.
    static std::optional<NmeaSentence> Read(QByteArrayView sentence);

    QByteArrayView Address() const { return Field(0); } // "GPGGA"
    // The address's first two letters ("GP", "GN", "BD"), empty when it is no talker and type.
    QByteArrayView Talker() const;
    // What follows the talker ("GGA", "GSA"), empty when the address is not two capitals and three.
    QByteArrayView Type() const;
    // The field at `index`, the address being 0; empty beyond the last.
    QByteArrayView Field(qsizetype index) const;
    qsizetype FieldCount() const;

private:
    explicit NmeaSentence(QByteArrayView body) : m_body(body) {}

    QByteArrayView m_body; // between '$' and '*'
};

// The checksum of the characters between '$' and '*': their exclusive or.
uint8_t NmeaChecksum(QByteArrayView body);

} // namespace nmea
