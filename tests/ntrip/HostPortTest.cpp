/*
 * Checks how a caster text becomes a host and a port, which bracketed texts are refused, which
 * hosts count as numeric, and how a host is written into a URL. Three tables each feed one
 * parameterised test, and the URL form has a plain test. SplitHostPort returns an optional, so its
 * texts are divided between two tables: rows that must give a value and rows that must give none.
 * The rows share no state and can run in any order.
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
    // Signed and 32 bits wide because the split does not limit the number to valid ports: rows
    // expect -5 and 2147483647 as they are read.
    int32_t port;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the row type. Without it a failing row would be shown as raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitHostPortTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitHostPortTest, HostBeforeTheFirstColonPortAfterIt)
{
    const std::optional<HostPort> split = SplitHostPort(GetParam().text);
    // Must be an ASSERT: after a mere EXPECT the test would go on to dereference an empty
    // optional.
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->host, GetParam().host);
    EXPECT_EQ(split->port, GetParam().port);
}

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
                      SplitCase{"EmptyText", "", "", 0}, SplitCase{"EmptyHost", ":2101", "", 2101},
                      // IPv6: in brackets with a port, or bare with NTRIP's port.
                      SplitCase{"BracketedWithPort", "[2001:db8::5]:2101", "2001:db8::5", 2101},
                      SplitCase{"BracketedLoopback", "[::1]:2102", "::1", 2102},
                      SplitCase{"BracketedCasterId", "[::1]:2102/XYZ", "::1", 2102},
                      SplitCase{"BracketedWithoutPort", "[::1]", "::1", 2101},
                      SplitCase{"BracketedIdWithoutPort", "[::1]/XYZ", "::1", 2101},
                      SplitCase{"BracketedEmptyPort", "[::1]:", "::1", 0},
                      SplitCase{"BareLoopback", "::1", "::1", 2101},
                      SplitCase{"BareAddress", "2001:db8::5", "2001:db8::5", 2101},
                      SplitCase{"BareAddressWithCasterId", "2001:db8::5/XYZ", "2001:db8::5", 2101},
                      // A bare address has no port: its last group is part of the address.
                      SplitCase{"BareLastGroupIsNoPort", "2001:db8::5:2101", "2001:db8::5:2101", 2101},
                      SplitCase{"BareMappedIpv4", "::ffff:192.0.2.1", "::ffff:192.0.2.1", 2101},
                      // Colons that make no IPv6 address keep the first colon's split.
                      SplitCase{"ColonsOfNoAddress", "caster:2101:7", "caster", 2101}),
    test::CaseName());

struct BadCase
{
    const char* name;
    QString text;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadBracketsTest : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(BadBracketsTest, AreRefused)
{
    EXPECT_FALSE(SplitHostPort(GetParam().text).has_value());
}

// Brackets must hold an IPv6 address, and only a colon or a slash may follow them among the texts
// accepted above. The row with the NUL needs QStringLiteral, which keeps the literal's full
// length; a conversion from const char* would stop at the NUL and leave "[::1", the same text as
// the first row.
INSTANTIATE_TEST_SUITE_P(
    Texts, BadBracketsTest,
    ::testing::Values(BadCase{"NotClosed", "[::1"}, BadCase{"NotClosedBeforeThePort", "[::1:2101"},
                      BadCase{"Empty", "[]:2101"}, BadCase{"Name", "[caster.example]:2101"},
                      BadCase{"Ipv4", "[192.0.2.1]:2101"}, BadCase{"NoColonBeforeThePort", "[::1]2101"},
                      BadCase{"BlankBeforeTheColon", "[::1] :2101"}, BadCase{"Doubled", "[[::1]]:2101"},
                      BadCase{"TwoDoubleColons", "[2001:db8::5::6]:2101"},
                      BadCase{"NulInside", QStringLiteral("[::1\0]:2101")}),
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

// An IPv6 address is numeric in spite of its hex letters, but a colon alone is not enough, as
// "caster:db8" shows. The letter U+1D400 takes two UTF-16 units in a QString, so it is recognised
// only when the pair is read as one character.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNumericHostTest,
    ::testing::Values(NumericCase{"Empty", "", true}, NumericCase{"Dotted", "192.0.2.1", true},
                      NumericCase{"DigitsDashesBlanks", "12-3 4_5", true},
                      NumericCase{"OneLetter", "192.0.2.a", false},
                      NumericCase{"UpperCase", "LOCALHOST", false},
                      NumericCase{"LetterBeyondAscii", QString(QChar(0xE9)), false},
                      NumericCase{"DigitsOfAnotherScript", QString::fromUtf8("\u0661\u0662"), true},
                      NumericCase{"LetterOutsideTheBasicPlane", QString::fromUtf8("\U0001D400"), false},
                      NumericCase{"Ipv6WithLetters", "2001:db8::5", true},
                      NumericCase{"Ipv6MappedIpv4", "::ffff:192.0.2.1", true},
                      NumericCase{"ColonsAndLettersOfNoAddress", "caster:db8", false}),
    test::CaseName());

TEST(HostForUrlTest, PutsAnIpv6AddressInBrackets)
{
    // Without brackets the colons of the address could not be told from the one that sets off a
    // port in a URL.
    EXPECT_EQ(HostForUrl("2001:db8::5"), "[2001:db8::5]");
    EXPECT_EQ(HostForUrl("::1"), "[::1]");
    EXPECT_EQ(HostForUrl("caster.example"), "caster.example");
    EXPECT_EQ(HostForUrl("192.0.2.1"), "192.0.2.1");
}

} // namespace
