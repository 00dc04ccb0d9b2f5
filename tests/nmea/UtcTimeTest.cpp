/*
 * Checks how a time of day is read from the text of an NMEA field, how two such times are ordered
 * across midnight, and which field of a sentence holds the time. Times are compared as
 * milliseconds since midnight, which the Time helper works out for the tables and the last test.
 * The first two groups run one test per table row, while the last reads whole sentences through
 * NmeaSentence::Read before asking SentenceTime.
 */
#include "nmea/UtcTime.h"

#include "CaseName.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <optional>

namespace nmea {

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// UtcTime; elsewhere a failed comparison would not print the milliseconds.
void PrintTo(UtcTime time, std::ostream* os)
{
    *os << time.milliseconds << " ms";
}

} // namespace nmea

namespace {

using nmea::UtcTime;

constexpr int32_t Time(int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds = 0)
{
    // For 10:15:01 this gives ((10 * 60 + 15) * 60 + 1) * 1000 = 36,901,000. Nothing is
    // range-checked, so the leap second 23:59:60 comes out as 86,400,000, one past an ordinary
    // day's last millisecond.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

struct TimeCase
{
    const char* name;
    QByteArray field;
    // Empty when the field must be refused.
    std::optional<int32_t> milliseconds;

    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
};

class ReadUtcTimeTest : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(ReadUtcTimeTest, ReadsTheTimeOfDay)
{
    const std::optional<UtcTime> time = nmea::ReadUtcTime(GetParam().field);
    // Stops the test when one side has a time and the other has none, so the dereference of the
    // expected value below always finds one.
    ASSERT_EQ(time.has_value(), GetParam().milliseconds.has_value());
    if (time) {
        EXPECT_EQ(time->milliseconds, *GetParam().milliseconds);
    }
}

// Digits past the third decimal are cut, not rounded: .79981 stays 799. The escape case splits its
// literal because a hex escape takes every hex digit that follows, and would swallow the 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadUtcTimeTest,
    ::testing::Values(
        TimeCase{"WholeSeconds", "123519", Time(12, 35, 19)},
        TimeCase{"Hundredths", "123519.25", Time(12, 35, 19, 250)},
        TimeCase{"Thousandths", "074151.799", Time(7, 41, 51, 799)},
        TimeCase{"DigitsBeyondTheMillisecond", "074151.79981", Time(7, 41, 51, 799)},
        TimeCase{"Midnight", "000000.00", 0}, TimeCase{"LeapSecond", "235960", Time(23, 59, 60)},
        TimeCase{"Empty", "", std::nullopt}, TimeCase{"FiveDigits", "12351", std::nullopt},
        TimeCase{"SevenDigits", "1235190", std::nullopt}, TimeCase{"Hour24", "240000", std::nullopt},
        TimeCase{"Minute60", "126000", std::nullopt}, TimeCase{"Second61", "123561", std::nullopt},
        TimeCase{"SignInTheHours", "+12351", std::nullopt},
        TimeCase{"LetterInTheFraction", "123519.2x", std::nullopt},
        TimeCase{"EscapeInTheDigits",
                 "1015\x1B"
                 "0.00",
                 std::nullopt}),
    test::CaseName());

struct LaterCase
{
    const char* name;
    int32_t time;
    int32_t than;
    bool later;

    friend void PrintTo(const LaterCase& c, std::ostream* os) { *os << c.name; }
};

class IsLaterTest : public ::testing::TestWithParam<LaterCase>
{
};

TEST_P(IsLaterTest, GoesForwardWithinHalfADay)
{
    EXPECT_EQ(nmea::IsLater(UtcTime{GetParam().time}, UtcTime{GetParam().than}), GetParam().later);
}

// The day wraps: from 23:59:59 to 00:00:00 is one second forward, not almost a day back. From
// 09:00 to 22:00 is 13 hours forward, more than half a day, so it counts as 11 hours back.
INSTANTIATE_TEST_SUITE_P(
    Times, IsLaterTest,
    ::testing::Values(LaterCase{"NextEpoch", Time(10, 15, 1), Time(10, 15, 0), true},
                      LaterCase{"SameTime", Time(10, 15, 0), Time(10, 15, 0), false},
                      LaterCase{"EpochBefore", Time(10, 15, 0), Time(10, 15, 1), false},
                      LaterCase{"AcrossMidnight", Time(0, 0, 0), Time(23, 59, 59), true},
                      LaterCase{"BeforeMidnight", Time(23, 59, 59), Time(0, 0, 0), false},
                      LaterCase{"MoreThanHalfADayAhead", Time(22, 0, 0), Time(9, 0, 0), false}),
    test::CaseName());

// The kinds of sentence that carry a time, each in its own field, and one that carries none.
TEST(SentenceTimeTest, ReadsTheTimeFieldOfEachKind)
{
    // EXPECT is used because ASSERT returns without a value, which a lambda with a result does not
    // allow; the conditional then keeps an unread sentence from being dereferenced.
    const auto timeOf = [](QByteArrayView text) {
        const std::optional<nmea::NmeaSentence> sentence = nmea::NmeaSentence::Read(text);
        EXPECT_TRUE(sentence) << text.data();
        return sentence ? nmea::SentenceTime(*sentence) : std::nullopt;
    };
    const UtcTime expected{Time(10, 15, 1)};
    EXPECT_EQ(timeOf("$GPRMC,101501.00,A,4807.0380,N,01131.0000,E,0.0,,251226,,,A*76"), expected);
    EXPECT_EQ(timeOf("$GNGLL,4807.0380,N,01131.0000,E,101501.00,A,A*71"), expected);
    EXPECT_EQ(timeOf("$GPZDA,101501.00,25,12,2026,00,00*60"), expected);
    EXPECT_EQ(timeOf("$GNGSA,A,3,02,05,12,,,,,,,,,,1.2,0.7,1.0,1*30"), std::nullopt);
    // An RMC has a time field, but an empty one gives no time rather than midnight.
    EXPECT_EQ(timeOf("$GNRMC,,V,,,,,,,,,,N,V*37"), std::nullopt);
}

} // namespace
