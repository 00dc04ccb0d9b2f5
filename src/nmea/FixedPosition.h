#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace nmea {

// A position typed by the user for a receiver that sends no sentences.
struct FixedPosition
{
    double latitude = 0;  // degrees, north positive, -90 to 90
    double longitude = 0; // degrees, east positive, -180 to 180
    double height = 0;    // metres above the ellipsoid, -1000 to 100000

    bool operator==(const FixedPosition&) const = default;
};

// The three texts as typed (decimal degrees and metres, '.' as the decimal point). All three empty
// is no fixed position (nullopt, `valid` true); any other text that is not three numbers in range
// is invalid.
struct FixedPositionText
{
    std::optional<FixedPosition> position;
    bool valid = true;
};
FixedPositionText ParseFixedPosition(const QString& latitude, const QString& longitude,
                                     const QString& height);

// The GGA sentence that stands for the receiver's at `secondsOfDay` UTC (0 to 86399.99):
// "$GPGGA,hhmmss.ss,ddmm.mmmmmmm,N,dddmm.mmmmmmm,E,1,12,1.0,h.hhh,M,0.000,M,,*CS\r\n" with the height
// as the altitude and a geoid separation of zero, fix quality 1, and its checksum.
QByteArray MakeGga(const FixedPosition& position, double secondsOfDay);

// The UTC seconds of the day now, for MakeGga.
double UtcSecondsOfDayNow();

} // namespace nmea
