#include "SourceTableDownload.h"

#include <algorithm>

namespace {

// What follows a block without a table: a line that holds a ';', so the block's own lines are no
// record, and the end marker.
constexpr QByteArrayView kAddedEnd(";\n ENDSOURCETABLE");
// The first block is taken through a buffer of the socket's size that keeps its last byte zero.
constexpr qsizetype kFirstPartLimit = 9999;

// The text of a block: up to its first NUL byte.
QByteArrayView Text(QByteArrayView block)
{
    const qsizetype nul = block.indexOf('\0');
    return nul < 0 ? block : block.first(nul);
}

} // namespace

QByteArray SourceTableDownload::TakeFirstBlock(QByteArrayView block)
{
    m_received += block.size();
    // The caster's status line is dropped; without a line feed nothing of the block is stored.
    const qsizetype lineFeed = block.indexOf('\n');
    QByteArrayView rest = lineFeed < 0 ? QByteArrayView() : block.sliced(lineFeed + 1);
    rest = rest.first(std::min(rest.size(), kFirstPartLimit));
    const QByteArrayView text = Text(rest);
    // The marker without its last letter counts: the letter may come in the next block.
    m_endSeen = text.contains("ENDSOURCETABL");
    m_noTable = false;
    return text.toByteArray();
}

QByteArray SourceTableDownload::TakeBlock(QByteArrayView block)
{
    m_received += block.size();
    QByteArray bytes = Text(block).toByteArray();
    if (bytes.isEmpty() || bytes.contains("NO SOURCETABLE AVAILABLE")) {
        bytes += kAddedEnd;
        m_noTable = true;
    }
    if (bytes.contains("ENDSOURCETABLE")) {
        m_endSeen = true;
    }
    return bytes;
}
