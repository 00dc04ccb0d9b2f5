/*
 * Checks how 32-bit integers are read from text under four forms of growing tolerance. One table
 * of 8-bit texts gives the expected result for each form, and a single parameterised test runs
 * every row through all four and through LeadingInteger, which has no way to report a missing
 * number. A separate test covers LeadingInteger on UTF-16 text, where white space is wider.
 */
#include "platform/TextNumbers.h"

#include "CaseName.h"

#include <QString>

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::IntegerForm;

// Rows are filled by position, so the order of the fields matters. An empty optional means that
// the form refuses the text.
struct IntegerCase
{
    const char* name;
    QByteArray text;
    // What each form reads in it: digits alone, signed, padded, leading.
    std::optional<int32_t> digits;
    // Takes a minus but no plus: "-15" reads, "+15" does not.
    std::optional<int32_t> signedValue;
    // Takes either sign, and white space on both sides of the number.
    std::optional<int32_t> padded;
    // Takes what stands at the front and ignores the rest, so "10 s" gives 10; a number out of
    // range becomes the nearer limit.
    std::optional<int32_t> leading;

    // GoogleTest finds this by argument-dependent look-up and prints the row's name rather than
    // its raw bytes.
    friend void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }
};

class ReadIntegerTest : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(ReadIntegerTest, EachFormTakesWhatItsReaderTakes)
{
    const IntegerCase& c = GetParam();
    EXPECT_EQ(platform::ReadInteger(c.text, IntegerForm::Digits), c.digits);
    EXPECT_EQ(platform::ReadInteger(c.text, IntegerForm::Signed), c.signedValue);
    EXPECT_EQ(platform::ReadInteger(c.text, IntegerForm::Padded), c.padded);
    EXPECT_EQ(platform::ReadInteger(c.text, IntegerForm::Leading), c.leading);
    // No number gives 0 here, so "x1" and "0" read alike; only the optional form tells them apart.
    EXPECT_EQ(platform::LeadingInteger(QByteArrayView(c.text)), c.leading.value_or(0));
}

constexpr std::nullopt_t kNone = std::nullopt;
constexpr int32_t kMax = 2147483647;
// Computed, because 2147483648 does not fit an int and its negated literal would have a wider
// type.
constexpr int32_t kMin = -kMax - 1;

// A value that one form reads is read the same by each later form, so a row's columns only go from
// none to a value. "0x1F" leads with 0, as the digits end at the x. Two literals are split so that
// the digit after the escape does not become part of it, and the text with a zero byte passes its
// length of 4, since the byte would otherwise end it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadIntegerTest,
    ::testing::Values(IntegerCase{"Digits", "2101", 2101, 2101, 2101, 2101},
                      IntegerCase{"LeadingZeros", "0042", 42, 42, 42, 42},
                      IntegerCase{"Zero", "0", 0, 0, 0, 0},
                      IntegerCase{"Empty", "", kNone, kNone, kNone, kNone},
                      IntegerCase{"Minus", "-15", kNone, -15, -15, -15},
                      IntegerCase{"MinusZero", "-0", kNone, 0, 0, 0},
                      IntegerCase{"Plus", "+15", kNone, kNone, 15, 15},
                      IntegerCase{"SignAlone", "-", kNone, kNone, kNone, kNone},
                      // A second sign is no part of the number, in any form.
                      IntegerCase{"TwoSigns", "+-5", kNone, kNone, kNone, kNone},
                      IntegerCase{"BlankAfterTheSign", "- 5", kNone, kNone, kNone, kNone},
                      IntegerCase{"WhiteSpaceAround", " \t10\r\n", kNone, kNone, 10, 10},
                      IntegerCase{"VerticalTabAndFormFeed", "\v\f7", kNone, kNone, 7, 7},
                      IntegerCase{"SpaceBeforeTheSign", " -3", kNone, kNone, -3, -3},
                      IntegerCase{"TrailingLetters", "10 s", kNone, kNone, kNone, 10},
                      IntegerCase{"UnitWithoutBlank", "38400baud", kNone, kNone, kNone, 38400},
                      IntegerCase{"DigitsInside", "1 2", kNone, kNone, kNone, 1},
                      IntegerCase{"HexPrefix", "0x1F", kNone, kNone, kNone, 0},
                      IntegerCase{"Point", "1.5", kNone, kNone, kNone, 1},
                      IntegerCase{"LetterFirst", "x1", kNone, kNone, kNone, kNone},
                      IntegerCase{"NoBreakSpaceIsNoWhiteSpace",
                                  "\xA0"
                                  "5",
                                  kNone, kNone, kNone, kNone},
                      IntegerCase{"ZeroByteEndsTheLeadingNumber",
                                  QByteArray("12\0"
                                             "3",
                                             4),
                                  kNone, kNone, kNone, 12},
                      // The ends of 32 bits: beyond them only the leading form gives a value, the nearer end.
                      IntegerCase{"Largest", "2147483647", kMax, kMax, kMax, kMax},
                      IntegerCase{"OneMore", "2147483648", kNone, kNone, kNone, kMax},
                      IntegerCase{"Smallest", "-2147483648", kNone, kMin, kMin, kMin},
                      IntegerCase{"OneLess", "-2147483649", kNone, kNone, kNone, kMin},
                      IntegerCase{"BeyondUnsigned32Bits", "4294967296", kNone, kNone, kNone, kMax},
                      IntegerCase{"TwentyDigitsNegative", "-99999999999999999999", kNone, kNone, kNone, kMin},
                      IntegerCase{"SaturatedThenLetters", "99999999999x", kNone, kNone, kNone, kMax}),
    test::CaseName());

// Text reads as 8-bit text does, with Qt's wider white space before the number, and ends at the
// first character that is no digit, whatever its script.
TEST(LeadingIntegerOfText, WhiteSpaceIsQtsAndAnyOtherCharacterEndsTheNumber)
{
    EXPECT_EQ(platform::LeadingInteger(QStringView(u"2101")), 2101);
    // The no-break space is skipped here, though the byte 0xA0 in 8-bit text is not.
    EXPECT_EQ(platform::LeadingInteger(QStringView(u"\u00A0\u3000 -42")), -42);
    EXPECT_EQ(platform::LeadingInteger(QStringView(u"12\u0663")), 12); // an Arabic-Indic digit
    // Nothing comes before the foreign digit, so there is no number and the result is 0, not 1.
    EXPECT_EQ(platform::LeadingInteger(QStringView(u"\uFF11")), 0);    // a full-width one
    EXPECT_EQ(platform::LeadingInteger(QStringView(u"7\u00E9")), 7);
    // Out of range gives the nearer limit, as in the 8-bit leading form.
    EXPECT_EQ(platform::LeadingInteger(QStringView(u"99999999999")), kMax);
    EXPECT_EQ(platform::LeadingInteger(QStringView()), 0);
}

} // namespace
