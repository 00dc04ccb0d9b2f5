#pragma once

namespace rtcm {

// Earth-centred, earth-fixed coordinates in metres.
struct Ecef
{
    double x = 0;
    double y = 0;
    double z = 0;

    bool operator==(const Ecef&) const = default;
};

// Latitude and longitude in degrees (north and east positive), height in metres above the
// ellipsoid; on GRS80/WGS84, whose difference is below a millimetre here.
struct Geodetic
{
    double latitude = 0;
    double longitude = 0;
    double height = 0;

    bool operator==(const Geodetic&) const = default;
};

Geodetic ToGeodetic(const Ecef& position);
Ecef ToEcef(const Geodetic& position);
// The straight distance between two points, in metres.
double Distance(const Ecef& a, const Ecef& b);
// The straight distance between two points on the ellipsoid, by latitude and longitude in degrees,
// in kilometres: heights are left out, as a source table gives its streams none.
double SurfaceDistanceKm(double latitudeA, double longitudeA, double latitudeB, double longitudeB);

} // namespace rtcm
