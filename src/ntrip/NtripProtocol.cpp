/*
 * Both functions search the one table kTexts, so a text that the first gives is read back by the
 * second as the same protocol.
 */
#include "NtripProtocol.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<NtripProtocol, const char*>, 3> kTexts{{
    {NtripProtocol::Ntrip1, "NTRIP 1.0"},
    {NtripProtocol::Ntrip2, "NTRIP 2.0"},
    {NtripProtocol::Ntrip2Tls, "NTRIP 2.0 over TLS"},
}};

} // namespace

QString NtripProtocolText(NtripProtocol protocol)
{
    for (const auto& [value, text] : kTexts) {
        if (value == protocol) {
            return QString::fromLatin1(text);
        }
    }
    return {};
}

std::optional<NtripProtocol> NtripProtocolOf(const QString& text)
{
    for (const auto& [value, name] : kTexts) {
        // The match is exact: a difference in case or spacing gives nothing.
        if (text == QLatin1StringView(name)) {
            return value;
        }
    }
    return std::nullopt;
}
