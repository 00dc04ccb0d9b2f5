#pragma once

#include "ntrip/TlsSession.h"

// A TLS session made with OpenSSL: TLS 1.2 or newer, the caster's certificate verified against the
// system's store (SSL_CERT_FILE and SSL_CERT_DIR as for every OpenSSL program) and against the
// peer's name or address.
TlsSession* OpenOpenSslSession(const TlsPeer& peer);
