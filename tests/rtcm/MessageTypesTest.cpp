/*
 * Checks the text that rtcm::MessageTypeText gives for an RTCM message number. One table of cases
 * compares exact texts, with an empty text for numbers that carry no message, mostly next to a
 * range's end. A second test walks whole ranges of numbers and asks only that the text is not
 * empty, so a gap inside a range shows even where the table has no case for it.
 */
#include "rtcm/MessageTypes.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct TypeCase
{
    const char* name;
    int type;
    const char* text;

    friend void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }
};

class MessageTypeTextTest : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(MessageTypeTextTest, NamesWhatItCarries)
{
    // An expected "" matches both an empty and a null QString, because Qt compares the two as
    // equal; a number without a text may return either.
    EXPECT_EQ(rtcm::MessageTypeText(GetParam().type), QString::fromUtf8(GetParam().text));
}

// The ends of each numbered range, and the numbers just beyond them.
INSTANTIATE_TEST_SUITE_P(
    Types, MessageTypeTextTest,
    ::testing::Values(
        TypeCase{"Observations", 1004, "GPS L1/L2 RTK"}, TypeCase{"Station", 1005, "station"},
        TypeCase{"StationWithHeight", 1006, "station, antenna height"},
        TypeCase{"GlonassEphemeris", 1020, "GLONASS ephemeris"}, TypeCase{"FirstMsm", 1071, "GPS MSM1"},
        TypeCase{"GpsMsm7", 1077, "GPS MSM7"}, TypeCase{"AfterGpsMsm7", 1078, ""},
        TypeCase{"BeforeGlonassMsm", 1080, ""}, TypeCase{"GlonassMsm4", 1084, "GLONASS MSM4"},
        TypeCase{"LastMsm", 1127, "BeiDou MSM7"}, TypeCase{"NavicMsm7", 1137, "NavIC MSM7"},
        TypeCase{"AfterNavicMsm", 1138, ""},
        TypeCase{"GalileoIonavEphemeris", 1046, "Galileo I/NAV ephemeris"},
        TypeCase{"FirstSsr", 1057, "SSR GPS orbit"},
        TypeCase{"GlonassHighRateClock", 1068, "SSR GLONASS high-rate clock"},
        TypeCase{"AfterGlonassSsr", 1069, ""}, TypeCase{"GalileoSsrOrbit", 1240, "SSR Galileo orbit"},
        TypeCase{"BeidouSsrAccuracy", 1262, "SSR BeiDou accuracy"},
        TypeCase{"SsrIonosphere", 1264, "SSR ionosphere"},
        TypeCase{"LastPhaseBiases", 1270, "SSR BeiDou phase biases"}, TypeCase{"AfterPhaseBiases", 1271, ""},
        TypeCase{"GlonassBiases", 1230, "GLONASS biases"}, TypeCase{"UbloxProprietary", 4072, "proprietary"},
        TypeCase{"FirstProprietary", 4001, "proprietary"}, TypeCase{"LastProprietary", 4095, "proprietary"},
        TypeCase{"BeforeProprietary", 4000, ""}, TypeCase{"NoType", 0, ""}),
    test::CaseName());

// Every number that RTCM 10403 gives a message, in ranges: none is left without its text.
TEST(MessageTypeTextTest, EveryStandardNumberCarriesSomething)
{
    // Both ends of a pair belong to the range, so {1230, 1230} is one number. Numbers between the
    // pairs, such as 1018 and 1028, are not tested here.
    const std::pair<int, int> standard[] = {
        {1001, 1017}, {1019, 1027}, {1029, 1035}, {1037, 1039}, {1041, 1046}, {1057, 1068},
        {1071, 1077}, {1081, 1087}, {1091, 1097}, {1101, 1107}, {1111, 1117}, {1121, 1127},
        {1131, 1137}, {1230, 1230}, {1240, 1270}, {4001, 4095},
    };
    for (const auto& [first, last] : standard) {
        for (int type = first; type <= last; ++type) {
            // The loop goes on after a failure and prints the number, so one run lists all the
            // numbers that lack a text.
            EXPECT_FALSE(rtcm::MessageTypeText(type).isEmpty()) << type;
        }
    }
}

} // namespace
