// The TLS library's module: the program opens it on its first connection that uses TLS.

#include "tls/OpenSslSession.h"

extern "C" __attribute__((visibility("default"))) TlsSession* CorvaneOpenTlsSession(const TlsPeer& peer)
{
    return OpenOpenSslSession(peer);
}
