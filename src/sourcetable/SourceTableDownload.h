#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// What the cache file stores of a caster's source-table reply, block by block: everything after
// the reply's first line feed, each block up to its first NUL byte, as received. A block that
// says the caster has no table, or an empty one (the reply ended or stayed silent), gets an end
// marker of its own behind it, so that the stored text always ends with one.
class SourceTableDownload
{
public:
    // Far above any caster's table (the largest public ones are a few megabytes): a reply that
    // grows past it is no table, and the download ends there. Counted as received, so that noise
    // that the NUL rule cuts down short still ends.
    static constexpr qint64 kSizeLimit = qint64{32} * 1024 * 1024;

    // The bytes to store of the reply's first block, the one that held "SOURCETABLE".
    QByteArray TakeFirstBlock(QByteArrayView block);
    // The bytes to store of a later block; an empty view for a receive that brought nothing.
    QByteArray TakeBlock(QByteArrayView block);

    // The end marker has been stored: a receive that brings nothing now ends the download.
    bool EndSeen() const { return m_endSeen; }
    // The caster said it has no table, or its reply ended before the end marker.
    bool NoTable() const { return m_noTable; }
    bool TooLarge() const { return m_received > kSizeLimit; }

private:
    bool m_endSeen = false;
    bool m_noTable = false;
    qint64 m_received = 0;
};
