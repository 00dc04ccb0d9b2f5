/*
 * Checks how SplitHostPort cuts a text into host and port, and which texts IsNumericHost takes as
 * numeric. Each function has its own row type, fixture and table, and each row is one call with
 * its expected result.
 */
#include "ntrip/HostPort.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char* name;
    QString text;
    QString host;
    // Signed and 32 bits wide, because the split does not limit the number to real ports: rows
    // expect -5 and 2147483647.
    int32_t port;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitHostPortTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitHostPortTest, HostBeforeTheFirstColonPortAfterIt)
{
    const HostPort split = SplitHostPort(GetParam().text);
    EXPECT_EQ(split.host, GetParam().host);
    EXPECT_EQ(split.port, GetParam().port);
}

// The port is read as a leading number: blanks and a sign may come first, and reading stops at the
// first character that is no digit, so "2101/XYZ" gives 2101. No digits give 0, and a number too
// large ends at the largest int32_t.
INSTANTIATE_TEST_SUITE_P(
    Texts, SplitHostPortTest,
    ::testing::Values(SplitCase{"NameAndPort", "caster.example:2101", "caster.example", 2101},
                      SplitCase{"CasterIdAfterThePort", "127.0.0.1:2101/XYZ", "127.0.0.1", 2101},
                      SplitCase{"OnlyTheFirstColonSplits", "a:12:34", "a", 12},
                      SplitCase{"BlanksAndSignBeforeThePort", "h: +42", "h", 42},
                      SplitCase{"NegativePort", "h:-5", "h", -5},
                      SplitCase{"NoDigitsGiveZero", "h:abc", "h", 0}, SplitCase{"EmptyPort", "h:", "h", 0},
                      SplitCase{"HugePortSaturates", "h:99999999999", "h", 2147483647},
                      // Without a colon the whole text is the host, and the port is read from it too.
                      SplitCase{"NoColonDottedAddress", "127.0.0.1", "127.0.0.1", 127},
                      SplitCase{"NoColonName", "localhost", "localhost", 0},
                      SplitCase{"EmptyText", "", "", 0}, SplitCase{"EmptyHost", ":2101", "", 2101}),
    test::CaseName());

struct NumericCase
{
    const char* name;
    QString text;
    bool numeric;
};

void PrintTo(const NumericCase& c, std::ostream* os)
{
    *os << c.name;
}

class IsNumericHostTest : public ::testing::TestWithParam<NumericCase>
{
};

TEST_P(IsNumericHostTest, LettersMakeAName)
{
    EXPECT_EQ(IsNumericHost(GetParam().text), GetParam().numeric);
}

// Numeric means only that no letter occurs: the empty text and "12-3 4_5" count too, so true does
// not promise a usable address. The last row's letter takes two UTF-16 units, so looking at single
// QChars would miss it.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNumericHostTest,
    ::testing::Values(NumericCase{"Empty", "", true}, NumericCase{"Dotted", "192.0.2.1", true},
                      NumericCase{"DigitsDashesBlanks", "12-3 4_5", true},
                      NumericCase{"OneLetter", "192.0.2.a", false},
                      NumericCase{"UpperCase", "LOCALHOST", false},
                      NumericCase{"LetterBeyondAscii", QString(QChar(0xE9)), false},
                      NumericCase{"DigitsOfAnotherScript", QString::fromUtf8("\u0661\u0662"), true},
                      NumericCase{"LetterOutsideTheBasicPlane", QString::fromUtf8("\U0001D400"), false}),
    test::CaseName());

} // namespace
