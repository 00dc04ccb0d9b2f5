#include "serial/CounterText.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Totals, CounterTextTest,
                         ::testing::Values(CounterCase{0, "0"}, CounterCase{999, "999"},
                                           CounterCase{1000, "1.000k"}, CounterCase{1500, "1.500k"},
                                           CounterCase{4999, "4.999k"}, CounterCase{5000, "5.000k"},
                                           CounterCase{999999, "999.999k"}, CounterCase{1000000, "1.000M"},
                                           CounterCase{2500000, "2.500M"},
                                           CounterCase{999999999, "1000.000M"}));

} // namespace
