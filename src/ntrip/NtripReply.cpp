/*
 * Reads a caster's reply from its text. ClassifyReply names its kind, StreamStart finds where the
 * payload begins, and ReadReplyBody takes the body's framing and type from the header lines. All
 * three find the end of the first line with FirstLineEnd, and none keeps state between calls.
 */
#include "NtripReply.h"

#include <QByteArray>

namespace {

QByteArray Normalised(QByteArrayView value)
{
    return value.trimmed().toByteArray().toLower();
}

} // namespace

NtripReply ClassifyReply(QByteArrayView reply)
{
    // Both words are sought before "OK", so a first line "SOURCETABLE 200 OK" is not taken for a
    // stream.
    if (reply.contains("SOURCETABLE")) {
        return NtripReply::SourceTable;
    }
    if (reply.contains("Unauthorized")) {
        return NtripReply::Unauthorized;
    }
    const qsizetype lineEnd = FirstLineEnd(reply);
    // Only the first line counts, so an "OK" in later bytes does not make a stream; without a line
    // end the whole reply is that line.
    if (reply.first(lineEnd < 0 ? reply.size() : lineEnd).contains("OK")) {
        return NtripReply::Stream;
    }
    return NtripReply::Other;
}

qsizetype FirstLineEnd(QByteArrayView reply)
{
    const qsizetype lineFeed = reply.indexOf('\n');
    return lineFeed < 0 ? -1 : lineFeed + 1;
}

qsizetype StreamStart(QByteArrayView reply)
{
    qsizetype start = FirstLineEnd(reply);
    // An HTTP status line is followed by header lines up to an empty one; a caster's ICY line is not.
    if (start < 0 || !reply.startsWith("HTTP/1.")) {
        return start;
    }
    while (start < reply.size()) {
        const qsizetype lineFeed = reply.indexOf('\n', start);
        if (lineFeed < 0) {
            return -1;
        }
        const QByteArrayView line = reply.sliced(start, lineFeed - start);
        // Lines are cut at the line feed, so an empty line that ends in "\r\n" still holds its
        // "\r".
        if (line.isEmpty() || line == "\r") {
            return lineFeed + 1;
        }
        start = lineFeed + 1;
    }
    // The header's empty line has not come yet, even if the last header line is whole.
    return -1;
}

ReplyBody ReadReplyBody(QByteArrayView header)
{
    ReplyBody body;
    qsizetype start = FirstLineEnd(header);
    while (start >= 0 && start < header.size()) {
        const qsizetype lineFeed = header.indexOf('\n', start);
        const QByteArrayView line = header.sliced(start, (lineFeed < 0 ? header.size() : lineFeed) - start);
        const qsizetype colon = line.indexOf(':');
        // Stopping here keeps body bytes behind the header from being read as fields.
        if (line.trimmed().isEmpty()) {
            break;
        }
        if (colon > 0) {
            const QByteArray name = Normalised(line.first(colon));
            const QByteArrayView value = line.sliced(colon + 1);
            if (name == "transfer-encoding") {
                // Chunked is always the last of the codings listed.
                const qsizetype comma = value.lastIndexOf(',');
                // "gzip, chunked" gives true; a later line of the same name replaces the result.
                body.chunked = Normalised(comma < 0 ? value : value.sliced(comma + 1)) == "chunked";
            } else if (name == "content-type") {
                // The media type, without parameters such as a charset.
                const qsizetype parameters = value.indexOf(';');
                body.sourceTable =
                    Normalised(parameters < 0 ? value : value.first(parameters)) == "gnss/sourcetable";
            }
        }
        start = lineFeed < 0 ? -1 : lineFeed + 1;
    }
    return body;
}
