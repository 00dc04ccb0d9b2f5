/*
 * Checks how a station message becomes a ReferenceStation and when its position counts as known.
 * StationPayload packs whole numbers into bits in the order of the message, DecodeReferenceStation
 * reads them back, and the test compares the result with coordinates in metres or expects no
 * station at all. The position test needs no payload: it sets the coordinates directly and asks
 * PositionKnown.
 */
#include "rtcm/ReferenceStation.h"

#include "CaseName.h"
#include "RtcmFrames.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using rtcm::ReferenceStation;

// A station message with the coordinates in tenths of a millimetre; the fields that the station
// does not use set, so that a reader that takes one bit too many or too few reads them.
QByteArray StationPayload(int type, int id, int64_t x, int64_t y, int64_t z, int64_t height = 0)
{
    // A 1005 comes to 152 bits, 19 whole bytes, and the height makes a 1006 of 168 bits, 21 bytes,
    // so neither ends in padding. Any other type gets the 1005 layout, which leaves the type
    // number as the decoder's reason to refuse the 1004 case.
    test::BitWriter bits;
    bits.Put(12, type).Put(12, id).Put(6, 63).Put(4, 0xF);
    bits.Put(38, x).Put(1, 1).Put(1, 1).Put(38, y).Put(2, 3).Put(38, z);
    if (type == 1006) {
        bits.Put(16, height);
    }
    return bits.Bytes();
}

struct DecodeCase
{
    const char* name;
    QByteArray payload;
    std::optional<ReferenceStation> station;

    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeReferenceStationTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeReferenceStationTest, ReadsTheFields)
{
    const std::optional<ReferenceStation> station = rtcm::DecodeReferenceStation(GetParam().payload);
    // Must end the test on a mismatch, since the code below dereferences both optionals. Past it,
    // an empty station means that none was expected.
    ASSERT_EQ(station.has_value(), GetParam().station.has_value());
    if (!station) {
        return;
    }
    const ReferenceStation& expected = *GetParam().station;
    EXPECT_EQ(station->messageType, expected.messageType);
    EXPECT_EQ(station->id, expected.id);
    // The tolerance is a hundredth of the field's unit of 0.0001 m, so a coordinate that is off by
    // one unit fails.
    EXPECT_NEAR(station->position.x, expected.position.x, 1e-6);
    EXPECT_NEAR(station->position.y, expected.position.y, 1e-6);
    EXPECT_NEAR(station->position.z, expected.position.z, 1e-6);
    ASSERT_EQ(station->antennaHeight.has_value(), expected.antennaHeight.has_value());
    if (expected.antennaHeight) {
        EXPECT_NEAR(*station->antennaHeight, *expected.antennaHeight, 1e-9);
    }
}

// For Extremes, 2^37 - 1 = 137438953471 units is 13743895.3471 m. In Station1006WithoutHeight the
// bytes 3E E0 overwrite the head of a 1005: 0x3EE is 1006, and the zero half-byte after it repeats
// the top bits of station 1, so only the type changes.
INSTANTIATE_TEST_SUITE_P(
    Payloads, DecodeReferenceStationTest,
    ::testing::Values(
        // West and south of the centre: negative X and Z, as 38-bit two's complement.
        DecodeCase{"Station1006", StationPayload(1006, 4095, -27007191234, 47002345678, -32234567891, 15432),
                   ReferenceStation{1006, 4095, {-2700719.1234, 4700234.5678, -3223456.7891}, 1.5432}},
        DecodeCase{"Station1005", StationPayload(1005, 0, 40217560001, -1, 1),
                   ReferenceStation{1005, 0, {4021756.0001, -0.0001, 0.0001}, std::nullopt}},
        // The largest coordinates that the fields hold.
        DecodeCase{"Extremes", StationPayload(1005, 7, (int64_t{1} << 37) - 1, -(int64_t{1} << 37), 0),
                   ReferenceStation{1005, 7, {13743895.3471, -13743895.3472, 0}, std::nullopt}},
        DecodeCase{"Observations", StationPayload(1004, 1, 1, 1, 1), std::nullopt},
        DecodeCase{"Station1005ShortByABit", StationPayload(1005, 1, 1, 1, 1).chopped(1), std::nullopt},
        // A 1006 without its height: the 1005 fields alone are not enough.
        DecodeCase{"Station1006WithoutHeight", StationPayload(1005, 1, 1, 1, 1).replace(0, 2, "\x3E\xE0"),
                   std::nullopt},
        DecodeCase{"Empty", QByteArray(), std::nullopt}),
    test::CaseName());

struct PlaceCase
{
    const char* name;
    rtcm::Ecef position;
    bool known;

    friend void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
};

class StationPositionTest : public ::testing::TestWithParam<PlaceCase>
{
};

TEST_P(StationPositionTest, IsKnownWhereAnAntennaCanStand)
{
    ReferenceStation station;
    station.position = GetParam().position;
    EXPECT_EQ(station.PositionKnown(), GetParam().known);
}

// The known places lie about 6,360 to 6,380 km from the centre. The pole has zero X and Y and the
// equator point a negative X, so no single coordinate, nor its sign, can decide.
INSTANTIATE_TEST_SUITE_P(Places, StationPositionTest,
                         ::testing::Values(PlaceCase{"Placeholder", {0, 0, 0}, false},
                                           PlaceCase{"AMetreFromTheCentre", {1, 0, 0}, false},
                                           PlaceCase{"NorthPole", {0, 0, 6356752.3}, true},
                                           PlaceCase{"MidLatitudes", {4437310, 3117000, 3355730}, true},
                                           PlaceCase{"OnTheEquator", {-6378137, 0, 0}, true}),
                         test::CaseName());

} // namespace
