#pragma once

#include <QByteArrayView>

// A reply's first line (its status line), without its line end ("\r\n" or "\n").
inline QByteArrayView FirstLine(QByteArrayView reply)
{
    const qsizetype lineFeed = reply.indexOf('\n');
    QByteArrayView line = lineFeed < 0 ? reply : reply.first(lineFeed);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

// Calls `take(line)` for each line of a reply's header after its status line, each without its
// line end, up to the empty line that ends the header or the end of `reply`; `take` gives false
// to stop before that.
template <class Take> void ForEachHeaderLine(QByteArrayView reply, Take take)
{
    qsizetype lineFeed = reply.indexOf('\n');
    while (lineFeed >= 0 && lineFeed + 1 < reply.size()) {
        const qsizetype start = lineFeed + 1;
        lineFeed = reply.indexOf('\n', start);
        QByteArrayView line = reply.sliced(start, (lineFeed < 0 ? reply.size() : lineFeed) - start);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty() || !take(line)) {
            return;
        }
    }
}
