#pragma once

// Why a run could not go on, as the step that met it saw it. Code decides on the kind, never on
// the status text that goes with it.
enum class RunFailure
{
    None,
    // What can pass by itself: a caster or a network that is away for a while, a receiver that is
    // unplugged for a moment.
    ConnectionFailed,  // refused, timed out or unreachable
    NameNotFound,      // the caster's name does not resolve (yet)
    NoReply,           // connected, and nothing came within the reply wait
    ClosedBeforeReply, // connected, and the caster closed without a word
    CasterError,       // a 5xx reply
    UnexpectedReply,   // a reply that is neither table nor stream nor a refusal of the login
    StreamLost,        // the stream's connection closed or failed, or its body ended
    BrokenStream,      // the stream's chunk framing went wrong
    NotOnCaster,       // the caster answered the stream's request with its table
    PortFailed,        // the receiver's port did not open, or a read or a write failed
    PortTooSlow,       // a chunk still going out to the port after the write limit
    NoPosition,        // the receiver gave no position within the read limit
    PositionNotSent,   // the position did not go out to the caster
    TlsHandshakeFailed,
    // What needs the user: asked again, the caster would refuse again.
    LoginRefused,       // 401 or 403
    CertificateRefused, // the caster's certificate does not verify
    TlsUnavailable,     // the TLS module or OpenSSL cannot be loaded
    BadRequest,         // the mount point or the host cannot stand in the request
    BadSettings,        // Start refused what the settings and the lists say
    // The download of the table failed; the old one is kept.
    TableFailed,
};

enum class FailureClass
{
    None,
    Passing,
    NeedsUser,
    Final,
};

constexpr FailureClass ClassOf(RunFailure failure)
{
    switch (failure) {
    case RunFailure::None:
        return FailureClass::None;
    case RunFailure::LoginRefused:
    case RunFailure::CertificateRefused:
    case RunFailure::TlsUnavailable:
    case RunFailure::BadRequest:
    case RunFailure::BadSettings:
        return FailureClass::NeedsUser;
    case RunFailure::TableFailed:
        return FailureClass::Final;
    default:
        return FailureClass::Passing;
    }
}
