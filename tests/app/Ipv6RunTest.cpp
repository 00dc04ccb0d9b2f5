/*
 * Checks that a run over NTRIP 2.0 carries a caster's stream to the receiver on COM3 when only
 * IPv6 leads to that caster. The fixture first sets the protocol and installs a host lookup that
 * answers from the test itself and counts its calls. The test then binds the port, writes the
 * case's caster text into the settings, presses START and compares the bytes, the Host line and
 * the lookup count.
 */
#include "CaseName.h"
#include "RunFixture.h"
#include "control/Messages.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using namespace std::chrono_literals;
using platform::HostLookupResult;
using test::CasterReply;

namespace {

const QByteArray kPlainStreamReply =
    "HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nContent-Type: gnss/data\r\n\r\n";
constexpr qint64 kStreamLength = 20000;

// A caster that listens on ::1 alone, reached in NTRIP 2.0 through the caster text `text` (%1 is
// the port): its address in brackets, or a name whose addresses are 127.0.0.1 (where nothing
// listens at that port) and then ::1.
struct Ipv6Case
{
    const char* name;
    QString text;
    bool lookedUp;
    QByteArray hostLine; // %1: the port

    friend void PrintTo(const Ipv6Case& c, std::ostream* os) { *os << c.name; }
};

class Ipv6RunTest : public test::ReceiverRunFixture, public ::testing::WithParamInterface<Ipv6Case>
{
protected:
    void SetUp() override
    {
        ReceiverRunFixture::SetUp();
        if (!test::HasIpv6Loopback()) {
            // The skip returns from SetUp, and GoogleTest then leaves out the test body too.
            GTEST_SKIP() << "this machine has no ::1";
        }
        UseComPort3(QStringLiteral("115200"));
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.protocol = NtripProtocol::Ntrip2; });
        m_dlg->Engine().SetHostLookup([this](const QByteArray& name) {
            ++m_lookups;
            HostLookupResult result;
            // One exact name is known, so a host passed on with its port or brackets still
            // attached fails the run.
            result.outcome = name == "dual.caster.example" ? HostLookupResult::Outcome::Found
                                                           : HostLookupResult::Outcome::NameNotFound;
            if (result.outcome == HostLookupResult::Outcome::Found) {
                // The order matters: the refused IPv4 address comes first, so the stream arrives
                // only if the run goes on to the second.
                result.addresses = {platform::NumericAddress("127.0.0.1").value(),
                                    platform::NumericAddress("::1").value()};
            }
            return result;
        });
    }

    std::atomic<int> m_lookups{0};
};

TEST_P(Ipv6RunTest, ReceiverGetsTheStreamOfACasterOnIpv6Loopback)
{
    const Ipv6Case& c = GetParam();
    // The caster's port is bound on 127.0.0.1 without listening, so that an IPv4 attempt there is
    // refused rather than reaching another program.
    const test::RefusedPort ipv4;
    CasterReply reply = CasterReply::Stream(kPlainStreamReply, kStreamLength);
    // A close after the last byte would end the stream, and a reconnect could then add to the
    // request and lookup counts checked below.
    reply.holdOpen = true;
    m_caster =
        std::make_unique<test::TestCaster>(test::Ipv6Loopback{ipv4.Port()}, std::vector<CasterReply>{reply});
    // With port 40000, "[::1]:%1" becomes "[::1]:40000".
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.hostPort = c.text.arg(ipv4.Port()); });

    Button(ui::IDC_START)->click();
    const QByteArray received = ReceiveWhileRunning(kStreamLength, 30s);
    ASSERT_EQ(received.size(), kStreamLength) << StatusesSeen().join(" | ").toStdString();
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print 20000 bytes twice.
    EXPECT_TRUE(received == test::StreamBytes(0, kStreamLength));
    ASSERT_EQ(m_caster->Requests().size(), 1);
    // The line ends on both sides make this match a whole header line.
    const QByteArray hostLine =
        "\r\nHost: " + QString::fromLatin1(c.hostLine).arg(ipv4.Port()).toLatin1() + "\r\n";
    EXPECT_TRUE(m_caster->Requests().front().contains(hostLine))
        << m_caster->Requests().front().toStdString();
    EXPECT_EQ(m_lookups, c.lookedUp ? 1 : 0);
    Button(ui::IDC_STOP)->click();
}

INSTANTIATE_TEST_SUITE_P(
    CasterTexts, Ipv6RunTest,
    ::testing::Values(Ipv6Case{"BracketedAddress", QStringLiteral("[::1]:%1"), false, "[::1]:%1"},
                      Ipv6Case{"NameWithAnIpv4AddressFirst", QStringLiteral("dual.caster.example:%1"), true,
                               "dual.caster.example:%1"}),
    test::CaseName());

} // namespace
