#include "service/StreamListing.h"

#include "CaseName.h"
#include "SampleSourceTable.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

CSourceTable TableOf(const QByteArray& bytes)
{
    CSourceTable table;
    SourceTableBytesReader reader(bytes);
    EXPECT_TRUE(table.Parse(reader));
    return table;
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
    EXPECT_NEAR(SurfaceDistanceKm(c.latitudeA, c.longitudeA, c.latitudeB, c.longitudeB), c.km, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Points, SurfaceDistanceTest,
                         ::testing::Values(DistanceCase{"SamePoint", 50.1, 8.6, 50.1, 8.6, 0.0},
                                           // 2 a sin(0.5 degrees)
                                           DistanceCase{"OneDegreeOnTheEquator", 0, 0, 0, 1, 111.318},
                                           // the polar axis, 2 b
                                           DistanceCase{"PoleToPole", 90, 0, -90, 0, 12713.505},
                                           DistanceCase{"LongitudeFrom0To360", 0, -1, 0, 359, 0.0}),
                         test::CaseName());

// Without a fixed position, the table's order and no distance column.
TEST(StreamListingTest, ListsTheTableInItsOrderWithoutAPosition)
{
    const CSourceTable table = TableOf(test::kSampleTable);
    EXPECT_EQ(FormatStreamListing(ListStreams(table, std::nullopt), false),
              "Mount point\tNetwork\tFormat\tPosition\tAuthentication\n"
              "MPA1\tNETA\tRTCM 2.3\tno\tB\n"
              "MPA2\tNETA\tRTCM 3.0\tyes\tN\n"
              "MPB1\tNET/B\tRTCM 3.2\tno\tN\n"
              "MPC1\tNETC\tRAW\tno\tN\n");
}

// From 50 N 8 E the streams come nearest first; the height of the fixed position does not count.
TEST(StreamListingTest, SortsByTheDistanceFromTheFixedPosition)
{
    const CSourceTable table = TableOf(test::kSampleTable);
    const nmea::FixedPosition position{50.0, 8.0, 350.0};
    EXPECT_EQ(FormatStreamListing(ListStreams(table, position), true),
              "Mount point\tNetwork\tFormat\tPosition\tAuthentication\tDistance (km)\n"
              "MPA1\tNETA\tRTCM 2.3\tno\tB\t44.4\n"
              "MPA2\tNETA\tRTCM 3.0\tyes\tN\t54.8\n"
              "MPC1\tNETC\tRAW\tno\tN\t599.7\n"
              "MPB1\tNET/B\tRTCM 3.2\tno\tN\t644.6\n");
}

// A caster's table may give a stream no position, or one out of range: it is listed all the same,
// after the streams whose distance is known, and in the table's order among its like. A field's
// tab or escape would break the columns or act on the terminal.
TEST(StreamListingTest, StreamsWithoutAPositionComeLastAndControlsBecomeSpaces)
{
    const CSourceTable table =
        TableOf("STR;NOPOS;A;RTCM 3.2;;2;GPS;N1;DEU;;;0;0;G;none;N;N;0;\r\n"
                "STR;FAR;B;RTCM 3.2;;2;GPS;N1;DEU;50.00;9.00;0;0;G;none;N;N;0;\r\n"
                "STR;BAD\tNAME;C;RTCM\x1b[2J;;2;GPS;N1;DEU;91.00;8.00;0;0;G;none;N;N;0;\r\n"
                "STR;NEAR;D;RTCM 3.2;;2;GPS;N1;DEU;50.00;8.10;0;0;G;none;D;N;0;\r\n"
                "ENDSOURCETABLE\r\n");
    const QList<ListedStream> streams = ListStreams(table, nmea::FixedPosition{50.0, 8.0, 0.0});
    ASSERT_EQ(streams.size(), 4);
    EXPECT_EQ(streams[0].mountPoint, "NEAR");
    EXPECT_EQ(streams[1].mountPoint, "FAR");
    EXPECT_EQ(streams[2].mountPoint, "NOPOS");
    EXPECT_EQ(streams[3].mountPoint, "BAD\tNAME");
    EXPECT_FALSE(streams[2].distanceKm);
    EXPECT_FALSE(streams[3].distanceKm);
    EXPECT_TRUE(FormatStreamListing(streams, true)
                    .endsWith("\nNOPOS\tN1\tRTCM 3.2\tno\tN\t\n"
                              "BAD NAME\tN1\tRTCM [2J\tno\tN\t\n"));
}

} // namespace
