#include "platform/FixedText.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

struct FixedCase
{
    const char* name;
    double value;
    int decimals;
    const char* text;

    friend void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }
};

class FixedTextTest : public ::testing::TestWithParam<FixedCase>
{
};

TEST_P(FixedTextTest, WritesTheRoundedValue)
{
    const FixedCase& c = GetParam();
    EXPECT_EQ(platform::FixedText(c.value, c.decimals), QString::fromLatin1(c.text));
    EXPECT_EQ(platform::FixedText(c.value, c.decimals), QString::number(c.value, 'f', c.decimals));
}

// The exact binary value is rounded: 0.35 is a little below, 0.05 a little above; a half that is
// exact goes up.
INSTANTIATE_TEST_SUITE_P(
    Values, FixedTextTest,
    ::testing::Values(
        FixedCase{"Zero", 0.0, 1, "0.0"}, FixedCase{"ZeroWithoutDecimals", 0.0, 0, "0"},
        FixedCase{"NegativeZero", -0.0, 1, "0.0"}, FixedCase{"ExactHalfGoesUp", 0.25, 1, "0.3"},
        FixedCase{"ExactHalfOfThreeDecimalsGoesUp", 1.0625, 3, "1.063"},
        FixedCase{"JustBelowAHalf", 0.35, 1, "0.3"}, FixedCase{"JustAboveAHalf", 0.05, 1, "0.1"},
        FixedCase{"CarryIntoANewDigit", 999.95, 1, "1000.0"}, FixedCase{"WithoutDecimals", 2.5, 0, "3"},
        FixedCase{"Smallest", 5e-324, 3, "0.000"}, FixedCase{"Large", 123456789012.25, 1, "123456789012.3"},
        FixedCase{"LargestWrittenHere", 9007199254740991.0, 3, "9007199254740991.000"},
        FixedCase{"BeyondWhatIsWrittenHere", 1e22, 1, "10000000000000000000000.0"},
        FixedCase{"Negative", -0.25, 1, "-0.3"}, FixedCase{"FourDecimals", 0.12345, 4, "0.1235"},
        FixedCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 1, "nan"},
        FixedCase{"Infinite", std::numeric_limits<double>::infinity(), 1, "inf"}),
    test::CaseName());

// Values of every size, with as many decimals as they are shown with, as Qt writes them, in
// number() and in arg() alike.
TEST(FixedTextQtTest, WritesWhatQtWrites)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> exponent(-12, 17);
    for (int i = 0; i < 300000; ++i) {
        const double value = std::pow(10.0, exponent(random));
        const int decimals = i % 4;
        ASSERT_EQ(platform::FixedText(value, decimals), QString::number(value, 'f', decimals)) << value;
        ASSERT_EQ(platform::FixedText(value, decimals), QStringLiteral("%1").arg(value, 0, 'f', decimals))
            << value;
    }
    // Halves and near halves of every kind, where rounding is decided.
    for (int64_t tenths = 0; tenths < 200000; ++tenths) {
        const double value = static_cast<double>(tenths) / 20;
        ASSERT_EQ(platform::FixedText(value, 1), QString::number(value, 'f', 1)) << value;
        ASSERT_EQ(platform::FixedText(std::nextafter(value, 0.0), 1),
                  QString::number(std::nextafter(value, 0.0), 'f', 1))
            << value;
    }
}

} // namespace
