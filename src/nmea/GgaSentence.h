#pragma once

#include "nmea/NmeaSentence.h"
#include "nmea/UtcTime.h"

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace nmea {

// What the receiver says of its fix in one GGA sentence. A field that the sentence leaves empty
// stays unset.
struct GgaFix
{
    int quality = 0; // 0 no fix, 1 single, 2 DGPS, 4 RTK fixed, 5 RTK float, 6 dead reckoning, ...
    std::optional<int> satellites;
    std::optional<double> hdop;
    std::optional<double> correctionAge; // seconds since the corrections that the fix uses
    std::optional<int> stationId;        // the reference station those corrections come from
    std::optional<double> latitude;      // degrees, north positive
    std::optional<double> longitude;     // degrees, east positive
    // Metres above the ellipsoid: the altitude plus the geoid separation (the altitude alone when
    // the separation is empty); unset without an altitude.
    std::optional<double> height;

    bool operator==(const GgaFix&) const = default;
};

enum class GgaParse
{
    Fix,         // a GGA sentence with a right checksum: `fix` holds what it says
    BadChecksum, // a sentence whose checksum is wrong or missing
    NotGga,      // a sentence with a right checksum that is no GGA
    Malformed,   // a GGA with a right checksum whose fields cannot be read
};

struct GgaResult
{
    GgaParse kind = GgaParse::Malformed;
    GgaFix fix;
    std::optional<UtcTime> time; // of the fix; unset when the field is empty or no time of day
};

// One sentence from its '$' up to, not including, its line end: "$GPGGA,...*hh". Any talker
// ("$GPGGA", "$GNGGA", "$GLGGA", ...) is a GGA. The checksum is '*' and two hex digits of either
// case, the sentence's last bytes. A GGA needs a quality and, where it gives a position, one that
// reads (minutes below 60, degrees in range, N/S and E/W); its other fields stay unset when they are
// empty, missing or garbled, and so does a station id beyond 4095, and so does the time (a time that
// does not read leaves the fix as it is).
GgaResult ParseGga(QByteArrayView sentence);
// The same for a sentence whose checksum has been checked.
GgaResult ParseGga(const NmeaSentence& sentence);

// Whether a sentence may go to a caster as the receiver's position: a GGA that ParseGga reads, with
// a fix (quality above 0), a latitude and a longitude, and printable ASCII alone, so that no control
// character or byte beyond ASCII reaches the caster.
bool IsSendableGga(QByteArrayView sentence);

// "no fix", "single" (the receiver's own fix without corrections, from whichever systems), "DGPS",
// "PPS", "RTK fixed", "RTK float", "dead reckoning", "manual", "simulated", else "fix quality N".
QString FixQualityText(int quality);

} // namespace nmea
