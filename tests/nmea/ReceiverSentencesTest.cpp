#include "nmea/ReceiverSentences.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

using nmea::ReceiverSentences;
using Clock = ReceiverSentences::Clock;

const QByteArray kRtkFixed = "$GPGGA,123519.00,4807.0380,N,01131.0000,E,4,14,0.9,545.4,M,46.9,M,1.0,0023*4F";
const QByteArray kNoFix = "$GNGGA,,,,,,0,00,99.99,,,,,,*56";
const QByteArray kRtkFloat = "$GNGGA,083015.20,5231.5000,N,01323.7500,E,5,21,0.7,34.567,M,-2.5,M,2.4,4095*77";

// What a receiver's port may carry: sentences of several kinds, a binary message between them, a
// sentence cut short by a new '$', a line longer than any sentence, bare line feeds and a sentence
// still under way at the end. Seven whole sentences, two with a bad checksum; the last valid GGA is
// the RTK float one, and it ends at kFloatEnd.
const QByteArray kStream =
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74\r\n" + kRtkFixed + "\r\n" +
    "$GPGGA,123520.00,4807.0380,N,01131.0000,E,4,14,0.9,545.4,M,46.9,M,1.0,0023*4F\r\n" +
    QByteArray("\xB5\x62\x01\x07\x5C\x00\x24", 7) + "$GPGGA,12" + kNoFix + "\r\n" + "$" +
    QByteArray(130, 'A') + "\r\n" + kRtkFloat + "\n" +
    "$GNRMC,083015.20,A,5231.5000,N,01323.7500,E,0.02,,251226,,,R,V*39\r\n\r\n\n" + "$GPGGA,no checksum\r\n" +
    "$GPGGA,1235";
const qsizetype kFloatEnd = kStream.indexOf(kRtkFloat) + kRtkFloat.size() + 1;

void ExpectStreamRead(const ReceiverSentences& sentences)
{
    EXPECT_EQ(sentences.Sentences(), 7);
    EXPECT_EQ(sentences.BadChecksums(), 2);
    EXPECT_EQ(sentences.LatestGga(), kRtkFloat + "\r\n");
    ASSERT_TRUE(sentences.LatestFix().has_value());
    EXPECT_EQ(sentences.LatestFix()->quality, 5);
    EXPECT_EQ(sentences.LatestFix()->stationId, 4095);
    ASSERT_TRUE(sentences.LatestSendableGga());
    EXPECT_EQ(sentences.LatestSendableGga()->sentence, kRtkFloat + "\r\n");
}

// The result does not depend on where the port's reads cut the bytes, and the fix is dated by the
// read that completed it.
TEST(ReceiverSentencesTest, StreamCutAnywhereReadsTheSame)
{
    const Clock::time_point first{std::chrono::seconds(1)};
    const Clock::time_point second{std::chrono::seconds(2)};
    for (qsizetype cut = 0; cut <= kStream.size(); ++cut) {
        SCOPED_TRACE(cut);
        ReceiverSentences sentences;
        const bool firstGga = sentences.Feed(QByteArrayView(kStream).first(cut), first);
        const bool secondGga = sentences.Feed(QByteArrayView(kStream).sliced(cut), second);
        ExpectStreamRead(sentences);
        EXPECT_EQ(sentences.LatestAt(), cut >= kFloatEnd ? first : second);
        EXPECT_TRUE(firstGga || secondGga);
        // The RTK fixed sentence is the first valid GGA; the stream's last one ends it.
        EXPECT_EQ(firstGga, cut >= kStream.indexOf(kRtkFixed) + kRtkFixed.size() + 1);
        EXPECT_EQ(secondGga, cut < kFloatEnd);
    }

    ReceiverSentences byteByByte;
    for (const char c : kStream) {
        byteByByte.Feed(QByteArrayView(&c, 1), first);
    }
    ExpectStreamRead(byteByByte);
}

TEST(ReceiverSentencesTest, NothingBeforeTheFirstValidGgaAndAfterReset)
{
    ReceiverSentences sentences;
    EXPECT_FALSE(sentences.Feed("$GPGGA,123519*00\r\n$GPGSA,A,3*30\r\n", Clock::time_point()));
    EXPECT_FALSE(sentences.LatestFix());
    EXPECT_TRUE(sentences.LatestGga().isEmpty());
    EXPECT_FALSE(sentences.LatestAt());
    EXPECT_EQ(sentences.Sentences(), 2);

    EXPECT_TRUE(sentences.Feed(kRtkFixed + "\r\n$GPGGA,12", Clock::time_point()));
    ASSERT_TRUE(sentences.LatestSendableGga());
    sentences.Reset();
    EXPECT_FALSE(sentences.LatestFix());
    EXPECT_TRUE(sentences.LatestGga().isEmpty());
    EXPECT_FALSE(sentences.LatestSendableGga());
    EXPECT_EQ(sentences.Sentences(), 0);
    // The sentence under way before the reset is gone with it.
    EXPECT_FALSE(sentences.Feed(",,,,,0,00,99.99,,,,,,*56\r\n", Clock::time_point()));
    EXPECT_EQ(sentences.Sentences(), 0);
}

// Commas in pairs leave the checksum as it is, so padding a valid GGA of 30 bytes with them gives
// valid GGAs of any even length.
TEST(ReceiverSentencesTest, KeepsSentencesUpToTheLongestAndDropsLongerOnes)
{
    const QByteArray shortest = "$GNGGA,,,,,,0,00,99.9,,,,,,*6F";
    const auto padded = [&](qsizetype length) {
        QByteArray sentence = shortest;
        sentence.insert(sentence.indexOf('*'), QByteArray(length - shortest.size(), ','));
        return sentence;
    };
    const QByteArray longest = padded(ReceiverSentences::kLongestSentence);
    ASSERT_EQ(longest.size(), ReceiverSentences::kLongestSentence);

    ReceiverSentences sentences;
    EXPECT_TRUE(sentences.Feed(longest + "\r\n", Clock::time_point()));
    EXPECT_EQ(sentences.LatestGga(), longest + "\r\n");
    EXPECT_FALSE(
        sentences.Feed(padded(ReceiverSentences::kLongestSentence + 2) + "\r\n", Clock::time_point()));
    EXPECT_EQ(sentences.Sentences(), 1);
    EXPECT_EQ(sentences.LatestGga(), longest + "\r\n");
}

// One receiver's epochs at 10:15:00, 10:15:01 and 10:15:02, of its own making: a GGA for each system
// (GP with the most satellites), a combined one (GN), a GSA for each system in NMEA 4.11 and in
// older form, and the sentences of other times. The checksums were computed apart from the code.
const QByteArray kGp1 = "$GPGGA,101500.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*6B";
const QByteArray kGl1 = "$GLGGA,101500.00,4807.0381,N,01131.0002,E,1,05,1.6,545.9,M,46.9,M,,*70";
const QByteArray kGa1 = "$GAGGA,101500.00,4807.0379,N,01130.9998,E,1,01,9.9,546.1,M,46.9,M,,*70";
const QByteArray kGp2 = "$GPGGA,101501.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*6A";
const QByteArray kGl2 = "$GLGGA,101501.00,4807.0381,N,01131.0002,E,1,05,1.6,545.9,M,46.9,M,,*71";
const QByteArray kGa2 = "$GAGGA,101501.00,4807.0379,N,01130.9998,E,1,01,9.9,546.1,M,46.9,M,,*71";
const QByteArray kGp3 = "$GPGGA,101502.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*69";
const QByteArray kGpFixed1 = "$GPGGA,101500.00,4807.0380,N,01131.0000,E,4,10,0.8,545.4,M,46.9,M,1.0,0023*42";
const QByteArray kGnFloat1 = "$GNGGA,101500.00,4807.0382,N,01131.0001,E,5,18,0.7,545.5,M,46.9,M,1.0,0023*58";
const QByteArray kGnFloat2 = "$GNGGA,101501.00,4807.0382,N,01131.0001,E,5,18,0.7,545.5,M,46.9,M,1.0,0023*59";
const QByteArray kGnFixed1 = "$GNGGA,101500.00,4807.0382,N,01131.0001,E,4,19,0.6,545.5,M,46.9,M,1.0,0023*59";
const QByteArray kGnFixed3 = "$GNGGA,101502.00,4807.0382,N,01131.0001,E,4,19,0.6,545.5,M,46.9,M,1.0,0023*5B";
const QByteArray kGnNoFix1 = "$GNGGA,101500.00,,,,,0,00,99.9,,,,,,*44";
const QByteArray kGlNoFix1 = "$GLGGA,101500.00,,,,,0,00,99.9,,,,,,*46";
const QByteArray kGpNoFix2 = "$GPGGA,101501.00,4807.0380,N,01131.0000,E,0,03,9.9,545.4,M,46.9,M,,*63";
const QByteArray kGpNoFix4 = "$GPGGA,101503.00,,,,,0,00,99.9,,,,,,*59";
const QByteArray kBeiDou = "$BDGGA,101500.00,3954.9000,N,11623.4000,E,1,09,1.1,50.0,M,-9.0,M,,*51";
const QByteArray kGbBeiDou = "$GBGGA,101500.00,3954.9000,N,11623.4000,E,1,09,1.1,50.0,M,-9.0,M,,*52";
const QByteArray kInertial = "$INGGA,101500.00,3954.9000,N,11623.4000,E,6,09,1.1,50.0,M,-9.0,M,,*57";
const QByteArray kGsaGps = "$GNGSA,A,3,02,05,12,,,,,,,,,,1.2,0.7,1.0,1*30";
const QByteArray kGsaGlonassUnused = "$GNGSA,A,3,,,,,,,,,,,,,1.2,0.7,1.0,2*37";
const QByteArray kGsaGalileo = "$GNGSA,A,3,07,11,,,,,,,,,,,1.2,0.7,1.0,3*31";
const QByteArray kGsaBeiDou = "$GNGSA,A,3,19,22,,,,,,,,,,,1.2,0.7,1.0,4*39";
const QByteArray kOldGsaGps = "$GPGSA,A,3,02,05,12,,,,,,,,,,1.2,0.7,1.0*33";
const QByteArray kOldGsaGlonass = "$GLGSA,A,3,70,71,,,,,,,,,,,1.2,0.7,1.0*2A";
const QByteArray kOldGsaCombined = "$GNGSA,A,3,02,05,70,,,,,,,,,,1.2,0.7,1.0*29";
const QByteArray kRmc2 = "$GPRMC,101501.00,A,4807.0380,N,01131.0000,E,0.0,,251226,,,A*76";
const QByteArray kRmc3 = "$GPRMC,101502.00,A,4807.0380,N,01131.0000,E,0.0,,251226,,,A*75";
const QByteArray kStatic = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00*49\r\n";
// Valid sentences with a control character or a byte beyond ASCII in their time.
const QByteArray kEscapeTime = "$GPGGA,1015\x1B"
                               "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*40"_ba;
const QByteArray kNulTime = "$GPGGA,1015\x00"
                            "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*5B"_ba;
const QByteArray kFfTime = "$GPGGA,1015\xFF"
                           "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*A4"_ba;

QByteArray Lines(std::initializer_list<QByteArray> sentences)
{
    QByteArray lines;
    for (const QByteArray& sentence : sentences) {
        lines += sentence + "\r\n";
    }
    return lines;
}

// What the reader gives after one more read: the sentence shown, the one kept for sending and the
// systems named ("" for none).
struct Step
{
    QByteArray read;
    QByteArray shown;
    QByteArray sent;
    const char* systems;
};

struct EpochCase
{
    const char* name;
    std::vector<Step> steps;

    friend void PrintTo(const EpochCase& c, std::ostream* os) { *os << c.name; }
};

class ReceiverEpochTest : public ::testing::TestWithParam<EpochCase>
{
};

TEST_P(ReceiverEpochTest, ShowsAndKeepsTheEpochsFix)
{
    ReceiverSentences sentences;
    int read = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE(::testing::Message() << "read " << ++read);
        sentences.Feed(step.read, Clock::time_point());
        EXPECT_EQ(sentences.LatestGga(), step.shown.isEmpty() ? QByteArray() : step.shown + "\r\n");
        const auto& sendable = sentences.LatestSendableGga();
        EXPECT_EQ(sendable ? sendable->sentence : QByteArray(),
                  step.sent.isEmpty() ? QByteArray() : step.sent + "\r\n");
        EXPECT_EQ(sentences.LatestConstellations().Text(), QString::fromLatin1(step.systems));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, ReceiverEpochTest,
    ::testing::Values(
        // The next epoch's first sentences do not displace the epoch before until it has each
        // talker that epoch had.
        EpochCase{"FixForEachSystem",
                  {{Lines({kGa1, kGl1, kGp1}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kGa2}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kGl2}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kGp2}), kGp2, kGp2, "GPS+GLO+GAL"}}},
        EpochCase{"CombinedBesideTheSystems",
                  {{Lines({kGpFixed1, kGl1, kGa1, kGnFloat1}), kGnFloat1, kGnFloat1, "GPS+GLO+GAL"},
                   {Lines({kGnFloat2}), kGnFloat2, kGnFloat2, ""}}},
        EpochCase{"CombinedWithoutAFixAfterASystemsFix", {{Lines({kGp1, kGnNoFix1}), kGnNoFix1, "", "GPS"}}},
        EpochCase{"CombinedWithoutAFixBeforeASystemsFix", {{Lines({kGnNoFix1, kGp1}), kGnNoFix1, "", "GPS"}}},
        EpochCase{"SystemWithoutAFixBesideOneWithAFix", {{Lines({kGlNoFix1, kGp1}), kGp1, kGp1, "GPS"}}},
        EpochCase{"AlternatingQualities",
                  {{Lines({kGp1}), kGp1, kGp1, "GPS"},
                   {Lines({kGpNoFix2}), kGpNoFix2, kGp1, ""},
                   {Lines({kGp3}), kGp3, kGp3, "GPS"},
                   {Lines({kGpNoFix4}), kGpNoFix4, kGp3, ""}}},
        EpochCase{"BeiDouTalker", {{Lines({kBeiDou}), kBeiDou, kBeiDou, "BDS"}}},
        EpochCase{"BeiDouTalkerOfNmea411", {{Lines({kGbBeiDou}), kGbBeiDou, kGbBeiDou, "BDS"}}},
        EpochCase{"InertialTalker", {{Lines({kInertial}), kInertial, kInertial, ""}}},
        EpochCase{"GsaWithSystemIds",
                  {{Lines({kGnFixed1, kGsaGps, kGsaGlonassUnused, kGsaGalileo, kGsaBeiDou}), kGnFixed1,
                    kGnFixed1, "GPS+GAL+BDS"}}},
        EpochCase{"OldGsaOfEachSystem",
                  {{Lines({kGnFixed1, kOldGsaGps, kOldGsaGlonass}), kGnFixed1, kGnFixed1, "GPS+GLO"}}},
        EpochCase{"OldCombinedGsa", {{Lines({kGnFixed1, kOldGsaCombined}), kGnFixed1, kGnFixed1, "GPS+GLO"}}},
        // An epoch's RMC may come before its GGA: a GSA behind it is the next epoch's.
        EpochCase{"GsaOfTheNextEpoch",
                  {{Lines({kGnFixed1, kGsaGps, kGsaGalileo}), kGnFixed1, kGnFixed1, "GPS+GAL"},
                   {Lines({kRmc2, kGsaBeiDou}), kGnFixed1, kGnFixed1, "GPS+GAL"},
                   {Lines({kGnFloat2}), kGnFloat2, kGnFloat2, "BDS"}}},
        EpochCase{"SentenceOfALaterTimeDecides",
                  {{Lines({kGp1, kGl1, kGa1}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kGp2, kGl2}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kRmc2}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kRmc3}), kGp2, kGp2, "GPS+GLO"}}},
        EpochCase{"GgaOfAnotherTimeDecides",
                  {{Lines({kGp1, kGl1, kGa1}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kGp2, kGl2}), kGp1, kGp1, "GPS+GLO+GAL"},
                   {Lines({kGnFixed3}), kGnFixed3, kGnFixed3, ""}}},
        // A GGA without a time is an epoch of its own, even when it says what the one before said.
        EpochCase{"SameSentenceWithoutATime",
                  {{Lines({kNoFix, kOldGsaGps}), kNoFix, "", "GPS"},
                   {Lines({kNoFix, kOldGsaGlonass}), kNoFix, "", "GLO"}}},
        EpochCase{"UnprintableTimesAreShownNotSent",
                  {{Lines({kGp1}), kGp1, kGp1, "GPS"},
                   {Lines({kEscapeTime}), kEscapeTime, kGp1, "GPS"},
                   {Lines({kNulTime}), kNulTime, kGp1, "GPS"},
                   {Lines({kFfTime}), kFfTime, kGp1, "GPS"}}}),
    test::CaseName());

// The fix of one read for the first upload.
const QByteArray kGps = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const QByteArray kMultiSystem = "$GNGGA,123520,4807.038,N,01131.000,E,4,12,0.7,545.4,M,46.9,M,1.0,0031*7E";
const QByteArray kSatellites = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00*49\r\n";
const QByteArray kRmc = "$GPRMC,123519,A,4807.038,N*57";

struct FirstGgaCase
{
    const char* name;
    QByteArray read;
    QByteArray sent;

    friend void PrintTo(const FirstGgaCase& c, std::ostream* os) { *os << c.name; }
};

class FirstGgaTest : public ::testing::TestWithParam<FirstGgaCase>
{
};

TEST_P(FirstGgaTest, IsTheFirstSendableFixOfTheRead)
{
    EXPECT_EQ(nmea::FirstGga(GetParam().read), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, FirstGgaTest,
    ::testing::Values(
        FirstGgaCase{"BetweenOtherSentences", kSatellites + kGps + "\n" + kRmc + "\r\n", kGps + "\r\n"},
        FirstGgaCase{"OtherSentencesOnly", kSatellites + kRmc + "\r\n", ""},
        FirstGgaCase{"TheReceiversStream", kStream, kRtkFixed + "\r\n"},
        FirstGgaCase{"BadChecksumIsPassedOver",
                     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n" + kMultiSystem +
                         "\r\n",
                     kMultiSystem + "\r\n"},
        FirstGgaCase{"BadChecksumOnly", kGps.chopped(1) + "8\r\n", ""},
        FirstGgaCase{"NoChecksum", kGps.chopped(3) + "\r\n", ""},
        FirstGgaCase{"CutBeforeTheStar", kRmc + "\r\n" + kGps.first(30), ""},
        FirstGgaCase{"CutInsideTheChecksum", kGps.chopped(1), ""},
        // The receiver's line end comes with the next read.
        FirstGgaCase{"ReadEndsBehindTheChecksum", kSatellites + kMultiSystem, kMultiSystem + "\r\n"},
        FirstGgaCase{"CutAtTheReadsStart", kGps.sliced(1) + "\r\n", ""},
        FirstGgaCase{"NoLineEndBeforeTheFix", kRmc + kGps + "\r\n", kGps + "\r\n"},
        FirstGgaCase{"SeveralEpochsGiveTheFirst", kGps + "\r\n" + kMultiSystem + "\r\n", kGps + "\r\n"},
        FirstGgaCase{"MultiSystemTalkerFirst", kMultiSystem + "\r\n" + kGps + "\r\n", kMultiSystem + "\r\n"},
        FirstGgaCase{"AnyTalkerIsAPosition",
                     "$gpgga,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*67\r\n"
                     "$GLGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*5B\r\n",
                     "$GLGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*5B\r\n"},
        FirstGgaCase{"BeiDouTalker", kStatic + kBeiDou + "\r\n", kBeiDou + "\r\n"},
        FirstGgaCase{"BeiDouTalkerOfNmea411", kGbBeiDou + "\r\n", kGbBeiDou + "\r\n"},
        FirstGgaCase{"FieldsThatDoNotReadArePassedOver",
                     "$GPGGA,123519,4807.038,N,01131.000,E,X,08,0.9,545.4,M,46.9,M,,*2E\r\n" + kGps + "\r\n",
                     kGps + "\r\n"},
        // A receiver without a fix, or with one but no position, has nothing to send yet.
        FirstGgaCase{"NoFixNoPosition", "$GNGGA,074151.799,,,,,0,00,25.5,,,,,,*7B\r\n", ""},
        FirstGgaCase{"NoFixWithAPosition", kGpNoFix2 + "\r\n", ""},
        FirstGgaCase{"FixWithoutAPosition", "$GPGGA,101500.00,,,,,1,04,3.0,,,,,,*65\r\n", ""},
        FirstGgaCase{"BadChecksumAndEmptyFieldsBeforeTheFix",
                     kGp1.chopped(1) + "C\r\n" +
                         "$GPGGA,101500.00,4807.0380,N,01131.0000,E,,12,0.8,545.4,M,46.9,M,,*5A\r\n" +
                         "$GNGGA,074151.799,,,,,0,00,25.5,,,,,,*7B\r\n" + kGp2 + "\r\n",
                     kGp2 + "\r\n"},
        FirstGgaCase{"EscapeInTheTime",
                     "$GPGGA,1015\x1B"
                     "0.00,4807.0380,N,01131.0000,E,1,12,0.8,545.4,M,46.9,M,,*40\r\n" +
                         kGp2 + "\r\n",
                     kGp2 + "\r\n"},
        FirstGgaCase{"BestOfTheFirstEpoch", kGa1 + "\r\n" + kGl1 + "\r\n" + kGp1 + "\r\n" + kGp2 + "\r\n",
                     kGp1 + "\r\n"},
        FirstGgaCase{"CombinedBesideTheSystems", kGpFixed1 + "\r\n" + kGnFloat1 + "\r\n" + kGl1 + "\r\n",
                     kGnFloat1 + "\r\n"},
        // A combined sentence without a fix says the receiver has none, whatever one system says.
        FirstGgaCase{"CombinedWithoutAFixBesideASystemsFix",
                     kGnNoFix1 + "\r\n" + kGp1 + "\r\n" + kGnFloat2 + "\r\n", kGnFloat2 + "\r\n"},
        FirstGgaCase{"FirstEpochWithoutAFix", kGnNoFix1 + "\r\n" + kGlNoFix1 + "\r\n" + kGl2 + "\r\n",
                     kGl2 + "\r\n"},
        // The read's last epoch may be cut short: its best so far goes.
        FirstGgaCase{"EpochAtTheReadsEnd", kGnNoFix1 + "\r\n" + kGl2 + "\r\n" + kGp2, kGp2 + "\r\n"},
        // 127 bytes, its checksum right: longer than any sentence that ReceiverSentences keeps.
        FirstGgaCase{"LongerThanAnySentence",
                     "$GPGGA,123519,4807.0380000000000000000000000000000000,N,"
                     "01131.0000000000000000000000000000000000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
                     ""}),
    test::CaseName());

// Each read stands alone: one without a fix gives none, whatever an earlier read held.
TEST(FirstGga, RemembersNothingBetweenReads)
{
    ASSERT_EQ(nmea::FirstGga(kGps + "\r\n"), kGps + "\r\n");
    EXPECT_EQ(nmea::FirstGga(kSatellites), QByteArray());
    EXPECT_EQ(nmea::FirstGga(QByteArrayView()), QByteArray());
}

} // namespace
