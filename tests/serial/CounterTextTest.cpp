/*
 * Pins the text CounterText gives for a total: a plain number below 1000, thousands with k below
 * 1000000, millions with M from there on. A table fixes totals on both sides of each change of
 * unit, and a sweep compares a far wider range with a second formatting built on asprintf.
 */
#include "serial/CounterText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct CounterCase
{
    int32_t total;
    const char* shown;
};

void PrintTo(const CounterCase& c, std::ostream* os)
{
    *os << c.total;
}

class CounterTextTest : public ::testing::TestWithParam<CounterCase>
{
};

TEST_P(CounterTextTest, ShowsTheTotalInItsRange)
{
    EXPECT_EQ(CounterText(GetParam().total), QString::fromLatin1(GetParam().shown));
}

// 999999999 has no single-precision value of its own and becomes 1000000000; with no unit above M
// it reads 1000.000M.
INSTANTIATE_TEST_SUITE_P(Totals, CounterTextTest,
                         ::testing::Values(CounterCase{0, "0"}, CounterCase{999, "999"},
                                           CounterCase{1000, "1.000k"}, CounterCase{1500, "1.500k"},
                                           CounterCase{4999, "4.999k"}, CounterCase{5000, "5.000k"},
                                           CounterCase{999999, "999.999k"}, CounterCase{1000000, "1.000M"},
                                           CounterCase{2500000, "2.500M"},
                                           // 1.0625 exactly in single precision: the half goes up.
                                           CounterCase{1062500, "1.063M"},
                                           CounterCase{999999999, "1000.000M"}));

} // namespace

// Every total of the thousands and a spread of the millions reads as printf writes it in single
// precision, the way the counter was first written.
TEST(CounterTextPrintfTest, EveryThousandsTotalAndTheMillionsReadAsPrintfWritesThem)
{
    // The product stays in float because its rounding can decide the last digit shown; widening it
    // to double changes nothing.
    const auto printed = [](int32_t total) {
        if (total < 1000) {
            return QString::asprintf("%d", total);
        }
        if (total < 1000000) {
            return QString::asprintf("%1.3fk", static_cast<double>(static_cast<float>(total) * 0.001F));
        }
        return QString::asprintf("%1.3fM", static_cast<double>(static_cast<float>(total) * 0.000001F));
    };
    // Starts below zero because negative totals stay plain numbers too.
    for (int32_t total = -5; total < 1000000; ++total) {
        ASSERT_EQ(CounterText(total), printed(total)) << total;
    }
    // A 64-bit counter can step past the int32_t maximum and end the loop; a 32-bit one would
    // overflow there.
    for (int64_t total = 1000000; total <= std::numeric_limits<int32_t>::max(); total += 997) {
        ASSERT_EQ(CounterText(static_cast<int32_t>(total)), printed(static_cast<int32_t>(total))) << total;
    }
}
