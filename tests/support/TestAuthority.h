#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace test {

// What a caster's certificate says of its caster.
struct CasterCertificate
{
    QStringList dnsNames{QStringLiteral("localhost")};
    QStringList ipAddresses;
    bool expired = false;     // ran out yesterday
    bool notYetValid = false; // valid from tomorrow
};

// A certificate authority made for one test, with a key of its own; it trusts nothing and nobody
// trusts it but the test that hands its certificate to the program.
class TestAuthority
{
public:
    TestAuthority();
    ~TestAuthority();

    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // The authority's certificate, in PEM: what SSL_CERT_FILE points at.
    QByteArray CertificatePem() const;
    // A caster's certificate signed by this authority, then the caster's key, in PEM, as a TLS
    // terminator reads them from one file.
    QByteArray Issue(const CasterCertificate& caster) const;

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
};

// A test authority that OpenSSL trusts alone while the object lives: SSL_CERT_FILE names its
// certificate and SSL_CERT_DIR an empty folder, so the system's store plays no part. Made before any
// thread that connects runs, as the variables are read at each connection's set-up.
class TrustedAuthority : public TestAuthority
{
public:
    TrustedAuthority();
    ~TrustedAuthority();

    bool IsValid() const { return m_valid; }

private:
    QTemporaryDir m_trust;
    bool m_valid = false;
};

} // namespace test
