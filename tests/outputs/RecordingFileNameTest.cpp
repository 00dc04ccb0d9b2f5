/*
 * Checks how a recording gets its file name from a mount point and a UTC period, how that name is
 * read back, and which recordings have to go when a folder exceeds a size limit. Each table row
 * runs once through the parameterised test that follows its struct. The name rows go from a moment
 * to a file name and back to the period, so writing and reading are held to one format. Names of
 * other files must read back as no period, and the limit rows try several limits and current files
 * on one fixed folder listing.
 */
#include "outputs/RecordingFileName.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "outputs/RecordingFolderLimit.h"

#include <gtest/gtest.h>

#include <chrono>

namespace outputs {

// Lives in the namespace of RecordingPeriod because GoogleTest finds PrintTo by argument-dependent
// lookup. The rotation is printed too, since an index alone does not tell a day from an hour.
void PrintTo(const RecordingPeriod& period, std::ostream* os)
{
    *os << (period.rotation == RecordingRotation::Daily ? "day " : "hour ") << period.index;
}

} // namespace outputs

namespace {

using namespace std::chrono;
using outputs::RecordingPeriod;
using outputs::RecordingRotation;

// Builds the moment from UTC calendar fields: the time of day is added to the midnight that
// sys_days gives, so the time zone of the machine plays no part. The date is not checked here, so
// rows must pass a real one.
system_clock::time_point At(int y, unsigned m, unsigned d, int h, int min = 0, int s = 0)
{
    return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(min) + seconds(s);
}

struct NameCase
{
    const char* name;
    QString mountPoint;
    RecordingRotation rotation;
    system_clock::time_point time;
    QString fileName;

    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

// Shares its name with the function under test, which is why the test body has to write outputs::
// in front of the call.
class RecordingFileName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(RecordingFileName, NamesTheMountPointAndTheUtcPeriod)
{
    const NameCase& c = GetParam();
    // Both the writing and the reading below get this replaced form, not the raw mount point of
    // the row.
    const QString safeMount = outputs::SafeMountName(c.mountPoint);
    const RecordingPeriod period = outputs::PeriodOf(c.rotation, c.time);
    EXPECT_EQ(outputs::RecordingFileName(safeMount, period), c.fileName);
    // The name is read back as a recording of its mount point, of its period.
    EXPECT_EQ(outputs::PeriodOfFileName(safeMount, c.fileName), period);
}

// The hourly rows pin the edges of a period: 23:59:59 on the 4th still belongs to hour 23, and one
// second later the name moves to hour 00 of the 5th. In mount points a slash, a NUL and a leading
// dot become underscores while a later dot stays, so ../x turns into _._x. An empty mount point
// becomes a single underscore, so that something still stands before the dash.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingFileName,
    ::testing::Values(NameCase{"Hourly", QStringLiteral("MPA1"), RecordingRotation::Hourly,
                               At(2027, 1, 4, 22, 13, 5), QStringLiteral("MPA1-20270104-22.rtcm3")},
                      NameCase{"HourlyLastSecond", QStringLiteral("MPA1"), RecordingRotation::Hourly,
                               At(2027, 1, 4, 23, 59, 59), QStringLiteral("MPA1-20270104-23.rtcm3")},
                      NameCase{"HourlyMidnight", QStringLiteral("MPA1"), RecordingRotation::Hourly,
                               At(2027, 1, 5, 0), QStringLiteral("MPA1-20270105-00.rtcm3")},
                      NameCase{"Daily", QStringLiteral("MPA1"), RecordingRotation::Daily,
                               At(2027, 1, 4, 23, 59, 59), QStringLiteral("MPA1-20270104.rtcm3")},
                      NameCase{"DailyLeapDay", QStringLiteral("MPA1"), RecordingRotation::Daily,
                               At(2028, 2, 29, 12), QStringLiteral("MPA1-20280229.rtcm3")},
                      NameCase{"SlashesReplaced", QStringLiteral("a/b/"), RecordingRotation::Daily,
                               At(2027, 1, 4, 0), QStringLiteral("a_b_-20270104.rtcm3")},
                      NameCase{"ParentFolderReplaced", QStringLiteral("../x"), RecordingRotation::Daily,
                               At(2027, 1, 4, 0), QStringLiteral("_._x-20270104.rtcm3")},
                      NameCase{"LeadingDotReplaced", QStringLiteral(".hidden"), RecordingRotation::Daily,
                               At(2027, 1, 4, 0), QStringLiteral("_hidden-20270104.rtcm3")},
                      NameCase{"NulReplaced", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
                               RecordingRotation::Daily, At(2027, 1, 4, 0),
                               QStringLiteral("a_b-20270104.rtcm3")},
                      NameCase{"EmptyMountPoint", QString(), RecordingRotation::Daily, At(2027, 1, 4, 0),
                               QStringLiteral("_-20270104.rtcm3")}),
    test::CaseName());

struct OtherNameCase
{
    const char* name;
    QString fileName;

    friend void PrintTo(const OtherNameCase& c, std::ostream* os) { *os << c.name; }
};

class NotARecording : public ::testing::TestWithParam<OtherNameCase>
{
};

TEST_P(NotARecording, IsNotTakenForOne)
{
    // The mount point is MPA1 for each row, so a row fails to match either by its prefix or by
    // what follows it.
    EXPECT_EQ(outputs::PeriodOfFileName(QStringLiteral("MPA1"), GetParam().fileName), std::nullopt);
}

// MPA10 begins with MPA1 but has a 0 where the dash must come, so a bare prefix comparison would
// wrongly accept it. The date and hour have to exist as well as have the right shape: 30 February
// and hour 24 are refused, as hours run from 00 to 23.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotARecording,
    ::testing::Values(OtherNameCase{"OtherMountPoint", QStringLiteral("MPA10-20270104-22.rtcm3")},
                      OtherNameCase{"MountPointPrefix", QStringLiteral("MPA-20270104-22.rtcm3")},
                      OtherNameCase{"NoDash", QStringLiteral("MPA120270104-22.rtcm3")},
                      OtherNameCase{"OtherSuffix", QStringLiteral("MPA1-20270104-22.rtcm3.bak")},
                      OtherNameCase{"NoSuchDay", QStringLiteral("MPA1-20270230.rtcm3")},
                      OtherNameCase{"NoSuchHour", QStringLiteral("MPA1-20270104-24.rtcm3")},
                      OtherNameCase{"LetterInDate", QStringLiteral("MPA1-2027010a.rtcm3")},
                      OtherNameCase{"LetterInHour", QStringLiteral("MPA1-20270104-2x.rtcm3")},
                      OtherNameCase{"HourWithoutDash", QStringLiteral("MPA1-20270104_22.rtcm3")},
                      OtherNameCase{"Notes", QStringLiteral("notes.txt")}),
    test::CaseName());

struct LimitCase
{
    const char* name;
    // In bytes; 0 means that nothing is removed, however much the folder holds.
    qint64 limit;
    // File name of the recording being written, which has to stay even when it is the oldest or
    // exceeds the limit alone.
    QString current;
    // Listed oldest first, and the order counts in the comparison.
    QStringList removed;

    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class RecordingsOverLimit : public ::testing::TestWithParam<LimitCase>
{
};

TEST_P(RecordingsOverLimit, AreTheOldestButTheCurrentOne)
{
    const LimitCase& c = GetParam();
    // Each hourly entry holds 100 bytes, so the three of them and the daily file make 600 in
    // total.
    const auto hour = [](const char* name, int h) {
        return outputs::RecordingEntry{QString::fromLatin1(name),
                                       outputs::PeriodOf(RecordingRotation::Hourly, At(2027, 1, 4, h)), 100};
    };
    // Out of order, as a folder lists them; a day's file holds 300 bytes.
    std::vector<outputs::RecordingEntry> recordings = {
        hour("M-20270104-10.rtcm3", 10),
        {QStringLiteral("M-20270103.rtcm3"), outputs::PeriodOf(RecordingRotation::Daily, At(2027, 1, 3, 0)),
         300},
        hour("M-20270104-12.rtcm3", 12),
        hour("M-20270104-11.rtcm3", 11),
    };
    // With a limit of 150, removing the daily file leaves 300 bytes, hour 10 leaves 200 and hour
    // 11 leaves 100, where it stops.
    EXPECT_EQ(outputs::RecordingsOverLimit(recordings, c.limit, c.current), c.removed);
}

// A total equal to the limit is allowed: 600 removes nothing, while 599 costs the whole daily
// file. When the daily file is the current one and the limit is 200, all three hourly files go and
// its 300 bytes remain over the limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingsOverLimit,
    ::testing::Values(LimitCase{"NoLimit", 0, QStringLiteral("M-20270104-12.rtcm3"), {}},
                      LimitCase{"AtTheLimit", 600, QStringLiteral("M-20270104-12.rtcm3"), {}},
                      LimitCase{"OneByteOver",
                                599,
                                QStringLiteral("M-20270104-12.rtcm3"),
                                {QStringLiteral("M-20270103.rtcm3")}},
                      LimitCase{"OldestGoFirst",
                                150,
                                QStringLiteral("M-20270104-12.rtcm3"),
                                {QStringLiteral("M-20270103.rtcm3"), QStringLiteral("M-20270104-10.rtcm3"),
                                 QStringLiteral("M-20270104-11.rtcm3")}},
                      // A clock set back writes to an older hour: that one stays.
                      LimitCase{"CurrentIsTheOldest",
                                200,
                                QStringLiteral("M-20270103.rtcm3"),
                                {QStringLiteral("M-20270104-10.rtcm3"), QStringLiteral("M-20270104-11.rtcm3"),
                                 QStringLiteral("M-20270104-12.rtcm3")}},
                      LimitCase{"CurrentAloneOver",
                                50,
                                QStringLiteral("M-20270104-12.rtcm3"),
                                {QStringLiteral("M-20270103.rtcm3"), QStringLiteral("M-20270104-10.rtcm3"),
                                 QStringLiteral("M-20270104-11.rtcm3")}}),
    test::CaseName());

} // namespace
