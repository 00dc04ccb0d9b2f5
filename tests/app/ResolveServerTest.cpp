#include "CaseName.h"
#include "ControllerFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ResolveCase
{
    const char* name;
    QString hostPort;
    bool resolves;
    const char* address; // expected m_szAddress when it resolves
    int32_t port;
    const char* lookedUp; // the name handed to the lookup, or null when none is made
};

void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << c.name;
}

QString Repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

// The lookup stands in for the resolver: "localhost" and names of 'n's resolve, all else fails.
class ResolveServerTest : public test::ControllerFixture, public ::testing::WithParamInterface<ResolveCase>
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        m_dlg->Engine().m_lookupHost = [this](const QByteArray& name) -> std::optional<QByteArray> {
            m_lookedUp = name;
            if (name == "localhost" || (!name.isEmpty() && name.count('n') == name.size())) {
                return QByteArray("127.0.0.1");
            }
            return std::nullopt;
        };
    }

    std::optional<QByteArray> m_lookedUp;
};

TEST_P(ResolveServerTest, FillsAddressAndPort)
{
    const ResolveCase& c = GetParam();
    std::strcpy(m_dlg->Engine().m_szAddress, "before");
    m_dlg->Engine().m_nPort = -7;
    m_dlg->m_dlgBroadcaster.m_strHostPort = c.hostPort;

    EXPECT_EQ(m_dlg->Engine().ResolveServer(), c.resolves);
    if (c.resolves) {
        EXPECT_STREQ(m_dlg->Engine().m_szAddress, c.address);
        EXPECT_EQ(m_dlg->Engine().m_nPort, c.port);
    } else {
        EXPECT_STREQ(m_dlg->Engine().m_szAddress, "before");
        EXPECT_EQ(m_dlg->Engine().m_nPort, -7);
    }
    if (c.lookedUp) {
        ASSERT_TRUE(m_lookedUp.has_value());
        EXPECT_EQ(*m_lookedUp, c.lookedUp);
    } else {
        EXPECT_FALSE(m_lookedUp.has_value());
    }
}

const QString kLongestNumeric = "127." + Repeat('0', 27); // 31 characters
const QString kLongestName = Repeat('n', 49);

INSTANTIATE_TEST_SUITE_P(
    HostPortTexts, ResolveServerTest,
    ::testing::Values(
        ResolveCase{"DottedAddressWithoutLookup", "127.0.0.1:2101", true, "127.0.0.1", 2101, nullptr},
        ResolveCase{"NameIsLookedUp", "localhost:2102", true, "127.0.0.1", 2102, "localhost"},
        ResolveCase{"CasterIdAfterPort", "127.0.0.1:2101/XYZ", true, "127.0.0.1", 2101, nullptr},
        ResolveCase{"BlanksAndSignBeforePort", "127.0.0.1: +42", true, "127.0.0.1", 42, nullptr},
        ResolveCase{"NoDigitsGiveZero", "127.0.0.1:abc", true, "127.0.0.1", 0, nullptr},
        ResolveCase{"HugePortSaturates", "127.0.0.1:99999999999", true, "127.0.0.1", 2147483647, nullptr},
        // Without a colon the whole text is the host, and the port is the number it starts with.
        ResolveCase{"NoColonDottedAddress", "127.0.0.1", true, "127.0.0.1", 127, nullptr},
        ResolveCase{"NoColonName", "localhost", true, "127.0.0.1", 0, "localhost"},
        ResolveCase{"EmptyTextIsNumeric", "", true, "", 0, nullptr},
        ResolveCase{"NameThatDoesNotResolve", "caster.invalid:2101", false, "", 0, "caster.invalid"},
        ResolveCase{"NumericHostAtItsLimit", kLongestNumeric + ":1", true, "127.000000000000000000000000000",
                    1, nullptr},
        ResolveCase{"NumericHostTooLongIsRefused", kLongestNumeric + "0:1", false, "", 0, nullptr},
        ResolveCase{"NameAtItsLimit", kLongestName + ":1", true, "127.0.0.1", 1,
                    "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
        ResolveCase{"NameTooLongIsRefused", kLongestName + "n:1", false, "", 0, nullptr},
        // Letters beyond ASCII make a name; their 8-bit form counts against the limit in bytes.
        ResolveCase{"NonAsciiNameTooLongInBytes", Repeat('n', 48) + QChar(0xE9) + ":1", false, "", 0,
                    nullptr}),
    test::CaseName());

} // namespace
