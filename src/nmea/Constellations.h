#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace nmea {

// The satellite systems a fix may use, in the order they are named.
enum class GnssSystem : uint8_t
{
    Gps,
    Glonass,
    Galileo,
    BeiDou,
    Qzss,
    NavIc,
};

// A set of satellite systems.
class Constellations
{
public:
    void Add(GnssSystem system);
    void Add(const Constellations& systems);
    bool Contains(GnssSystem system) const;
    bool IsEmpty() const { return m_systems == 0; }

    // "GPS+GAL+BDS": "GPS", "GLO", "GAL", "BDS", "QZSS", "NavIC" joined in that order; empty for none.
    QString Text() const;

    bool operator==(const Constellations&) const = default;

private:
    uint8_t m_systems = 0; // a bit for each GnssSystem
};

// The system of a talker that stands for one ("GP", "GL", "GA", "GB" or "BD", "GQ" or "QZ", "GI");
// nullopt for the combined talker "GN" and for talkers of other kinds ("IN", "II").
std::optional<GnssSystem> SystemOfTalker(QByteArrayView talker);

// The system of an NMEA system ID (4.10: 1 GPS, 2 GLONASS, 3 Galileo; 4.11: 4 BeiDou, 5 QZSS, 6 NavIC).
std::optional<GnssSystem> SystemOfId(int id);

} // namespace nmea
