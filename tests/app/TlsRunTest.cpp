#include "CaseName.h"
#include "SampleSourceTable.h"
#include "TlsRunFixture.h"
#include "ToolTipText.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "ntrip/TlsLoader.h"
#include "support/SettingsChange.h"
#include "tls/OpenSslSession.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using test::CasterCertificate;
using test::CasterReply;

namespace {

// An NTRIP 2.0 caster's stream reply, without chunks.
const QByteArray kHttpStream = "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\nConnection: close\r\n\r\n";
constexpr qint64 kTotal = 30000;

class TlsRunTest : public test::TlsRunFixture
{
protected:
    void Start()
    {
        Combo(ui::IDC_STREAM)->setEditText(QStringLiteral("TLSMOUNT"));
        Button(ui::IDC_START)->click();
    }

    QString StatusDetail() const { return test::ToolTipText(m_dlg->GetDlgItem(ui::IDC_STATUS)); }
    std::string Statuses() const { return StatusesSeen().join(QStringLiteral(" | ")).toStdString(); }
};

struct AcceptCase
{
    std::string name;
    QString host;
    CasterCertificate certificate;
};

void PrintTo(const AcceptCase& c, std::ostream* os)
{
    *os << c.name;
}

class TlsAcceptTest : public TlsRunTest, public ::testing::WithParamInterface<AcceptCase>
{
};

// The request and the whole stream go through TLS: the caster behind stunnel reads the request in
// the clear, the receiver gets the stream byte for byte.
TEST_P(TlsAcceptTest, StreamArrivesWholeThroughTls)
{
    StartTlsCaster({CasterReply::Stream(kHttpStream, kTotal), CasterReply::Silence()}, GetParam().certificate,
                   GetParam().host);
    Start();
    const QByteArray received = ReceiveWhileRunning(kTotal, 30s);
    EXPECT_EQ(received.size(), kTotal) << Statuses();
    EXPECT_TRUE(received == test::StreamBytes(0, kTotal));
    ASSERT_GE(m_caster->ConnectionCount(), 1);
    EXPECT_TRUE(m_caster->Connection(0).request.startsWith("GET /TLSMOUNT "))
        << m_caster->Connection(0).request.toStdString();
    Button(ui::IDC_STOP)->click();
}

INSTANTIATE_TEST_SUITE_P(Casters, TlsAcceptTest,
                         ::testing::ValuesIn(std::vector<AcceptCase>{
                             {"HostName", QStringLiteral("localhost"), {}},
                             {"NumericAddressInTheCertificate",
                              QStringLiteral("127.0.0.1"),
                              {{}, {QStringLiteral("127.0.0.1")}, false}},
                         }),
                         test::CaseName());

// The source table comes through TLS too; the caster's end of it, a close_notify from stunnel,
// ends the download as a close does.
TEST_F(TlsRunTest, SourceTableDownloadsThroughTls)
{
    StartTlsCaster({CasterReply::Text("SOURCETABLE 200 OK\r\n" + test::kSampleTable)});
    Combo(ui::IDC_STREAM)->setCurrentIndex(0);
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd(30s)) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), kTableUpdated);
    EXPECT_EQ(ReadFile("sourcetable.dat"), test::kSampleTable);
}

struct RefuseCase
{
    std::string name;
    QString host;
    CasterCertificate certificate;
    bool otherIssuer = false;
    QString status;
    QString reason; // part of the status line's tooltip
};

void PrintTo(const RefuseCase& c, std::ostream* os)
{
    *os << c.name;
}

class TlsRefuseTest : public TlsRunTest, public ::testing::WithParamInterface<RefuseCase>
{
protected:
    test::TestAuthority m_otherAuthority;
};

// A certificate that does not verify ends the run at once with its reason: no request reaches the
// caster, nothing reaches the receiver, no further attempt is counted down to.
TEST_P(TlsRefuseTest, CertificateThatDoesNotVerifyEndsTheRun)
{
    const RefuseCase& row = GetParam();
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.attempts = 3; });
    StartTlsCaster({CasterReply::Stream(kHttpStream, kTotal)}, row.certificate, row.host,
                   row.otherIssuer ? &m_otherAuthority : nullptr);
    Start();
    ASSERT_TRUE(WaitForRunEnd()) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), row.status) << Statuses();
    EXPECT_TRUE(StatusDetail().contains(row.reason)) << StatusDetail().toStdString();
    EXPECT_EQ(m_caster->ConnectionCount(), 0);
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 0);
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
    EXPECT_TRUE(m_receiver.ReceiveAvailable(100ms).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Certificates, TlsRefuseTest,
                         ::testing::ValuesIn(std::vector<RefuseCase>{
                             {"WrongHostName",
                              QStringLiteral("localhost"),
                              {{QStringLiteral("caster.example")}, {}, false},
                              false,
                              kTlsWrongHost,
                              QStringLiteral("localhost: hostname mismatch")},
                             {"NumericAddressNotInTheCertificate",
                              QStringLiteral("127.0.0.1"),
                              {},
                              false,
                              kTlsWrongHost,
                              QStringLiteral("IP address mismatch")},
                             {"Expired",
                              QStringLiteral("localhost"),
                              {{QStringLiteral("localhost")}, {}, true},
                              false,
                              kTlsCertificateExpired,
                              QStringLiteral("certificate has expired")},
                             {"UnknownIssuer",
                              QStringLiteral("localhost"),
                              {},
                              true,
                              kTlsUnknownIssuer,
                              QStringLiteral("unable to get local issuer certificate")},
                             {"NotYetValid",
                              QStringLiteral("localhost"),
                              {{QStringLiteral("localhost")}, {}, false, true},
                              false,
                              kTlsUntrusted,
                              QStringLiteral("certificate is not yet valid")},
                         }),
                         test::CaseName());

// A caster that answers in plain text where the handshake should be: the run ends, and what it
// sent never reaches the receiver as a stream.
TEST_F(TlsRunTest, CasterWithoutTlsIsRefused)
{
    CasterReply plain = CasterReply::Stream(test::kStreamReply, kTotal);
    plain.unprompted = true;
    StartCaster({plain});
    PointTlsAt(QStringLiteral("127.0.0.1"), m_caster->Port());
    Start();
    ASSERT_TRUE(WaitForRunEnd()) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), kTlsHandshakeFailed) << Statuses();
    EXPECT_FALSE(StatusDetail().isEmpty());
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 0);
    EXPECT_TRUE(m_receiver.ReceiveAvailable(100ms).isEmpty());
}

// The program finds its TLS library in a module beside itself; where it is missing, a TLS run
// says so and ends, and nothing goes out in the clear.
TEST_F(TlsRunTest, WithoutTheTlsLibraryTheRunEnds)
{
    UseTlsSessions(nullptr);
    StartTlsCaster({CasterReply::Stream(kHttpStream, kTotal)});
    Start();
    const bool ended = WaitForRunEnd();
    UseTlsSessions(&OpenOpenSslSession);
    ASSERT_TRUE(ended) << Statuses();
    EXPECT_EQ(Text(ui::IDC_STATUS), kTlsUnavailable);
    EXPECT_TRUE(StatusDetail().contains(QStringLiteral("corvane-tls.so"))) << StatusDetail().toStdString();
    EXPECT_EQ(m_caster->ConnectionCount(), 0);
}

// A caster that never answers the handshake (a plain one waiting for its request): Stop ends the
// wait at once, well before the handshake would give up, and closes the connection.
TEST_F(TlsRunTest, StopDuringTheHandshakeEndsItAtOnce)
{
    StartCaster({CasterReply::Silence()});
    PointTlsAt(QStringLiteral("127.0.0.1"), m_caster->Port());
    Start();
    // The client's hello has arrived: the run waits in the handshake.
    ASSERT_TRUE(WaitUntil([&] { return !m_caster->Connection(0).request.isEmpty(); })) << Statuses();
    const auto before = std::chrono::steady_clock::now();
    Button(ui::IDC_STOP)->click();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_TRUE(Enabled(ui::IDC_START));
    EXPECT_EQ(Text(ui::IDC_STATUS), kIdleStatus);
    EXPECT_TRUE(WaitUntil([&] { return m_caster->Connection(0).closedByClient; }));
}

// The relay waits in a TLS read for a stream that pauses: Stop ends it at once, so that the next
// Start relays at once too, long before that read would have given up.
TEST_F(TlsRunTest, StopDuringATlsReadEndsItAtOnce)
{
    CasterReply pausing = CasterReply::Stream(kHttpStream, 5000);
    pausing.holdOpen = true;
    StartTlsCaster({pausing});
    Start();
    ASSERT_EQ(ReceiveWhileRunning(5000, 20s).size(), 5000) << Statuses();
    Button(ui::IDC_STOP)->click();
    EXPECT_TRUE(Enabled(ui::IDC_START));
    EXPECT_TRUE(WaitUntil([&] { return m_caster->Connection(0).closedByClient; }));

    Start();
    EXPECT_EQ(ReceiveWhileRunning(5000, 10s).size(), 5000) << Statuses();
    Button(ui::IDC_STOP)->click();
}

struct LossCase
{
    std::string name;
    bool reset = false;
};

void PrintTo(const LossCase& c, std::ostream* os)
{
    *os << c.name;
}

class TlsLossTest : public TlsRunTest, public ::testing::WithParamInterface<LossCase>
{
};

// The caster's end of a TLS stream, orderly or a reset, is a lost connection as over TCP: the
// run counts down to its next attempt.
TEST_P(TlsLossTest, LostStreamIsAttemptedAgain)
{
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.attempts = 3; });
    CasterReply ending = CasterReply::Stream(kHttpStream, 5000);
    ending.reset = GetParam().reset;
    StartTlsCaster({ending, CasterReply::Silence()});
    Start();
    EXPECT_TRUE(WaitUntil([&] { return m_dlg->Engine().IsCountingDown(); })) << Statuses();
    EXPECT_EQ(Count(WM_START_RECONNECT_TIMER), 1);
    EXPECT_TRUE(StatusesSeen().contains(kConnectionFailed)) << Statuses();
    Button(ui::IDC_STOP)->click();
}

INSTANTIATE_TEST_SUITE_P(Ends, TlsLossTest,
                         ::testing::ValuesIn(std::vector<LossCase>{{"Close", false}, {"Reset", true}}),
                         test::CaseName());

} // namespace
