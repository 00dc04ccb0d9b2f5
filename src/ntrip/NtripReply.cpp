#include "NtripReply.h"

#include "ntrip/HeaderLines.h"

#include <QByteArray>

namespace {

QByteArray Normalised(QByteArrayView value)
{
    return value.trimmed().toByteArray().toLower();
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

enum class Protocol
{
    Icy,
    Http,
    SourceTable,
    None, // no status line
};

struct Status
{
    Protocol protocol = Protocol::None;
    int code = 0;
};

// The protocol, one blank, three digits, then the line's end or a blank and the reason phrase.
Status ReadStatus(QByteArrayView reply)
{
    Status status;
    qsizetype at = 0;
    if (reply.startsWith("ICY ")) {
        status.protocol = Protocol::Icy;
        at = 4;
    } else if (reply.startsWith("SOURCETABLE ")) {
        status.protocol = Protocol::SourceTable;
        at = 12;
    } else if (reply.size() > 9 && reply.startsWith("HTTP/1.") && IsDigit(reply[7]) && reply[8] == ' ') {
        status.protocol = Protocol::Http;
        at = 9;
    } else {
        return {};
    }
    if (reply.size() < at + 3 || !IsDigit(reply[at]) || !IsDigit(reply[at + 1]) || !IsDigit(reply[at + 2])) {
        return {};
    }
    const char after = reply.size() > at + 3 ? reply[at + 3] : '\n';
    if (after != ' ' && after != '\r' && after != '\n') {
        return {};
    }
    status.code = (reply[at] - '0') * 100 + (reply[at + 1] - '0') * 10 + (reply[at + 2] - '0');
    return status;
}

// The codings of one Transfer-Encoding line, the last one that is not empty (HTTP lists may hold
// empty elements, which count for nothing); empty when the line has none.
QByteArray LastCoding(QByteArrayView value)
{
    while (!value.isEmpty()) {
        const qsizetype comma = value.lastIndexOf(',');
        const QByteArray coding = Normalised(comma < 0 ? value : value.sliced(comma + 1));
        if (!coding.isEmpty()) {
            return coding;
        }
        value = comma < 0 ? QByteArrayView() : value.first(comma);
    }
    return {};
}

} // namespace

ReplyType StatusType(QByteArrayView reply)
{
    const Status status = ReadStatus(reply);
    if (status.protocol == Protocol::None) {
        return ReplyType::Other;
    }
    switch (status.code) {
    case 200:
        return status.protocol == Protocol::SourceTable ? ReplyType::SourceTable : ReplyType::Stream;
    case 401:
        return ReplyType::Unauthorized;
    case 403:
        return ReplyType::Forbidden;
    case 404:
        return ReplyType::NotFound;
    default:
        return status.code >= 500 && status.code <= 599 ? ReplyType::ServerError : ReplyType::Other;
    }
}

ReplyType ClassifyReply(QByteArrayView header)
{
    const ReplyType type = StatusType(header);
    if (type == ReplyType::Stream && ReadStatus(header).protocol == Protocol::Http &&
        ReadReplyBody(header).sourceTable) {
        return ReplyType::SourceTable;
    }
    return type;
}

qsizetype FirstLineEnd(QByteArrayView reply)
{
    const qsizetype lineFeed = reply.indexOf('\n');
    return lineFeed < 0 ? -1 : lineFeed + 1;
}

qsizetype StreamStart(QByteArrayView reply)
{
    qsizetype start = FirstLineEnd(reply);
    if (start < 0 || ReadStatus(reply).protocol != Protocol::Http) {
        return start;
    }
    while (start < reply.size()) {
        const qsizetype lineFeed = reply.indexOf('\n', start);
        if (lineFeed < 0) {
            return -1;
        }
        const QByteArrayView line = reply.sliced(start, lineFeed - start);
        if (line.isEmpty() || line == "\r") {
            return lineFeed + 1;
        }
        start = lineFeed + 1;
    }
    return -1;
}

ReplyBody ReadReplyBody(QByteArrayView header)
{
    ReplyBody body;
    ForEachHeaderLine(header, [&body](QByteArrayView line) {
        // A line that goes on the one before (obs-fold) could make a field say one thing to
        // Corvane and another to whoever wrote it; HTTP/1.1 lets no server send one.
        if (line.front() == ' ' || line.front() == '\t') {
            body.folded = true;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            const QByteArray name = Normalised(line.first(colon));
            const QByteArrayView value = line.sliced(colon + 1);
            if (name == "transfer-encoding") {
                // The codings of every such line make one list, and the body is chunked only when
                // chunked is the last of them; a line without codings changes nothing.
                const QByteArray last = LastCoding(value);
                if (!last.isEmpty()) {
                    body.chunked = last == "chunked";
                }
            } else if (name == "content-type") {
                // The media type, without parameters such as a charset.
                const qsizetype parameters = value.indexOf(';');
                body.sourceTable =
                    Normalised(parameters < 0 ? value : value.first(parameters)) == "gnss/sourcetable";
            }
        }
        return true;
    });
    return body;
}
