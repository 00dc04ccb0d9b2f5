#include "NtripReply.h"

NtripReply ClassifyReply(QByteArrayView reply)
{
    if (reply.contains("SOURCETABLE")) {
        return NtripReply::SourceTable;
    }
    if (reply.contains("Unauthorized")) {
        return NtripReply::Unauthorized;
    }
    const qsizetype lineEnd = FirstLineEnd(reply);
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
        if (line.isEmpty() || line == "\r") {
            return lineFeed + 1;
        }
        start = lineFeed + 1;
    }
    return -1;
}
