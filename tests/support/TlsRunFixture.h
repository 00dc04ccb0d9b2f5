#pragma once

#include "RunFixture.h"
#include "TestAuthority.h"
#include "TlsTerminator.h"

#include <memory>

namespace test {

// A run fixture, output to COM3, whose caster speaks TLS: a test caster behind stunnel, with a
// certificate from an authority that the run trusts alone (SSL_CERT_FILE names it, SSL_CERT_DIR
// an empty folder). The caster text is set to "NTRIP 2.0 over TLS".
class TlsRunFixture : public ReceiverRunFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves `replies` behind stunnel with a certificate for `caster`, signed by `issuer` (the
    // trusted authority when null), and points the caster text at `host` and stunnel's port.
    void StartTlsCaster(std::vector<CasterReply> replies, const CasterCertificate& caster = {},
                        const QString& host = QStringLiteral("localhost"),
                        const TestAuthority* issuer = nullptr);
    // Points the caster text at `host`:`port`, spoken to in TLS.
    void PointTlsAt(const QString& host, quint16 port);

    // First, so that it is trusted before the window's workers run and until they have ended.
    TrustedAuthority m_authority;
    std::unique_ptr<TlsTerminator> m_terminator;
};

} // namespace test
