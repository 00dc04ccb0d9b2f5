#pragma once

#include "ntrip/TlsSession.h"

#include <span>
#include <string>

// The TLS library lives in a module of its own (corvane-tls.so), loaded on the first connection
// that uses TLS, so that a program that never speaks TLS never loads OpenSSL.

struct TlsOpener
{
    OpenTlsSession open = nullptr;
    // When there is no entry: why.
    std::string error;
};

// The sessions' entry: the one given to UseTlsSessions, else the module's, looked for beside the
// program, then where the install puts it. Loaded once; a failure is tried again next time.
TlsOpener FindTlsOpener();

// Loads the module from the first of `paths` that exists.
TlsOpener LoadTlsModule(std::span<const std::string> paths);

// For a program that links the TLS library itself (the tests): its sessions instead of the
// module's. Null goes back to the module.
void UseTlsSessions(OpenTlsSession open);
