#include "service/StreamListing.h"

#include "CaseName.h"
#include "SampleSourceTable.h"
#include "TempProgramDir.h"
#include "platform/CredentialStore.h"
#include "service/ListCommand.h"
#include "settings/SettingsFile.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

CSourceTable TableOf(const QByteArray& bytes)
{
    CSourceTable table;
    SourceTableBytesReader reader(bytes);
    EXPECT_TRUE(table.Parse(reader));
    return table;
}

// Without a fixed position, the table's order and no distance column.
TEST(StreamListingTest, ListsTheTableInItsOrderWithoutAPosition)
{
    const CSourceTable table = TableOf(test::kSampleTable);
    EXPECT_EQ(FormatStreamListing(ListStreams(table, std::nullopt), false),
              "Mount point\tNetwork\tFormat\tPosition\tAuthentication\n"
              "MPA1\tNETA\tRTCM 2.3\tno\tbasic\n"
              "MPA2\tNETA\tRTCM 3.0\tyes\tnone\n"
              "MPB1\tNET/B\tRTCM 3.2\tno\tnone\n"
              "MPC1\tNETC\tRAW\tno\tnone\n");
}

// From 50 N 8 E the streams come nearest first; the height of the fixed position does not count.
TEST(StreamListingTest, SortsByTheDistanceFromTheFixedPosition)
{
    const CSourceTable table = TableOf(test::kSampleTable);
    const nmea::FixedPosition position{50.0, 8.0, 350.0};
    EXPECT_EQ(FormatStreamListing(ListStreams(table, position), true),
              "Mount point\tNetwork\tFormat\tPosition\tAuthentication\tDistance (km)\n"
              "MPA1\tNETA\tRTCM 2.3\tno\tbasic\t44.4\n"
              "MPA2\tNETA\tRTCM 3.0\tyes\tnone\t54.8\n"
              "MPC1\tNETC\tRAW\tno\tnone\t599.7\n"
              "MPB1\tNET/B\tRTCM 3.2\tno\tnone\t644.6\n");
}

// A caster's table may give a stream no position, one out of range, or "nan" and "inf", which read
// as numbers: such a stream is listed all the same, after the streams whose distance is known,
// and in the table's order among its like. A field's tab or escape would break the columns or act
// on the terminal; an authentication field that is none of the three is printed as it stands.
TEST(StreamListingTest, StreamsWithoutAPositionComeLastAndControlsBecomeSpaces)
{
    const CSourceTable table =
        TableOf("STR;NOPOS;A;RTCM 3.2;;2;GPS;N1;DEU;;;0;0;G;none;N;N;0;\r\n"
                "STR;NAN;A;RTCM 3.2;;2;GPS;N1;DEU;nan;8.00;0;0;G;none;N;N;0;\r\n"
                "STR;FAR;B;RTCM 3.2;;2;GPS;N1;DEU;50.00;9.00;0;0;G;none;N;N;0;\r\n"
                "STR;INF;A;RTCM 3.2;;2;GPS;N1;DEU;50.00;-inf;0;0;G;none;X;N;0;\r\n"
                "STR;BAD\tNAME;C;RTCM\x1b[2J;;2;GPS;N1;DEU;91.00;8.00;0;0;G;none;N;N;0;\r\n"
                "STR;NEAR;D;RTCM 3.2;;2;GPS;N1;DEU;50.00;8.10;0;0;G;none;D;N;0;\r\n"
                "STR;MIDDLE;D;RTCM 3.2;;2;GPS;N1;DEU;50.00;8.50;0;0;G;none;B;N;0;\r\n"
                "ENDSOURCETABLE\r\n");
    const QList<ListedStream> streams = ListStreams(table, nmea::FixedPosition{50.0, 8.0, 0.0});
    QStringList order;
    for (const ListedStream& stream : streams) {
        order << stream.mountPoint;
        EXPECT_EQ(stream.distanceKm.has_value(), order.size() <= 3) << stream.mountPoint.toStdString();
    }
    EXPECT_EQ(order, (QStringList{"NEAR", "MIDDLE", "FAR", "NOPOS", "NAN", "INF", "BAD\tNAME"}));
    EXPECT_TRUE(FormatStreamListing(streams, true)
                    .endsWith("\tDistance (km)\n"
                              "NEAR\tN1\tRTCM 3.2\tno\tdigest\t7.2\n"
                              "MIDDLE\tN1\tRTCM 3.2\tno\tbasic\t35.8\n"
                              "FAR\tN1\tRTCM 3.2\tno\tnone\t71.7\n"
                              "NOPOS\tN1\tRTCM 3.2\tno\tnone\t\n"
                              "NAN\tN1\tRTCM 3.2\tno\tnone\t\n"
                              "INF\tN1\tRTCM 3.2\tno\tX\t\n"
                              "BAD NAME\tN1\tRTCM [2J\tno\tnone\t\n"))
        << FormatStreamListing(streams, true).toStdString();
}

// corvane --list over a folder of its own: what it prints on each stream, and on its error stream.
class ListCommandTest : public ::testing::Test
{
protected:
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    Run List(const QByteArray& settings, const SettingsOverrides& overrides = {}) const
    {
        EXPECT_TRUE(m_folder.WriteFile(QStringLiteral("sourcetable.dat"), test::kSampleTable));
        if (!settings.isNull()) {
            EXPECT_TRUE(m_folder.WriteFile(QStringLiteral("Corvane.ini"), settings));
        }
        Run run;
        char* out = nullptr;
        char* err = nullptr;
        size_t outSize = 0;
        size_t errSize = 0;
        std::FILE* outFile = open_memstream(&out, &outSize);
        std::FILE* errFile = open_memstream(&err, &errSize);
        run.exitCode = ListCachedStreams(m_folder.Path(), overrides, outFile, errFile);
        std::fclose(outFile);
        std::fclose(errFile);
        run.out = QByteArray(out, static_cast<qsizetype>(outSize));
        run.err = QByteArray(err, static_cast<qsizetype>(errSize));
        std::free(out);
        std::free(err);
        return run;
    }

    QByteArray SettingsPath() const { return m_folder.Path(QStringLiteral("Corvane.ini")).toUtf8(); }

    test::TempProgramDir m_folder;
};

const QByteArray kHeader = "Mount point\tNetwork\tFormat\tPosition\tAuthentication";
const QByteArray kFirstStream = "\nMPA1\tNETA\tRTCM 2.3\tno\tbasic";

// The 16 lines of a sound settings file, with the defaults.
QByteArray SoundSettings()
{
    SettingsValues values;
    ApplySettingsDefaults(values);
    return FormatSettings(values, platform::CredentialStore()).text;
}

struct ListCase
{
    const char* name;
    QByteArray settings; // Corvane.ini; null for none
    int exitCode;
    QByteArray out;   // how the standard output begins
    QByteArray error; // how the error stream goes on after "corvane: PATH line "
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ListCommandCases : public ListCommandTest, public ::testing::WithParamInterface<ListCase>
{
};

// Only the fixed position counts, else the last position seen, and a file need not hold the other settings.
// One that does not read is refused as the service refuses the line, with nothing on the standard output:
// listed without distances, the streams would seem to have no position. A fault of another line does not stop
// the listing, which needs no other setting.
TEST_P(ListCommandCases, TheFixedPositionGivesTheDistancesOrIsRefused)
{
    const ListCase& c = GetParam();
    const Run run = List(c.settings);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(c.out)) << run.out.toStdString();
    if (c.error.isEmpty()) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_TRUE(run.err.startsWith("corvane: " + SettingsPath() + " line " + c.error))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.endsWith("\n"));
    }
}

const QByteArray kPositionSection = "[Position]\nLatitude=50.0\nLongitude=8.0\nHeight=120\n";
const QByteArray kNotRead =
    ": the fixed position does not read; under [Position], Latitude= and Longitude= are "
    "decimal degrees (-90 to 90, -180 to 180) and Height= metres (-1000 to 100000), "
    "with . as the decimal point";

INSTANTIATE_TEST_SUITE_P(
    Settings, ListCommandCases,
    ::testing::Values(
        ListCase{"NoFile", QByteArray(), 0, kHeader + kFirstStream + "\n", ""},
        ListCase{"NoPosition", SoundSettings(), 0, kHeader + kFirstStream + "\n", ""},
        ListCase{"EmptyPosition", "[Position]\nLatitude=\nLongitude=\nHeight=\n", 0,
                 kHeader + kFirstStream + "\n", ""},
        ListCase{"PositionAlone", kPositionSection, 0,
                 kHeader + "\tDistance (km)" + kFirstStream + "\t44.4\n", ""},
        // Where the window last saw the receiver stands in for a fixed position, not over one.
        ListCase{"LastPositionSeen", "[Position]\nLast Position=50.0,8.0,120\n", 0,
                 kHeader + "\tDistance (km)" + kFirstStream + "\t44.4\n", ""},
        ListCase{"FixedPositionOverTheLastSeen", kPositionSection + "Last Position=10.0,8.0,120\n", 0,
                 kHeader + "\tDistance (km)" + kFirstStream + "\t44.4\n", ""},
        ListCase{"FaultElsewhere", SoundSettings().replace("Output=1", "Output=7") + kPositionSection, 0,
                 kHeader + "\tDistance (km)" + kFirstStream + "\t44.4\n", ""},
        ListCase{"LatitudeNotANumber",
                 SoundSettings() + "[Position]\nLatitude=north\nLongitude=8.0\nHeight=120\n", 2, "",
                 "18: Latitude=north: "},
        ListCase{"HeightMissing", SoundSettings() + "[Position]\nLatitude=50.0\nLongitude=8.0\n", 2, "",
                 "18: Latitude=50.0: "},
        // The service would name line 1, which the listing does not need.
        ListCase{"GarbledPositionAlone", "[Position]\nLatitude=north\nLongitude=8.0\nHeight=120\n", 2, "",
                 "2" + kNotRead + "; see corvane.ini(5)\n"}),
    test::CaseName());

// A position given as an option measures the distances for this listing, over the file's, even one
// that does not read.
TEST_F(ListCommandTest, ThePositionOfTheOptionsTakesTheFilesPlace)
{
    SettingsOverrides overrides;
    overrides.lines = {{Setting::Latitude, "50.0"}, {Setting::Longitude, "8.0"}, {Setting::Height, "120"}};
    const Run run = List("[Position]\nLatitude=north\nLongitude=8.0\nHeight=120\n", overrides);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.startsWith(kHeader + "\tDistance (km)" + kFirstStream + "\t44.4\n"))
        << run.out.toStdString();
}

} // namespace
