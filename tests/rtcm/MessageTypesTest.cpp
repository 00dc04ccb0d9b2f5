/*
 * Runs a table of message numbers through rtcm::MessageTypeText and compares each text with the
 * one in its row, where an empty text marks a number that has no name.
 */
#include "rtcm/MessageTypes.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase
{
    const char* name;
    int type;
    // UTF-8. Empty for a number between or outside the named ranges: 1077 ends the GPS block, so
    // 1078 must give nothing.
    const char* text;

    friend void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }
};

class MessageTypeTextTest : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(MessageTypeTextTest, NamesWhatItCarries)
{
    // QString compares a null and an empty string as equal, so either one passes for a number
    // without a name.
    EXPECT_EQ(rtcm::MessageTypeText(GetParam().type), QString::fromUtf8(GetParam().text));
}

// The ends of each numbered range, and the numbers just beyond them.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageTypeTextTest,
    ::testing::Values(TypeCase{"Observations", 1004, "GPS L1/L2 RTK"}, TypeCase{"Station", 1005, "station"},
                      TypeCase{"StationWithHeight", 1006, "station, antenna height"},
                      TypeCase{"GlonassEphemeris", 1020, "GLONASS ephemeris"},
                      TypeCase{"FirstMsm", 1071, "GPS MSM1"}, TypeCase{"GpsMsm7", 1077, "GPS MSM7"},
                      TypeCase{"AfterGpsMsm7", 1078, ""}, TypeCase{"BeforeGlonassMsm", 1080, ""},
                      TypeCase{"GlonassMsm4", 1084, "GLONASS MSM4"}, TypeCase{"LastMsm", 1127, "BeiDou MSM7"},
                      TypeCase{"FirstProprietary", 4001, "proprietary"},
                      TypeCase{"LastProprietary", 4095, "proprietary"},
                      TypeCase{"BeforeProprietary", 4000, ""}, TypeCase{"NoType", 0, ""}),
    test::CaseName());

} // namespace
