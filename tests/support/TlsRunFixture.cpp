#include "TlsRunFixture.h"

#include "platform/Sockets.h"
#include "support/SettingsChange.h"

#include <gtest/gtest.h>

namespace test {

void TlsRunFixture::SetUp()
{
    // As the program does at its start: a send to a caster that has gone fails instead of ending
    // the process, which OpenSSL's own sends rely on.
    ASSERT_TRUE(platform::StartSockets());
    ASSERT_TRUE(m_authority.IsValid());
    ReceiverRunFixture::SetUp();
    UseComPort3(QStringLiteral("115200"));
    m_dlg->Engine().SetRelayPause(std::chrono::milliseconds(0));
}

void TlsRunFixture::TearDown()
{
    // The window ends its workers first; stunnel and the caster after them.
    ReceiverRunFixture::TearDown();
    m_terminator.reset();
}

void TlsRunFixture::StartTlsCaster(std::vector<CasterReply> replies, const CasterCertificate& caster,
                                   const QString& host, const TestAuthority* issuer)
{
    m_caster = std::make_unique<TestCaster>(std::move(replies));
    m_terminator = std::make_unique<TlsTerminator>(
        m_caster->Port(), (issuer != nullptr ? issuer : &m_authority)->Issue(caster));
    ASSERT_NE(m_terminator->Port(), 0) << m_terminator->Log().toStdString();
    PointTlsAt(host, m_terminator->Port());
}

void TlsRunFixture::PointTlsAt(const QString& host, quint16 port)
{
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) {
        s.hostPort = QStringLiteral("%1:%2").arg(host).arg(port);
        s.protocol = NtripProtocol::Ntrip2Tls;
    });
}

} // namespace test
