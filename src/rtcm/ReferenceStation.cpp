#include "rtcm/ReferenceStation.h"

#include "rtcm/BitReader.h"

namespace rtcm {

namespace {

// Coordinates and the antenna height come in tenths of a millimetre.
constexpr double kUnit = 0.0001;

// Below the lowest ground: the Earth's polar radius is 6356.8 km.
constexpr double kLeastRadius = 6300e3;

} // namespace

bool ReferenceStation::PositionKnown() const
{
    const double radiusSquared = position.x * position.x + position.y * position.y + position.z * position.z;
    return radiusSquared >= kLeastRadius * kLeastRadius;
}

std::optional<ReferenceStation> DecodeReferenceStation(QByteArrayView payload)
{
    BitReader bits(payload);
    ReferenceStation station;
    station.messageType = static_cast<int>(bits.Unsigned(12));
    if (bits.Overrun() || (station.messageType != 1005 && station.messageType != 1006)) {
        return std::nullopt;
    }
    station.id = static_cast<int>(bits.Unsigned(12));
    bits.Skip(6); // ITRF realisation year
    bits.Skip(4); // GPS, GLONASS, Galileo, reference-station indicators
    station.position.x = static_cast<double>(bits.Signed(38)) * kUnit;
    bits.Skip(1); // single receiver oscillator
    bits.Skip(1); // reserved
    station.position.y = static_cast<double>(bits.Signed(38)) * kUnit;
    bits.Skip(2); // quarter cycle indicator
    station.position.z = static_cast<double>(bits.Signed(38)) * kUnit;
    if (station.messageType == 1006) {
        station.antennaHeight = static_cast<double>(bits.Unsigned(16)) * kUnit;
    }
    if (bits.Overrun()) {
        return std::nullopt;
    }
    return station;
}

} // namespace rtcm
