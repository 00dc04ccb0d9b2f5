#pragma once

#include <QString>

#include <optional>

// How Corvane speaks to a caster: NTRIP 1.0 (the default), NTRIP 2.0 over plain TCP, or NTRIP 2.0
// over TLS on the same connection.
enum class NtripProtocol
{
    Ntrip1,
    Ntrip2,
    Ntrip2Tls,
};

// Every protocol, in the order of their values.
inline constexpr NtripProtocol kNtripProtocols[] = {NtripProtocol::Ntrip1, NtripProtocol::Ntrip2,
                                                    NtripProtocol::Ntrip2Tls};

// The Broadcaster dialog's entries and the settings file's values, in this order: "NTRIP 1.0",
// "NTRIP 2.0", "NTRIP 2.0 over TLS".
QString NtripProtocolText(NtripProtocol protocol);
// The protocol of one of those texts; nothing for any other text.
std::optional<NtripProtocol> NtripProtocolOf(const QString& text);

constexpr bool IsNtrip2(NtripProtocol protocol)
{
    return protocol != NtripProtocol::Ntrip1;
}

constexpr bool UsesTls(NtripProtocol protocol)
{
    return protocol == NtripProtocol::Ntrip2Tls;
}
