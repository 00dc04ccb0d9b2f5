#include "CaseName.h"
#include "ControllerFixture.h"
#include "support/RunEngineInside.h"
#include "support/SettingsChange.h"

#include <gtest/gtest.h>

namespace {

// Start checks the caster text and keeps its host and port; the name is looked up later, at each
// connection attempt, so none is looked up here.
struct ResolveCase
{
    const char* name;
    QString hostPort;
    bool accepted;
    QString host; // m_strHost when accepted
    int32_t port;
};

void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << c.name;
}

QString Repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

class ResolveServerTest : public test::ControllerFixture, public ::testing::WithParamInterface<ResolveCase>
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        m_dlg->Engine().SetHostLookup([this](const QByteArray&) {
            ++m_lookups;
            return platform::HostLookupResult{};
        });
    }

    int m_lookups = 0;
};

TEST_P(ResolveServerTest, KeepsHostAndPortOfATextThatCanBeUsed)
{
    const ResolveCase& c = GetParam();
    RunEngineInside::Host(m_dlg->Engine()) = "before";
    RunEngineInside::Port(m_dlg->Engine()) = -7;
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.hostPort = c.hostPort; });

    EXPECT_EQ(m_dlg->Engine().ResolveServer(), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(m_dlg->Engine().Host(), c.host);
        EXPECT_EQ(m_dlg->Engine().Port(), c.port);
    } else {
        EXPECT_EQ(m_dlg->Engine().Host(), "before");
        EXPECT_EQ(m_dlg->Engine().Port(), -7);
    }
    EXPECT_EQ(m_lookups, 0);
}

const QString kLongestNumeric = "127." + Repeat('0', 27); // 31 characters
const QString kLongestName = Repeat('n', 49);
// 39 characters without a letter: an IPv6 address is held to no dotted address's limit.
const QString kLongIpv6 = "0000:0000:0000:0000:0000:0000:0000:0001";

INSTANTIATE_TEST_SUITE_P(
    HostPortTexts, ResolveServerTest,
    ::testing::Values(
        ResolveCase{"DottedAddress", "127.0.0.1:2101", true, "127.0.0.1", 2101},
        ResolveCase{"Name", "localhost:2102", true, "localhost", 2102},
        ResolveCase{"NameThatMayNotResolve", "caster.invalid:2101", true, "caster.invalid", 2101},
        ResolveCase{"CasterIdAfterPort", "127.0.0.1:2101/XYZ", true, "127.0.0.1", 2101},
        ResolveCase{"BlanksAndSignBeforePort", "127.0.0.1: +42", true, "127.0.0.1", 42},
        ResolveCase{"NoDigitsGiveZero", "127.0.0.1:abc", true, "127.0.0.1", 0},
        ResolveCase{"HugePortSaturates", "127.0.0.1:99999999999", true, "127.0.0.1", 2147483647},
        // Without a colon the whole text is the host, and the port is the number it starts with.
        ResolveCase{"NoColonDottedAddress", "127.0.0.1", true, "127.0.0.1", 127},
        ResolveCase{"NoColonName", "localhost", true, "localhost", 0},
        ResolveCase{"EmptyTextIsNumeric", "", true, "", 0},
        ResolveCase{"NumericHostAtItsLimit", kLongestNumeric + ":1", true, kLongestNumeric, 1},
        ResolveCase{"NumericHostTooLongIsRefused", kLongestNumeric + "0:1", false, "", 0},
        ResolveCase{"NameAtItsLimit", kLongestName + ":1", true, kLongestName, 1},
        ResolveCase{"NameTooLongIsRefused", kLongestName + "n:1", false, "", 0},
        // Letters beyond ASCII make a name; their 8-bit form counts against the limit in bytes.
        ResolveCase{"NonAsciiNameTooLongInBytes", Repeat('n', 48) + QChar(0xE9) + ":1", false, "", 0},
        ResolveCase{"BracketedIpv6", "[::1]:2102", true, "::1", 2102},
        ResolveCase{"BareIpv6GetsNtripsPort", "2001:db8::5", true, "2001:db8::5", 2101},
        ResolveCase{"LongIpv6", "[" + kLongIpv6 + "]:2101", true, kLongIpv6, 2101},
        ResolveCase{"UnclosedBracket", "[::1:2101", false, "", 0},
        ResolveCase{"NameInBrackets", "[caster.example]:2101", false, "", 0}),
    test::CaseName());

} // namespace
