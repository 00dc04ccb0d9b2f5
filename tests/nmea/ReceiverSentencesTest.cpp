#include "nmea/ReceiverSentences.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <QByteArray>

#include <gtest/gtest.h>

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

    EXPECT_TRUE(sentences.Feed(kNoFix + "\r\n$GPGGA,12", Clock::time_point()));
    sentences.Reset();
    EXPECT_FALSE(sentences.LatestFix());
    EXPECT_TRUE(sentences.LatestGga().isEmpty());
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

TEST_P(FirstGgaTest, IsTheFirstValidFixOfTheRead)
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
        FirstGgaCase{"SeveralFixesGiveTheFirst", kGps + "\r\n" + kMultiSystem + "\r\n", kGps + "\r\n"},
        FirstGgaCase{"MultiSystemTalkerFirst", kMultiSystem + "\r\n" + kGps + "\r\n", kMultiSystem + "\r\n"},
        FirstGgaCase{"OtherTalkersAreNotTaken",
                     "$GLGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*5B\r\n"
                     "$gpgga,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*67\r\n",
                     ""},
        FirstGgaCase{"FieldsThatDoNotReadArePassedOver",
                     "$GPGGA,123519,4807.038,N,01131.000,E,X,08,0.9,545.4,M,46.9,M,,*2E\r\n" + kGps + "\r\n",
                     kGps + "\r\n"},
        // A receiver that has no fix yet says so in a valid sentence, which goes as it came.
        FirstGgaCase{"ReceiverWithoutAFix", "$GPGGA,120001.00,,,,,0,00,99.9,,,,,,*5D\r\n",
                     "$GPGGA,120001.00,,,,,0,00,99.9,,,,,,*5D\r\n"},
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
