#include "ntrip/ExtractGGA.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// The remembered sentence lives for the whole process, so each row first sets up the one it
// needs: `before` is handed over on its own, and the row then expects `remembered` back from it.
struct ExtractCase
{
    const char* name;
    QString before;
    QString remembered;
    QString text;
    QString sentence;
};

void PrintTo(const ExtractCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kEarlier = QStringLiteral("$GPGGA,000000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*40");
const QString kEarlierSentence = kEarlier + "\r\n";
// A sentence cut before its '*', which leaves nothing remembered.
const QString kForget = QStringLiteral("$GPGGA,000000,48");
const QString kOtherSentences = QStringLiteral("$GPGSV,3,1,11,03,03,111,00*74\r\n$GPRMC,123519,A*6A\r\n");

class ExtractGGATest : public ::testing::TestWithParam<ExtractCase>
{
};

TEST_P(ExtractGGATest, PicksTheFirstFixAndRemembersIt)
{
    const ExtractCase& row = GetParam();
    ASSERT_EQ(ExtractGGA(row.before), row.remembered);
    EXPECT_EQ(ExtractGGA(row.text), row.sentence);
    // What it gave is what it now remembers.
    EXPECT_EQ(ExtractGGA(kOtherSentences), row.sentence);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ExtractGGATest,
    ::testing::Values(
        ExtractCase{"NoFixGivesTheRememberedOne", kEarlier, kEarlierSentence, kOtherSentences,
                    kEarlierSentence},
        ExtractCase{"NoFixAndNothingRemembered", kForget, "", kOtherSentences, ""},
        ExtractCase{"FixBetweenOtherSentences", kForget, "",
                    "$GPGSV,3,1,11*74\r\n$GPGGA,123519,4807.038,N,1,08*47\n$GPRMC,123519,A*6A\r\n",
                    "$GPGGA,123519,4807.038,N,1,08*47\r\n"},
        ExtractCase{"CutBeforeTheStarForgetsTheRememberedOne", kEarlier, kEarlierSentence,
                    "$GPRMC,123519,A*6A\r\n$GPGGA,123519,4807.038,N", ""},
        ExtractCase{"OneCharacterAfterTheStar", kForget, "", "$GPGGA,123519,4807.038,N*4",
                    "$GPGGA,123519,4807.038,N*4\r\n"},
        // The star of an earlier sentence is no end of the fix.
        ExtractCase{"StarBeforeTheFixIsNotItsEnd", kForget, "", "$GPRMC,1*6A$GPGGA,2*5B", "$GPGGA,2*5B\r\n"},
        ExtractCase{"SeveralFixesGiveTheFirst", kEarlier, kEarlierSentence, "$GPGGA,1*11\r\n$GPGGA,2*22\r\n",
                    "$GPGGA,1*11\r\n"},
        ExtractCase{"MultiSystemTalkerBeforeGps", kForget, "", "$GNGGA,1*11\r\n$GPGGA,2*22\r\n",
                    "$GNGGA,1*11\r\n"},
        ExtractCase{"GpsTalkerBeforeMultiSystem", kForget, "", "$GPGGA,1*11\r\n$GNGGA,2*22\r\n",
                    "$GPGGA,1*11\r\n"},
        ExtractCase{"OtherTalkersAreNotTaken", kEarlier, kEarlierSentence,
                    "$GLGSV,2,1,08*66\r\n$GLGGA,1*11\r\n$gpgga,1*11\r\n", kEarlierSentence}),
    test::CaseName());

} // namespace
