#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The caster text "host:port", optionally followed by '/' and the caster's identifier. An IPv6
// address stands in brackets before its port ("[2001:db8::5]:2101"), or bare without one
// ("2001:db8::5"): a bare text that reads as an IPv6 address is all address, as its colons leave
// no place for a port, so "2001:db8::5:2101" names the address ending in 5:2101, not port 2101.
struct HostPort
{
    QString host;     // without brackets; the text before the first ':' when it is no IPv6 address
    int32_t port = 0; // the number that the text after the ':' begins with; 0 without digits
};

// NTRIP's own port, for an IPv6 address given without one.
inline constexpr int32_t kDefaultCasterPort = 2101;

// Nothing when brackets hold no IPv6 address, are not closed, or are followed by anything but
// ":port" or "/identifier".
std::optional<HostPort> SplitHostPort(const QString& text);

// True for the text of an IPv6 address, without brackets ("::1", "2001:db8::5").
bool IsIpv6Address(const QString& text);

// True for an IPv6 address, or when no character of `text` but '.' is a letter (a dotted
// address): an address, used without a look-up.
bool IsNumericHost(const QString& text);

// The host as a URL or an HTTP Host line writes it before ":port": an IPv6 address in brackets.
QString HostForUrl(const QString& host);
