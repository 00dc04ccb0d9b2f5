/*
 * Makes X.509 certificates in memory with OpenSSL. The authority signs its own certificate with a
 * fresh key, then signs each caster certificate with that same key. Names, validity and extensions
 * must be in place before X509_sign, because the signature covers them. The trusted variant also
 * writes the authority's certificate to a file and points OpenSSL's environment variables at it.
 */
#include "TestAuthority.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace test {

namespace {

constexpr long kDay = 24 * 60 * 60;

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree
{
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// A failed key generation is noted as a test failure and the null key is still returned, since
// ASSERT cannot be used in a function with a result.
Key NewKey()
{
    Key key(EVP_EC_gen("P-256"));
    EXPECT_NE(key, nullptr);
    return key;
}

// ASSERT leaves only this function, so after a failure the caller goes on and signs without the
// extension.
void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    // Values such as "hash" and "keyid" are worked out from the certificates in this context, so
    // their public keys and the issuer's key identifier must already be set.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_nconf_nid(nullptr, &context, nid, value.c_str());
    ASSERT_NE(extension, nullptr) << value;
    // The certificate takes a copy, which is why the extension is freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// A certificate for `key` named `commonName`, valid from `from` to `until` seconds from now; signed
// later, by its issuer.
Certificate NewCertificate(EVP_PKEY* key, const char* commonName, long from, long until)
{
    // Shared by all authorities in the process: they bear the same name, and issuer and serial
    // together must identify one certificate.
    static std::atomic<long> serial{1};
    Certificate certificate(X509_new());
    // Versions count from zero, so 2 is X.509 v3, which extensions need.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial++);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), from);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), until);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return certificate;
}

QByteArray Pem(X509* certificate, EVP_PKEY* key = nullptr)
{
    BIO* memory = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(memory, certificate);
    if (key != nullptr) {
        PEM_write_bio_PrivateKey(memory, key, nullptr, nullptr, 0, nullptr, nullptr);
    }
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, so the bytes are copied before the BIO is
    // freed.
    const long size = BIO_get_mem_data(memory, &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(memory);
    return pem;
}

} // namespace

// Defined here so that the header needs no OpenSSL types.
struct TestAuthority::Keys
{
    Key key;
    Certificate certificate;
};

TestAuthority::TestAuthority() : m_keys(std::make_unique<Keys>())
{
    m_keys->key = NewKey();
    m_keys->certificate = NewCertificate(m_keys->key.get(), "Corvane Test Authority", -kDay, kDay);
    X509* certificate = m_keys->certificate.get();
    // Issuer and subject are the same name, as a self-signed root requires.
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    X509_sign(certificate, m_keys->key.get(), EVP_sha256());
}

TestAuthority::~TestAuthority() = default;

QByteArray TestAuthority::CertificatePem() const
{
    return Pem(m_keys->certificate.get());
}

QByteArray TestAuthority::Issue(const CasterCertificate& caster) const
{
    const Key key = NewKey();
    const std::string name =
        (caster.dnsNames.isEmpty() ? QStringLiteral("caster") : caster.dnsNames.first()).toStdString();
    // Expired runs from two days ago to one day ago, not yet valid from one day ahead to two, and
    // otherwise from a day ago to a day ahead. Expired wins when both flags are set.
    const long from = caster.expired ? -2 * kDay : caster.notYetValid ? kDay : -kDay;
    const long until = caster.expired ? -kDay : caster.notYetValid ? 2 * kDay : kDay;
    const Certificate certificate = NewCertificate(key.get(), name.c_str(), from, until);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(m_keys->certificate.get()));
    AddExtension(certificate.get(), m_keys->certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate.get(), m_keys->certificate.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), m_keys->certificate.get(), NID_authority_key_identifier, "keyid");
    QStringList names;
    for (const QString& dns : caster.dnsNames) {
        names << QStringLiteral("DNS:") + dns;
    }
    for (const QString& ip : caster.ipAddresses) {
        names << QStringLiteral("IP:") + ip;
    }
    if (!names.isEmpty()) {
        AddExtension(certificate.get(), m_keys->certificate.get(), NID_subject_alt_name,
                     names.join(QLatin1Char(',')).toStdString());
    }
    X509_sign(certificate.get(), m_keys->key.get(), EVP_sha256());
    return Pem(certificate.get(), key.get());
}

TrustedAuthority::TrustedAuthority()
{
    const QString authority = m_trust.filePath(QStringLiteral("authority.pem"));
    QFile file(authority);
    const QByteArray pem = CertificatePem();
    m_valid = m_trust.isValid() && file.open(QIODevice::WriteOnly) && file.write(pem) == pem.size() &&
              QDir(m_trust.path()).mkdir(QStringLiteral("none"));
    // Closing flushes the certificate to disk before OpenSSL is pointed at it.
    file.close();
    // The variables are set even when a step above failed, so a test checks IsValid first.
    qputenv("SSL_CERT_FILE", authority.toUtf8());
    qputenv("SSL_CERT_DIR", m_trust.filePath(QStringLiteral("none")).toUtf8());
}

TrustedAuthority::~TrustedAuthority()
{
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
}

} // namespace test
