/*
 * Splits a caster text into host and port and tells addresses from names, without any look-up.
 * SplitHostPort tries brackets first, then a bare IPv6 address, then the first colon; the other
 * functions share its IPv6 test, which leaves the parsing to inet_pton.
 */
#include "HostPort.h"

#include "platform/TextNumbers.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

std::optional<HostPort> SplitBracketed(const QString& text)
{
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (close < 0) {
        return std::nullopt;
    }
    // For "[::1]:2101" the bracket closes at 4, so three characters from 1 give "::1" and the rest
    // is ":2101".
    const QString host = text.mid(1, close - 1);
    if (!IsIpv6Address(host)) {
        return std::nullopt;
    }
    const QStringView rest = QStringView(text).mid(close + 1);
    if (rest.isEmpty() || rest.startsWith(QLatin1Char('/'))) {
        return HostPort{host, kDefaultCasterPort};
    }
    if (rest.startsWith(QLatin1Char(':'))) {
        return HostPort{host, platform::LeadingInteger(rest.mid(1))};
    }
    return std::nullopt;
}

} // namespace

std::optional<HostPort> SplitHostPort(const QString& text)
{
    if (text.startsWith(QLatin1Char('['))) {
        return SplitBracketed(text);
    }
    // Without a '/' indexOf gives -1, for which left returns the whole text.
    const QString beforeId = text.left(text.indexOf(QLatin1Char('/')));
    // This must precede the search for a colon, which would split "2001:db8::5" after "2001".
    if (IsIpv6Address(beforeId)) {
        return HostPort{beforeId, kDefaultCasterPort};
    }
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // Without a colon the port is read from the whole text, as from the text after one.
    if (colon < 0) {
        return HostPort{text, platform::LeadingInteger(text)};
    }
    return HostPort{text.left(colon), platform::LeadingInteger(QStringView(text).mid(colon + 1))};
}

bool IsIpv6Address(const QString& text)
{
    in6_addr address{};
    // A NUL would end the text that the C library reads before the text ends.
    return text.contains(QLatin1Char(':')) && !text.contains(QChar(0)) &&
           ::inet_pton(AF_INET6, text.toUtf8().constData(), &address) == 1;
}

bool IsNumericHost(const QString& text)
{
    // Tested first, since hexadecimal digits such as the "db" of "2001:db8::5" are letters to the
    // loop below.
    if (IsIpv6Address(text)) {
        return true;
    }
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (c != U'.' && QChar::isLetter(c)) {
            return false;
        }
    }
    return true;
}

QString HostForUrl(const QString& host)
{
    return IsIpv6Address(host) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}
