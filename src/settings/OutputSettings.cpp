#include "OutputSettings.h"

#include "ntrip/HostPort.h"
#include "platform/TextNumbers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <utility>

namespace {

// PATH_MAX with its terminating zero byte.
constexpr qsizetype kLongestFolderBytes = 4095;
// What DNS allows for a whole name and for each of its labels.
constexpr qsizetype kLongestHostName = 253;
constexpr qsizetype kLongestLabel = 63;

bool IsControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// No character that would end or break the line, and nothing that the reader's trimming would take.
bool IsCleanValue(const QString& text)
{
    return std::none_of(text.begin(), text.end(), IsControl) && text.trimmed() == text;
}

std::optional<uint16_t> PortOf(QStringView text)
{
    const std::optional<int32_t> port = platform::ReadInteger(text.toUtf8(), platform::IntegerForm::Digits);
    if (!port || *port < 1 || *port > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(*port);
}

bool IsIpv4Address(const QString& text)
{
    in_addr address{};
    // The C library would stop at a zero byte before the text ends.
    return !text.contains(QChar(0)) && ::inet_pton(AF_INET, text.toUtf8().constData(), &address) == 1;
}

// Letters, digits, '-' and '_' in dot-separated labels: a name as a resolver takes it, without a
// character that a look-up could read otherwise. A dotted IPv4 address is such a name too.
bool IsHostName(QStringView text)
{
    if (text.isEmpty() || text.size() > kLongestHostName) {
        return false;
    }
    for (const QStringView label : text.tokenize(u'.')) {
        if (label.isEmpty() || label.size() > kLongestLabel || label.startsWith(u'-') ||
            label.endsWith(u'-')) {
            return false;
        }
        for (const QChar c : label) {
            const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                                 (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
            if (!allowed) {
                return false;
            }
        }
    }
    return true;
}

// "[IPV6]:PORT": the address without brackets and the port's text; nothing when the brackets hold
// no IPv6 address or no ":" follows them.
std::optional<std::pair<QString, QStringView>> SplitBracketed(const QString& text)
{
    const qsizetype close = text.indexOf(u"]:");
    if (!text.startsWith(u'[') || close < 0) {
        return std::nullopt;
    }
    QString address = text.mid(1, close - 1);
    if (!IsIpv6Address(address)) {
        return std::nullopt;
    }
    return std::pair{std::move(address), QStringView(text).mid(close + 2)};
}

std::optional<ListenAddress> ParseListenAddress(const QString& text)
{
    if (!IsCleanValue(text)) {
        return std::nullopt;
    }
    QString address = QString::fromLatin1(kDefaultListenAddress);
    QStringView port = text;
    if (text.startsWith(u'[')) {
        std::optional<std::pair<QString, QStringView>> split = SplitBracketed(text);
        if (!split) {
            return std::nullopt;
        }
        address = std::move(split->first);
        port = split->second;
    } else if (const qsizetype colon = text.indexOf(u':'); colon >= 0) {
        address = text.left(colon);
        if (!IsIpv4Address(address)) {
            return std::nullopt;
        }
        port = QStringView(text).mid(colon + 1);
    }
    const std::optional<uint16_t> number = PortOf(port);
    return number ? std::optional(ListenAddress{address, *number}) : std::nullopt;
}

std::optional<UdpDestination> ParseUdpDestination(const QString& text)
{
    if (!IsCleanValue(text)) {
        return std::nullopt;
    }
    QString host;
    QStringView port;
    if (text.startsWith(u'[')) {
        std::optional<std::pair<QString, QStringView>> split = SplitBracketed(text);
        if (!split) {
            return std::nullopt;
        }
        host = std::move(split->first);
        port = split->second;
    } else {
        // A second colon is a bare IPv6 address, which leaves no place for the port.
        const qsizetype colon = text.indexOf(u':');
        host = text.left(colon);
        // A text without letters is an address, or a slip in one that no look-up should be asked.
        if (colon < 0 || !IsHostName(host) || (IsNumericHost(host) && !IsIpv4Address(host))) {
            return std::nullopt;
        }
        port = QStringView(text).mid(colon + 1);
    }
    const std::optional<uint16_t> number = PortOf(port);
    return number ? std::optional(UdpDestination{host, *number}) : std::nullopt;
}

} // namespace

QString RecordRotationText(RecordRotation rotation)
{
    switch (rotation) {
    case RecordRotation::Hour:
        return QStringLiteral("hour");
    case RecordRotation::Day:
        return QStringLiteral("day");
    }
    return {};
}

std::optional<RecordRotation> RecordRotationOf(QStringView text)
{
    for (const RecordRotation rotation : kRecordRotations) {
        if (text == RecordRotationText(rotation)) {
            return rotation;
        }
    }
    return std::nullopt;
}

std::optional<ListenAddress> ReadTcpServerSetting(const QString& text)
{
    return text.isEmpty() ? std::nullopt : ParseListenAddress(text);
}

std::optional<UdpDestination> ReadUdpSetting(const QString& text)
{
    return text.isEmpty() ? std::nullopt : ParseUdpDestination(text);
}

QString TcpServerFault(const QString& text)
{
    if (text.isEmpty() || ParseListenAddress(text)) {
        return {};
    }
    return QStringLiteral("the TCP server is PORT or ADDRESS:PORT, the port from 1 to 65535 and the address "
                          "an IPv4 address or an IPv6 address in brackets; without an address it listens "
                          "on %1 only, for the programs of this computer")
        .arg(QLatin1StringView(kDefaultListenAddress));
}

QString RecordFolderFault(const QString& text)
{
    if (text.isEmpty() ||
        (IsCleanValue(text) && text.startsWith(u'/') && text.toUtf8().size() <= kLongestFolderBytes)) {
        return {};
    }
    return QStringLiteral("the record folder is an absolute path (beginning with /) of at most %1 bytes, "
                          "without control characters or blanks at its ends")
        .arg(kLongestFolderBytes);
}

QString UdpFault(const QString& text)
{
    if (text.isEmpty() || ParseUdpDestination(text)) {
        return {};
    }
    return QStringLiteral("the UDP destination is HOST:PORT, the host a name, an IPv4 address or an IPv6 "
                          "address in brackets and the port from 1 to 65535");
}
