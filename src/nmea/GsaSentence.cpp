/*
 * Turns one GSA sentence into the set of satellite systems behind its fix. It settles on one
 * system from the system ID or the talker, then walks the twelve satellite slots and adds that
 * system for a filled one. A combined sentence without an ID is sorted by satellite number
 * instead.
 */
#include "nmea/GsaSentence.h"

#include "platform/TextNumbers.h"

namespace nmea {

namespace {

// Mode, fix type, twelve satellites, PDOP, HDOP, VDOP, system ID: the fields after the address.
enum Field : qsizetype
{
    FixType = 2,
    FirstSatellite,
    LastSatellite = FirstSatellite + 11,
    // Counting the address as field 0, the satellites are fields 3 to 14, the three dilutions 15
    // to 17 and the system ID 18.
    SystemId = LastSatellite + 4,
};

constexpr char kNoFix = '1';

std::optional<GnssSystem> SystemOfSatellite(int number)
{
    if (number >= 1 && number <= 32) {
        return GnssSystem::Gps;
    }
    if (number >= 65 && number <= 96) {
        return GnssSystem::Glonass;
    }
    return std::nullopt;
}

} // namespace

Constellations GsaSystems(const NmeaSentence& gsa)
{
    Constellations systems;
    const QByteArrayView fixType = gsa.Field(FixType);
    if (fixType.size() == 1 && fixType[0] == kNoFix) {
        return systems;
    }
    // The ID counts as present only when there are exactly 19 fields, the address included.
    const bool hasSystemId = gsa.FieldCount() == SystemId + 1;
    std::optional<GnssSystem> system = SystemOfTalker(gsa.Talker());
    if (hasSystemId) {
        const auto id = platform::ReadInteger(gsa.Field(SystemId), platform::IntegerForm::Digits);
        // An ID that does not read leaves no system at all: the talker is not used again and
        // byNumber stays false, so the result is empty.
        system = id ? SystemOfId(*id) : std::nullopt;
    }
    // Without a system ID a combined GSA tells its systems by the satellites' numbers alone.
    const bool byNumber = !hasSystemId && gsa.Talker() == "GN";
    for (qsizetype field = FirstSatellite; field <= LastSatellite; ++field) {
        const QByteArrayView satellite = gsa.Field(field);
        if (satellite.isEmpty()) {
            continue;
        }
        if (system) {
            systems.Add(*system);
        } else if (byNumber) {
            const auto number = platform::ReadInteger(satellite, platform::IntegerForm::Digits);
            if (const auto numbered = number ? SystemOfSatellite(*number) : std::nullopt) {
                systems.Add(*numbered);
            }
        }
    }
    return systems;
}

} // namespace nmea
