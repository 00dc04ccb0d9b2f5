#pragma once

#include <cstdint>
#include <string>

// Why a TLS handshake gave no connection to use.
enum class TlsRefusal
{
    None,
    Expired,       // the caster's certificate is out of date
    WrongHost,     // it names neither the caster text's host name nor its address
    UnknownIssuer, // no trusted authority issued it
    Untrusted,     // it does not verify for another reason
    Failed,        // no TLS came back: the caster speaks none, closed, was silent, or the run stopped
    Unavailable,   // the TLS library could not be loaded
};

struct TlsHandshake
{
    TlsRefusal refusal = TlsRefusal::None;
    // For a refusal: the library's own words, for the status line's tooltip.
    std::string detail;
};

// Whom a session talks to: a connected, non-blocking socket descriptor, which the caller owns, waits
// on and closes after the session is gone, and the name or the address that the caster's
// certificate must carry (the other is null).
struct TlsPeer
{
    int fd = -1;
    const char* hostName = nullptr;
    const char* ipAddress = nullptr;
};

// One TLS client connection over a socket. No call waits: each does what the socket allows now and
// says what it waits for, so that the caller waits on the descriptor together with its own
// interrupt. Not safe for two threads at once: the caller serializes every call.
class TlsSession
{
public:
    enum class Step
    {
        Done,
        WantRead,  // call again once the descriptor is readable
        WantWrite, // call again, with the same arguments, once it is writable
        Closed,    // the peer ended the TLS connection
        Failed,
    };

    virtual ~TlsSession() = default;

    virtual Step Handshake() = 0;
    // Why the handshake failed, once it has.
    virtual TlsHandshake Failure() const = 0;
    // Done with `received` > 0 bytes in `into`.
    virtual Step Read(char* into, int32_t size, int32_t& received) = 0;
    // Done once all `size` bytes have been taken.
    virtual Step Write(const char* data, int32_t size) = 0;
    // Tells the peer that the connection ends, without waiting for its answer.
    virtual void Close() = 0;
};

// Makes a session for `peer`; never null. The TLS library's entry, exported by its module.
using OpenTlsSession = TlsSession* (*)(const TlsPeer& peer);
