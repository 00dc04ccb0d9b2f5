#include "rtcm/Geodesy.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using rtcm::Ecef;
using rtcm::Geodetic;

constexpr double kA = 6378137.0;
constexpr double kB = kA * (1 - 1 / 298.257223563);
constexpr double kMillimetre = 0.001;

struct PlaceCase
{
    const char* name;
    Geodetic place;

    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class GeodesyRoundTripTest : public ::testing::TestWithParam<PlaceCase>
{
};

// Both ways, measured in metres on the ground, so that a latitude error near a pole or a height
// error shows alike.
TEST_P(GeodesyRoundTripTest, WithinAMillimetre)
{
    const Geodetic& place = GetParam().place;
    const Ecef ecef = rtcm::ToEcef(place);
    const Geodetic back = rtcm::ToGeodetic(ecef);
    EXPECT_LT(rtcm::Distance(rtcm::ToEcef(back), ecef), kMillimetre);
    EXPECT_NEAR(back.height, place.height, kMillimetre);
    EXPECT_NEAR(back.latitude, place.latitude, kMillimetre / 111000);
    if (std::abs(place.latitude) < 89.9) {
        const double longitudeError = std::remainder(back.longitude - place.longitude, 360.0);
        EXPECT_NEAR(longitudeError, 0,
                    kMillimetre / 111000 / std::cos(place.latitude * std::numbers::pi / 180));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, GeodesyRoundTripTest,
    ::testing::Values(
        PlaceCase{"Equator", {0, 0, 0}}, PlaceCase{"MidLatitudeNorthEast", {50.123456789, 8.87654321, 312.5}},
        PlaceCase{"SouthWest", {-33.9, -70.65, 520}}, PlaceCase{"DateLine", {12.5, 180, 3}},
        PlaceCase{"BelowTheEllipsoid", {31.5, 35.4, -430}}, PlaceCase{"HighMountain", {27.988, 86.925, 8849}},
        PlaceCase{"Aircraft", {45, 10, 12000}}, PlaceCase{"NearTheNorthPole", {89.999999, 45, 10}},
        PlaceCase{"SouthPole", {-90, 0, 2835}}),
    test::CaseName());

// The worked example of the conversion in EPSG's Guidance Note 7-2 (WGS 84), both ways, to the
// millimetre that it gives.
TEST(GeodesyTest, PublishedExample)
{
    const Geodetic place{53 + 48 / 60.0 + 33.820 / 3600, 2 + 7 / 60.0 + 46.380 / 3600, 73.0};
    const Ecef published{3771793.968, 140253.342, 5124304.349};
    const Ecef ecef = rtcm::ToEcef(place);
    EXPECT_NEAR(ecef.x, published.x, kMillimetre);
    EXPECT_NEAR(ecef.y, published.y, kMillimetre);
    EXPECT_NEAR(ecef.z, published.z, kMillimetre);
    const Geodetic back = rtcm::ToGeodetic(published);
    EXPECT_NEAR(back.latitude, place.latitude, kMillimetre / 111000);
    EXPECT_NEAR(back.longitude, place.longitude, kMillimetre / 111000);
    EXPECT_NEAR(back.height, place.height, kMillimetre);
}

TEST(GeodesyTest, PointsOnTheAxes)
{
    const Ecef onEquator = rtcm::ToEcef({0, 90, 0});
    EXPECT_NEAR(onEquator.x, 0, kMillimetre);
    EXPECT_NEAR(onEquator.y, kA, kMillimetre);
    EXPECT_NEAR(onEquator.z, 0, kMillimetre);
    const Geodetic pole = rtcm::ToGeodetic({0, 0, kB + 100});
    EXPECT_DOUBLE_EQ(pole.latitude, 90);
    EXPECT_NEAR(pole.height, 100, kMillimetre);
}

// Two points on the equator one degree of longitude apart lie a chord of that angle apart; a
// point straight above another lies its height above it.
TEST(GeodesyTest, DistanceOfKnownPairs)
{
    const double chord = 2 * kA * std::sin(0.5 * std::numbers::pi / 180);
    EXPECT_NEAR(rtcm::Distance(rtcm::ToEcef({0, 10, 0}), rtcm::ToEcef({0, 11, 0})), chord, kMillimetre);
    EXPECT_NEAR(rtcm::Distance(rtcm::ToEcef({48.1, 11.6, 500}), rtcm::ToEcef({48.1, 11.6, 1734.5})), 1234.5,
                kMillimetre);
    EXPECT_EQ(rtcm::Distance({1, 2, 3}, {1, 2, 3}), 0);
}

struct DistanceCase
{
    const char* name;
    double latitudeA, longitudeA, latitudeB, longitudeB;
    double km;
};

void PrintTo(const DistanceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SurfaceDistanceTest : public ::testing::TestWithParam<DistanceCase>
{
};

// Straight through the earth between points on the WGS84 surface.
TEST_P(SurfaceDistanceTest, IsTheChordOnTheEllipsoid)
{
    const DistanceCase& c = GetParam();
    EXPECT_NEAR(rtcm::SurfaceDistanceKm(c.latitudeA, c.longitudeA, c.latitudeB, c.longitudeB), c.km, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Points, SurfaceDistanceTest,
                         ::testing::Values(DistanceCase{"SamePoint", 50.1, 8.6, 50.1, 8.6, 0.0},
                                           // 2 a sin(0.5 degrees)
                                           DistanceCase{"OneDegreeOnTheEquator", 0, 0, 0, 1, 111.318},
                                           // the polar axis, 2 b
                                           DistanceCase{"PoleToPole", 90, 0, -90, 0, 12713.505},
                                           DistanceCase{"LongitudeFrom0To360", 0, -1, 0, 359, 0.0}),
                         test::CaseName());

} // namespace
