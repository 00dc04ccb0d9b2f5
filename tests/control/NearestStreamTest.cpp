/*
 * Checks the search for the nearest usable stream and the rule for leaving the current one. Each
 * search first parses table text through a SourceTableBytesReader into a fresh CSourceTable, then
 * asks from longitude 8.0, so only latitude and login decide. The switching rule is tested on
 * plain distances, without a table.
 */
#include "control/NearestStream.h"

#include "CaseName.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <gtest/gtest.h>

namespace {

// Streams along the meridian of 8° E; only FAR and OPEN can be asked for without a login.
const QByteArray kTable =
    "STR;RAW2;Raw;RTCM 2.3;1(1);0;GPS;NETA;DEU;50.00;8.00;0;0;Gen;none;N;N;2400;nearest, no RTCM 3\r\n"
    "STR;NAN;Nan;RTCM 3.2;1077(1);2;GPS;NETA;DEU;nan;8.00;0;0;Gen;none;N;N;2400;no position\r\n"
    "STR;DIGEST;Digest;RTCM 3.2;1077(1);2;GPS;NETA;DEU;50.01;8.00;0;0;Gen;none;D;N;2400;digest\r\n"
    "STR;BASIC;Basic;RTCM 3.2;1077(1);2;GPS;NETA;DEU;50.05;8.00;0;0;Gen;none;B;N;2400;login\r\n"
    "STR;OPEN;Open;RTCM 3.1;1004(1);2;GPS;NETA;DEU;50.50;8.00;0;0;Gen;none;N;N;2400;open\r\n"
    "STR;FAR;Far;RTCM 3.2;1077(1);2;GPS;NETA;DEU;52.00;8.00;0;0;Gen;none;N;N;2400;far\r\n"
    "ENDSOURCETABLE\r\n";

struct NearestCase
{
    const char* name;
    double latitude;
    bool haveLogin;
    const char* expected; // nullptr: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NearestCase.
void PrintTo(const NearestCase& c, std::ostream* os)
{
    *os << c.name;
}

class NearestStreamTest : public ::testing::TestWithParam<NearestCase>
{
};

TEST_P(NearestStreamTest, IsTheNearestRtcm3StreamThatTheLoginCanAskFor)
{
    const NearestCase& c = GetParam();
    CSourceTable table;
    SourceTableBytesReader reader(kTable);
    ASSERT_TRUE(table.Parse(reader));
    const std::optional<NearestStream> nearest = FindNearestStream(table, c.latitude, 8.0, c.haveLogin);
    if (c.expected == nullptr) {
        EXPECT_FALSE(nearest);
        return;
    }
    // Ends the test on an empty result, which the next line would otherwise dereference.
    ASSERT_TRUE(nearest);
    EXPECT_EQ(nearest->stream->mountpoint(), QString::fromLatin1(c.expected));
}

// At 50.0 the rows RAW2 and DIGEST are nearer than BASIC at 50.05 but must be passed over; without
// a login the answer moves on to OPEN at 50.50. At 53.0, FAR is 1° away and OPEN 2.5°.
INSTANTIATE_TEST_SUITE_P(Positions, NearestStreamTest,
                         ::testing::Values(NearestCase{"WithLogin", 50.0, true, "BASIC"},
                                           NearestCase{"WithoutLogin", 50.0, false, "OPEN"},
                                           NearestCase{"NorthOfAll", 53.0, true, "FAR"}),
                         test::CaseName());

TEST(NearestStreamTest, NoneInATableWithoutAUsableStream)
{
    CSourceTable table;
    // Keeps only the rows above BASIC, so a usable row added there breaks this test. The cut also
    // drops the end line, hence the append.
    const QByteArray unusable = kTable.first(kTable.indexOf("STR;BASIC")) + "ENDSOURCETABLE\r\n";
    SourceTableBytesReader reader(unusable);
    ASSERT_TRUE(table.Parse(reader));
    EXPECT_FALSE(FindNearestStream(table, 50.0, 8.0, true));
}

// Nearer by more than 10 km and by more than a third, both.
TEST(NearestStreamTest, SwitchingIsWorthItOnlyForAClearlyNearerStream)
{
    // 30 to 20.0 gains exactly 10 and exactly a third, so both limits are exclusive; 9 to 0.1
    // gains only 8.9; 100 to 67 gains 33, just under a third.
    const struct
    {
        double current, candidate;
        bool worth;
    } cases[] = {{30, 19.9, true}, {30, 20.0, false}, {12, 1.5, true}, {9, 0.1, false},
                 {100, 66, true},  {100, 67, false},  {5, 6, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(WorthSwitching(c.current, c.candidate), c.worth) << c.current << " -> " << c.candidate;
    }
}

} // namespace
