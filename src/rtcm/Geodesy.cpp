#include "rtcm/Geodesy.h"

#include <cmath>
#include <numbers>

namespace rtcm {

namespace {

// WGS84.
constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
constexpr double kB = kA * (1 - kF);
constexpr double kE2 = kF * (2 - kF);                // first eccentricity squared
constexpr double kEp2 = kE2 / ((1 - kF) * (1 - kF)); // second eccentricity squared

constexpr double kDegree = std::numbers::pi / 180.0;

} // namespace

// Bowring's method: each round moves the latitude's error far below a millimetre for points on
// and near the earth; three rounds leave room for heights of a few hundred kilometres.
Geodetic ToGeodetic(const Ecef& position)
{
    const double p = std::hypot(position.x, position.y);
    const double z = position.z;
    double beta = std::atan2(kA * z, kB * p);
    double latitude = 0;
    for (int round = 0; round < 3; ++round) {
        const double sinBeta = std::sin(beta);
        const double cosBeta = std::cos(beta);
        latitude = std::atan2(z + kEp2 * kB * sinBeta * sinBeta * sinBeta,
                              p - kE2 * kA * cosBeta * cosBeta * cosBeta);
        beta = std::atan2((1 - kF) * std::sin(latitude), std::cos(latitude));
    }
    const double sinLatitude = std::sin(latitude);
    const double n = kA / std::sqrt(1 - kE2 * sinLatitude * sinLatitude);
    // This form of the height holds at the poles too, where p / cos(latitude) does not.
    const double height = p * std::cos(latitude) + z * sinLatitude - kA * kA / n;
    return {latitude / kDegree, std::atan2(position.y, position.x) / kDegree, height};
}

Ecef ToEcef(const Geodetic& position)
{
    const double latitude = position.latitude * kDegree;
    const double longitude = position.longitude * kDegree;
    const double sinLatitude = std::sin(latitude);
    const double n = kA / std::sqrt(1 - kE2 * sinLatitude * sinLatitude);
    const double across = (n + position.height) * std::cos(latitude);
    return {across * std::cos(longitude), across * std::sin(longitude),
            (n * (1 - kE2) + position.height) * sinLatitude};
}

double SurfaceDistanceKm(double latitudeA, double longitudeA, double latitudeB, double longitudeB)
{
    return Distance(ToEcef({latitudeA, longitudeA, 0}), ToEcef({latitudeB, longitudeB, 0})) / 1000.0;
}

double Distance(const Ecef& a, const Ecef& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

} // namespace rtcm
