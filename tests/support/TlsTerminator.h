#pragma once

#include <QByteArray>
#include <QTemporaryDir>

#include <sys/types.h>

namespace test {

// stunnel on 127.0.0.1 at a port of its own, in front of a plain caster on loopback: it takes TLS
// connections with `certificateAndKey` (PEM, as TestAuthority::Issue gives it), TLS 1.2 or newer,
// and relays each to `casterPort` once its handshake is done. A client whose handshake fails never
// reaches the caster. The process ends with the object.
class TlsTerminator
{
public:
    TlsTerminator(quint16 casterPort, const QByteArray& certificateAndKey);
    ~TlsTerminator();

    TlsTerminator(const TlsTerminator&) = delete;
    TlsTerminator& operator=(const TlsTerminator&) = delete;

    // 0 when stunnel did not start listening; Log() then says why.
    quint16 Port() const { return m_port; }
    QByteArray Log() const;

private:
    bool Start(quint16 casterPort);
    bool IsRunning();
    void Stop();

    QTemporaryDir m_directory;
    pid_t m_process = -1;
    quint16 m_port = 0;
};

} // namespace test
