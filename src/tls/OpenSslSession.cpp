/*
 * Runs the client side of a TLS connection over a socket that the caller has already connected.
 * The constructor prepares the context, the certificate checks and the peer's identity;
 * Handshake() is then repeated until it stops asking to wait, and Read() and Write() follow.
 * OpenSSL's results are mapped to Step values, with the reason for a failed setup or handshake
 * kept for Failure(). A fatal error or Close() sets m_fatal, which ends reading and writing for
 * good.
 */
#include "OpenSslSession.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

struct ContextFree
{
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree
{
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// Groups OpenSSL's verification codes into the refusals a caller can tell apart; a code not
// listed, such as one for a revoked certificate, becomes Untrusted.
TlsRefusal RefusalOf(long verifyResult)
{
    switch (verifyResult) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return TlsRefusal::Expired;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return TlsRefusal::WrongHost;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        return TlsRefusal::UnknownIssuer;
    default:
        return TlsRefusal::Untrusted;
    }
}

// The latest error of this thread's queue in OpenSSL's words, then the queue emptied.
std::string TakeErrorText()
{
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (error == 0) {
        return {};
    }
    // Some codes have no reason text, and the number stands in for it.
    const char* reason = ERR_reason_error_string(error);
    return reason != nullptr ? reason : "error " + std::to_string(error);
}

class OpenSslSession final : public TlsSession
{
public:
    explicit OpenSslSession(const TlsPeer& peer)
    {
        ERR_clear_error();
        m_context.reset(SSL_CTX_new(TLS_client_method()));
        if (!m_context || SSL_CTX_set_min_proto_version(m_context.get(), TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_default_verify_paths(m_context.get()) != 1) {
            Fail(TlsRefusal::Failed, "cannot set up TLS: " + TakeErrorText());
            return;
        }
        // A client verifies nothing by default; with this flag a certificate that fails the checks
        // makes SSL_connect() fail.
        SSL_CTX_set_verify(m_context.get(), SSL_VERIFY_PEER, nullptr);
        // A stream is one request on one connection: nothing to renegotiate, and a read never
        // has to wait for a handshake that a send started.
        SSL_CTX_set_options(m_context.get(), SSL_OP_NO_RENEGOTIATION);
        m_ssl.reset(SSL_new(m_context.get()));
        if (!m_ssl || SSL_set_fd(m_ssl.get(), peer.fd) != 1 || !SetPeer(peer)) {
            // Without its SSL object the session can't be used: Handshake(), Read() and Write()
            // all return Failed. A connection whose peer identity was not set thus never starts.
            m_ssl.reset();
            Fail(TlsRefusal::Failed, "cannot set up TLS: " + TakeErrorText());
        }
    }

    Step Handshake() override
    {
        if (!m_ssl) {
            return Step::Failed;
        }
        // SSL_get_error() also looks at this thread's error queue, so an old entry left there
        // could turn a mere wait into a failure. The same clearing precedes each read and write.
        ERR_clear_error();
        const int result = SSL_connect(m_ssl.get());
        if (result == 1) {
            return Step::Done;
        }
        const int error = SSL_get_error(m_ssl.get(), result);
        const Step step = StepOf(error);
        // Not a failure: the caller waits for the socket and calls again.
        if (step == Step::WantRead || step == Step::WantWrite) {
            return step;
        }
        // The verification result comes first because it names the cause, while the queue holds
        // only a general certificate error.
        const long verified = SSL_get_verify_result(m_ssl.get());
        if (verified != X509_V_OK) {
            ERR_clear_error();
            Fail(RefusalOf(verified), X509_verify_cert_error_string(verified));
        } else {
            std::string reason = TakeErrorText();
            if (reason.empty()) {
                reason = error == SSL_ERROR_SYSCALL && errno != 0 ? std::strerror(errno)
                                                                  : "the caster ended the connection";
            }
            Fail(TlsRefusal::Failed, reason);
        }
        return Step::Failed;
    }

    TlsHandshake Failure() const override { return m_failure; }

    // `received` is above 0 only with Done. A size of 0 or less is refused without ending the
    // session.
    Step Read(char* into, int32_t size, int32_t& received) override
    {
        received = 0;
        if (!m_ssl || m_fatal || size <= 0) {
            return Step::Failed;
        }
        ERR_clear_error();
        const int result = SSL_read(m_ssl.get(), into, size);
        if (result > 0) {
            received = result;
            return Step::Done;
        }
        return Outcome(result);
    }

    // Done means that all `size` bytes were taken, as partial writes are not enabled. After
    // WantRead or WantWrite the call must be repeated with the same buffer and size, or OpenSSL
    // reports a bad write retry.
    Step Write(const char* data, int32_t size) override
    {
        if (!m_ssl || m_fatal) {
            return Step::Failed;
        }
        // SSL_write() must not be called with a length of 0.
        if (size == 0) {
            return Step::Done;
        }
        ERR_clear_error();
        const int result = SSL_write(m_ssl.get(), data, size);
        return result > 0 ? Step::Done : Outcome(result);
    }

    void Close() override
    {
        // Not after a fatal error, which OpenSSL forbids; the answer is not waited for.
        if (m_ssl && !m_fatal && SSL_is_init_finished(m_ssl.get())) {
            ERR_clear_error();
            static_cast<void>(SSL_shutdown(m_ssl.get()));
            ERR_clear_error();
        }
        // From here on Read() and Write() fail, and a second Close() sends nothing.
        m_fatal = true;
    }

private:
    bool SetPeer(const TlsPeer& peer)
    {
        // An address takes precedence over a name and sends no SNI, which carries host names only.
        if (peer.ipAddress != nullptr) {
            return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl.get()), peer.ipAddress) == 1;
        }
        // OpenSSL takes an empty name as a request to skip the name check and reports success, so
        // it has to be refused here.
        if (peer.hostName == nullptr || *peer.hostName == '\0') {
            return false;
        }
        // The name goes to the caster too (SNI), so that a caster with several names picks its
        // certificate; a wildcard covers only a whole label.
        SSL_set_hostflags(m_ssl.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        return SSL_set1_host(m_ssl.get(), peer.hostName) == 1 &&
               SSL_set_tlsext_host_name(m_ssl.get(), peer.hostName) == 1;
    }

    static Step StepOf(int error)
    {
        switch (error) {
        case SSL_ERROR_WANT_READ:
            return Step::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return Step::WantWrite;
        // The peer ended TLS in good order. Outcome() leaves m_fatal unset for this, so Close()
        // can still send its own notice.
        case SSL_ERROR_ZERO_RETURN:
            return Step::Closed;
        default:
            return Step::Failed;
        }
    }

    Step Outcome(int result)
    {
        // The error must be read before the queue is cleared, since the result depends on both.
        const Step step = StepOf(SSL_get_error(m_ssl.get(), result));
        ERR_clear_error();
        if (step == Step::Failed) {
            m_fatal = true;
        }
        return step;
    }

    void Fail(TlsRefusal refusal, std::string detail)
    {
        m_failure = {refusal, std::move(detail)};
        m_fatal = true;
    }

    std::unique_ptr<SSL_CTX, ContextFree> m_context;
    std::unique_ptr<SSL, SslFree> m_ssl;
    TlsHandshake m_failure;
    bool m_fatal = false;
};

} // namespace

TlsSession* OpenOpenSslSession(const TlsPeer& peer)
{
    // The caller owns the object. It gets one even when setup failed, and learns of that from
    // Handshake() and Failure().
    return new OpenSslSession(peer);
}
