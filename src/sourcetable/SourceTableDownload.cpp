#include "SourceTableDownload.h"

#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <algorithm>

namespace {

constexpr QByteArrayView kEndMarker("ENDSOURCETABLE");
constexpr QByteArrayView kNoTableText("NO SOURCETABLE AVAILABLE");
// What follows the reply of a caster without a table: a line that holds a ';', so the reply's own
// lines are no record, and the end marker.
constexpr QByteArrayView kAddedEnd(";\n ENDSOURCETABLE");
// The first block is taken through a buffer of the socket's size that keeps its last byte zero.
constexpr qsizetype kFirstPartLimit = 9999;

// Whether `text` holds `word` in a part that reaches into its last `added` bytes: a word that
// was already whole before them has been found before.
bool Arrived(const QByteArray& text, qsizetype added, QByteArrayView word)
{
    const qsizetype from = std::max<qsizetype>(0, text.size() - added - (word.size() - 1));
    return text.indexOf(word, from) >= 0;
}

} // namespace

void SourceTableDownload::TakeFirstBlock(QByteArrayView block)
{
    m_received += block.size();
    // The caster's status line is dropped; without a line feed nothing of the block is stored.
    const qsizetype lineFeed = block.indexOf('\n');
    const QByteArrayView rest = lineFeed < 0 ? QByteArrayView() : block.sliced(lineFeed + 1);
    Append(rest.first(std::min(rest.size(), kFirstPartLimit)));
}

void SourceTableDownload::TakeBlock(QByteArrayView block)
{
    m_received += block.size();
    Append(block);
}

void SourceTableDownload::Append(QByteArrayView bytes)
{
    if (m_hasNul || TooLarge()) {
        return;
    }
    m_hasNul = bytes.contains('\0');
    m_text += bytes;
    m_endSeen = m_endSeen || Arrived(m_text, bytes.size(), kEndMarker);
    m_noTable = m_noTable || Arrived(m_text, bytes.size(), kNoTableText);
}

QByteArray SourceTableDownload::Stored() const
{
    return m_noTable ? QByteArray(m_text).append(kAddedEnd) : m_text;
}

bool SourceTableDownload::IsTable() const
{
    if (m_hasNul || TooLarge() || !(m_endSeen || m_noTable)) {
        return false;
    }
    const QByteArray stored = Stored();
    SourceTableBytesReader reader(stored);
    // A table of its own, not the window's: this parse only checks.
    CSourceTable check{QString()};
    return check.Parse(reader);
}
