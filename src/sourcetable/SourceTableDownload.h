#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// A caster's source-table reply as the receives bring it, and what of it the cache file may hold:
// everything after the reply's first line feed, as received. The markers are looked for in the
// reply as a whole, across the blocks' boundaries, so the same bytes give the same result however
// the network cut them. Only a reply that reads as a table may replace the cache.
class SourceTableDownload
{
public:
    // Far above any caster's table (the largest public ones are a few megabytes): a reply that
    // grows past it is no table, and the download ends there.
    static constexpr qint64 kSizeLimit = qint64{32} * 1024 * 1024;

    // The reply's first block, the one that held "SOURCETABLE": its status line is dropped.
    void TakeFirstBlock(QByteArrayView block);
    // A later block, as received.
    void TakeBlock(QByteArrayView block);

    // The end marker has come.
    bool EndSeen() const { return m_endSeen; }
    // The caster said that it has no table.
    bool NoTable() const { return m_noTable; }
    // A NUL byte came: nothing that follows can make the reply a table.
    bool HasNul() const { return m_hasNul; }
    bool TooLarge() const { return m_received > kSizeLimit; }

    // What the cache file is to hold: the reply's text, and after a caster's word that it has no
    // table an end marker of its own, so that the stored text ends with one.
    QByteArray Stored() const;
    // The reply, once it has ended, may replace the cache: it has its end marker (or the caster
    // said it has no table), no NUL byte, and what is to be stored parses as a table.
    bool IsTable() const;

private:
    void Append(QByteArrayView bytes);

    QByteArray m_text;
    bool m_endSeen = false;
    bool m_noTable = false;
    bool m_hasNul = false;
    qint64 m_received = 0;
};
