/*
 * Checks the one-line summary of a running stream, the figures in it and the short text for the
 * receiver's state. The line cases start from one healthy stream, let the case's function change
 * that snapshot and compare the whole text, so a part that must be absent is checked as strictly
 * as one that must be there. The room cases also pass a predicate that says whether a line fits,
 * and expect parts to go until it does. Expected texts hold a dot outside ASCII, so they pass
 * through QString::fromUtf8 before the comparison. Each case builds its own snapshot, so their
 * order does not matter.
 */
#include "health/HealthLine.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleOutputs.h"
#include "health/OutputsText.h"
#include "nmea/GgaSentence.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using health::HealthSnapshot;

// A stream of station 2345 running for a while, 1.2 kB/s, its last byte just in, no receiver.
HealthSnapshot RunningStream()
{
    // What is not set here keeps its default. The cases rely on that: no receiver is expected,
    // there is no fix and no output is on until a case says so.
    HealthSnapshot snapshot;
    snapshot.running = true;
    snapshot.bytes = 60000;
    // Shown as 1.2 kB/s in the expected lines, unless a case sets another rate.
    snapshot.bytesPerSecond = 1234;
    snapshot.lastByteAgoSeconds = 0.3;
    snapshot.format = rtcm::StreamFormat::Rtcm3;
    snapshot.goodFrames = 250;
    // Message 1005 carries no antenna height, hence the empty last member. The position is
    // earth-centred, in metres.
    snapshot.station = rtcm::ReferenceStation{1005, 2345, {4100000, 700000, 4800000}, std::nullopt};
    // A value of its own, not worked out here from the station's position. 12345 m reads as 12.3
    // km. It is shown beside the station, so the cases that reset only the station still expect a
    // line without a distance.
    snapshot.baselineMetres = 12345;
    return snapshot;
}

// A complete fix in which only the quality varies. The cases that need a gap reset the optional
// members afterwards.
nmea::GgaFix Fix(int quality)
{
    nmea::GgaFix fix;
    fix.quality = quality;
    fix.satellites = 14;
    fix.hdop = 0.7;
    fix.correctionAge = 1.0;
    fix.stationId = 2345;
    fix.latitude = 48.1;
    fix.longitude = 11.5;
    fix.height = 560;
    return fix;
}

// Sets together what a receiver that answers brings along; a fix alone would leave the receiver
// unexpected and the fix without an age. `ageSeconds` is how long ago the fix came, not the age of
// the corrections, which stays at the 1.0 s from Fix().
void WithFix(HealthSnapshot& snapshot, int quality, double ageSeconds)
{
    snapshot.receiverExpected = true;
    snapshot.fix = Fix(quality);
    snapshot.fixAgeSeconds = ageSeconds;
    snapshot.sentences = 40;
}

struct LineCase
{
    const char* name;
    std::function<void(HealthSnapshot&)> change; // applied to RunningStream()
    // "{fix}" stands for the fix quality's own text, which the sentence parser's tests check.
    const char* line;

    // GoogleTest finds this by argument-dependent lookup and prints the name for a failing
    // parameter; without it the report would show the raw bytes of the struct.
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class HealthLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(HealthLineTest, NamesWhatTheRunKnows)
{
    HealthSnapshot snapshot = RunningStream();
    GetParam().change(snapshot);
    QString expected = QString::fromUtf8(GetParam().line);
    // The fix is optional, so its quality may be read only when there is one. A line without the
    // placeholder, such as that of a quiet receiver, passes through the replacement unchanged.
    if (snapshot.fix) {
        expected.replace(QStringLiteral("{fix}"), nmea::FixQualityText(snapshot.fix->quality));
    }
    EXPECT_EQ(health::HealthLineText(snapshot), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Snapshots, HealthLineTest, ::testing::Values(
    LineCase{"RtkFixWithBaseline", [](HealthSnapshot& s) { WithFix(s, 4, 0.6); },
             "{fix} · 14 sats · age 1.0 s · 1.2 kB/s · base 2345 at 12.3 km"},
    LineCase{"RtkFixWithItsSystems", [](HealthSnapshot& s) {
                 // The expected line spells out the text of quality 4 instead of using the
                 // placeholder, so this case also pins that wording.
                 WithFix(s, 4, 0.6);
                 s.constellations = QStringLiteral("GPS+GAL+BDS");
             }, "RTK fixed · 14 sats · GPS+GAL+BDS · age 1.0 s · 1.2 kB/s · base 2345 at 12.3 km"},
    LineCase{"SingleFix", [](HealthSnapshot& s) { WithFix(s, 1, 0.6); },
             "single · 14 sats · age 1.0 s · 1.2 kB/s · base 2345 at 12.3 km"},
    LineCase{"SilentReceiverWithoutStation", [](HealthSnapshot& s) {
                 // A receiver is expected but has sent no fix, which is reported in the place of
                 // the fix. With the station gone too, the line names the format and the count of
                 // bad frames instead, even when that count is zero.
                 s.receiverExpected = true;
                 s.station.reset();
                 s.baselineMetres.reset();
             }, "no position from the receiver · 1.2 kB/s · RTCM 3 · 0 bad frames"},
    LineCase{"NotRunning", [](HealthSnapshot& s) { WithFix(s, 4, 0.6); s.running = false; }, ""},
    LineCase{"OutputNoneStationWithoutBaseline", [](HealthSnapshot& s) {
                 // Below a thousand the rate stays in bytes per second, without a decimal. The
                 // station remains when only its distance is unknown.
                 s.bytesPerSecond = 850;
                 s.baselineMetres.reset();
             }, "850 B/s · base 2345"},
    LineCase{"FixedPositionNearTheBase", [](HealthSnapshot& s) {
                 s.fixedPosition = nmea::FixedPosition{48.1, 11.5, 560};
                 s.baselineMetres = 850.2;
             }, "fixed position · 1.2 kB/s · base 2345 at 850 m"},
    LineCase{"FixedPositionStandsOverTheReceiversFix", [](HealthSnapshot& s) {
                 // The receiver's fix is fresh and complete, yet its quality, satellites and
                 // correction age must all give way to the fixed position.
                 WithFix(s, 5, 0.4);
                 s.fixedPosition = nmea::FixedPosition{48.1, 11.5, 560};
             }, "fixed position · 1.2 kB/s · base 2345 at 12.3 km"},
    LineCase{"QuietReceiverInPlaceOfItsFix", [](HealthSnapshot& s) { WithFix(s, 4, 7.8); },
             "receiver quiet for 7 s · 1.2 kB/s · base 2345 at 12.3 km"},
    LineCase{"FixWithoutSatellitesOrAge", [](HealthSnapshot& s) {
                 // Each missing field takes its separator with it: no placeholder and no doubled
                 // dot may remain.
                 WithFix(s, 1, 0.2);
                 s.fix->satellites.reset();
                 s.fix->correctionAge.reset();
             }, "{fix} · 1.2 kB/s · base 2345 at 12.3 km"},
    LineCase{"BadFramesBesideTheStation", [](HealthSnapshot& s) { s.badFrames = 3; },
             "1.2 kB/s · base 2345 at 12.3 km · 3 bad frames"},
    LineCase{"OneSatelliteAndOneBadFrame", [](HealthSnapshot& s) {
                 // A count of one takes the singular, for satellites as for bad frames.
                 WithFix(s, 1, 0.2);
                 s.fix->satellites = 1;
                 s.badFrames = 1;
             }, "{fix} · 1 sat · age 1.0 s · 1.2 kB/s · base 2345 at 12.3 km · 1 bad frame"},
    LineCase{"GoodFramesStoppedWhileBytesCome", [](HealthSnapshot& s) {
                 // The last byte came 0.3 s ago but the last good frame 45.3 s ago, so bytes
                 // arrive that make no frames. The bytes outside frames are shown as a plain
                 // count, 12000, and not as 12 kB.
                 s.badFrames = 1;
                 s.lastGoodFrameAgoSeconds = 45.3;
                 s.recentBytesOutsideFrames = 12000;
             }, "1.2 kB/s · base 2345 at 12.3 km · 1 bad frame · no good frame for 45 s · "
                "12000 bytes outside frames"},
    LineCase{"GoodFramesRecent", [](HealthSnapshot& s) { s.lastGoodFrameAgoSeconds = 4.9; },
             "1.2 kB/s · base 2345 at 12.3 km"},
    // The last good frame came with the last byte: the stream is silent, not bad.
    LineCase{"SilentAfterAGoodFrame", [](HealthSnapshot& s) {
                 s.bytesPerSecond = 0;
                 s.lastGoodFrameAgoSeconds = 12.9;
                 // 12.9 s reads as 12 s: whole seconds are cut off, not rounded, as with the quiet
                 // receiver, where 7.8 s reads as 7 s.
                 s.lastByteAgoSeconds = 12.9;
             }, "0 B/s · base 2345 at 12.3 km · no bytes for 12 s"},
    LineCase{"AStrayByte", [](HealthSnapshot& s) { s.recentBytesOutsideFrames = 1; },
             "1.2 kB/s · base 2345 at 12.3 km · 1 byte outside frames"},
    LineCase{"BytesOfAStreamThatIsNotRtcm3", [](HealthSnapshot& s) {
                 // The same 12000 bytes as above, but in a stream that is not RTCM 3 bytes outside
                 // frames are no news, so the line leaves them out.
                 s.format = rtcm::StreamFormat::NotRtcm3;
                 s.station.reset();
                 s.recentBytesOutsideFrames = 12000;
             }, "1.2 kB/s · not RTCM 3"},
    LineCase{"NotRtcm3Outpacing", [](HealthSnapshot& s) {
                 s.format = rtcm::StreamFormat::NotRtcm3;
                 s.station.reset();
                 s.bytesPerSecond = 21000;
                 s.outpaced = true;
             }, "21.0 kB/s · not RTCM 3 · the stream outpaces the relay"},
    LineCase{"FormatNotYetKnownAndNoBytesForAWhile", [](HealthSnapshot& s) {
                 // While the format is unknown the line says nothing of it, nor of bad frames;
                 // only the rate and the silence remain.
                 s.format = rtcm::StreamFormat::Unknown;
                 s.station.reset();
                 s.bytesPerSecond = 0;
                 s.lastByteAgoSeconds = 12.9;
             }, "0 B/s · no bytes for 12 s"},
    LineCase{"WithheldPositionOfAPositionStream", [](HealthSnapshot& s) {
                 WithFix(s, 4, 0.6);
                 // The warning needs both flags. The next case sets only the second and expects no
                 // warning.
                 s.needsPosition = true;
                 s.positionWithheld = true;
             }, "{fix} · 14 sats · age 1.0 s · 1.2 kB/s · base 2345 at 12.3 km · old position not resent"},
    LineCase{"WithheldFlagOfAStreamThatWantsNoPosition", [](HealthSnapshot& s) { s.positionWithheld = true; },
             "1.2 kB/s · base 2345 at 12.3 km"},
    LineCase{"OutputsAfterTheStream", [](HealthSnapshot& s) {
                 s.badFrames = 1;
                 s.outputs = test::SampleOutputs();
             }, "1.2 kB/s · base 2345 at 12.3 km · 1 bad frame · TCP 3 clients (1 dropped) · recording 1.2 MB · "
                "UDP 45 kB"},
    LineCase{"OneOutputOn", [](HealthSnapshot& s) {
                 s.outputs = test::SampleOutputs();
                 // An empty value switches the output off, so its part disappears although the
                 // recording beside it stays.
                 s.outputs.tcpServer = {};
                 s.outputs.udp = {};
             }, "1.2 kB/s · base 2345 at 12.3 km · recording 1.2 MB"},
    LineCase{"OutputsOfAStreamNotRunning", [](HealthSnapshot& s) {
                 // A stream that does not run gives an empty line, even with outputs that still
                 // report themselves as running.
                 s.running = false;
                 s.outputs = test::SampleOutputs();
             }, ""}
), test::CaseName());
// clang-format on

// A view with room for `room` characters, and the three outputs on as `change` leaves them.
struct RoomCase
{
    const char* name;
    // In QString characters, where the dot counts as one. The full line has 90; without UDP it has
    // 78, without the recording 59 and without the TCP server 31. The cases use 90 and then one
    // less than each length that must no longer fit: 89, 77 and 58.
    qsizetype room;
    std::function<void(outputs::OutputsSnapshot&)> change; // applied to the sample outputs
    const char* line;

    friend void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.name; }
};

class HealthLineRoomTest : public ::testing::TestWithParam<RoomCase>
{
};

TEST_P(HealthLineRoomTest, GivesUpTheOutputsThatRunWellFirst)
{
    HealthSnapshot snapshot = RunningStream();
    snapshot.outputs = test::SampleOutputs();
    GetParam().change(snapshot.outputs);
    // The line builder knows no width of its own; it asks this predicate about a candidate line.
    const auto fits = [](const QString& line) { return line.size() <= GetParam().room; };
    EXPECT_EQ(health::HealthLineText(snapshot, fits), QString::fromUtf8(GetParam().line));
}

void NoChange(outputs::OutputsSnapshot&) {}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rooms, HealthLineRoomTest, ::testing::Values(
    RoomCase{"RoomForAll", 90, NoChange,
             "1.2 kB/s · base 2345 at 12.3 km · TCP 3 clients (1 dropped) · recording 1.2 MB · UDP 45 kB"},
    RoomCase{"UdpGoesFirst", 89, NoChange,
             "1.2 kB/s · base 2345 at 12.3 km · TCP 3 clients (1 dropped) · recording 1.2 MB"},
    RoomCase{"ThenTheRecording", 77, NoChange, "1.2 kB/s · base 2345 at 12.3 km · TCP 3 clients (1 dropped)"},
    RoomCase{"ThenTheTcpServer", 58, NoChange, "1.2 kB/s · base 2345 at 12.3 km"},
    // The stream's own parts stay, whatever the room.
    RoomCase{"NoRoomAtAll", 0, NoChange, "1.2 kB/s · base 2345 at 12.3 km"},
    RoomCase{"AFailedOutputStays", 0, [](outputs::OutputsSnapshot& s) { s.tcpServer.state = outputs::OutputState::Failed; },
             "1.2 kB/s · base 2345 at 12.3 km · TCP failed"},
    RoomCase{"RunningOutputsBeforeAFailedOneGoToo", 60, [](outputs::OutputsSnapshot& s) {
                 // The full line would have 91 characters. Dropping UDP leaves 79 and dropping the
                 // TCP server leaves 51, which fits into 60. The failed recording stays although
                 // it stands between the two that go.
                 s.recording.state = outputs::OutputState::Failed;
                 s.recording.snapshot.state = outputs::RecorderState::Stopped;
             }, "1.2 kB/s · base 2345 at 12.3 km · recording stopped"}
), test::CaseName());
// clang-format on

QString Size(double bytes)
{
    // Gives SizeText, which takes whole bytes, the signature that the figure cases share. The
    // values used are whole numbers that a double holds exactly.
    return health::SizeText(static_cast<int64_t>(bytes));
}

struct FigureCase
{
    const char* name;
    // Rate, distance and size texts share this one signature, so a single table covers all three.
    std::function<QString(double)> text;
    double value;
    const char* shown;

    friend void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }
};

class HealthFigureTest : public ::testing::TestWithParam<FigureCase>
{
};

TEST_P(HealthFigureTest, RoundsIntoItsUnit)
{
    // The unit has to follow the rounded value: 999.6 B/s becomes 1.0 kB/s, not 1000 B/s. Sizes
    // keep a decimal only below ten: 9949 gives 9.9 kB, while 9950 gives 10 kB.
    EXPECT_EQ(GetParam().text(GetParam().value), QString::fromUtf8(GetParam().shown));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Figures, HealthFigureTest, ::testing::Values(
    FigureCase{"NoBytes", health::RateText, 0, "0 B/s"},
    FigureCase{"BytesBelowAThousand", health::RateText, 999.4, "999 B/s"},
    FigureCase{"RoundsUpIntoKilobytes", health::RateText, 999.6, "1.0 kB/s"},
    FigureCase{"Kilobytes", health::RateText, 1249, "1.2 kB/s"},
    FigureCase{"Metres", health::DistanceText, 850.4, "850 m"},
    FigureCase{"RoundsUpIntoKilometres", health::DistanceText, 999.6, "1.0 km"},
    FigureCase{"Kilometres", health::DistanceText, 12345, "12.3 km"},
    FigureCase{"SizeInBytes", Size, 999, "999 B"},
    FigureCase{"SizeOfAKilobyte", Size, 1000, "1.0 kB"},
    FigureCase{"SizeBelowTenKilobytes", Size, 9949, "9.9 kB"},
    FigureCase{"SizeRoundsToTenKilobytes", Size, 9950, "10 kB"},
    FigureCase{"SizeInKilobytes", Size, 45499, "45 kB"},
    FigureCase{"SizeRoundsUpIntoMegabytes", Size, 999500, "1.0 MB"},
    FigureCase{"SizeInMegabytes", Size, 1234567, "1.2 MB"},
    FigureCase{"SizeInGigabytes", Size, 512e9, "512 GB"}
), test::CaseName());
// clang-format on

// What the line announces changes with the receiver's state, not with each second that passes.
TEST(ReceiverTextTest, ChangesWithTheStateAlone)
{
    HealthSnapshot snapshot = RunningStream();
    EXPECT_EQ(health::ReceiverText(snapshot), "");
    snapshot.receiverExpected = true;
    EXPECT_EQ(health::ReceiverText(snapshot), "no position from the receiver");

    WithFix(snapshot, 5, 0.5);
    const QString floatFix = health::ReceiverText(snapshot);
    EXPECT_EQ(floatFix, nmea::FixQualityText(5));
    // Satellites and correction age may change with each new sentence, so they must not reach this
    // text, although the health line shows them.
    snapshot.fix->satellites = 9;
    snapshot.fix->correctionAge = 2.4;
    EXPECT_EQ(health::ReceiverText(snapshot), floatFix);

    // Six seconds without a fix already count as quiet. Unlike the health line, the text leaves
    // out the seconds, so it is still the same at 60.
    snapshot.fixAgeSeconds = 6;
    EXPECT_EQ(health::ReceiverText(snapshot), "receiver quiet");
    snapshot.fixAgeSeconds = 60;
    EXPECT_EQ(health::ReceiverText(snapshot), "receiver quiet");

    // Stopping the stream clears the text even though the receiver is still expected and its old
    // fix is still there.
    snapshot.running = false;
    EXPECT_EQ(health::ReceiverText(snapshot), "");
}

} // namespace
