#pragma once

#include "sourcetable/SourceTableRecords.h"

#include <QList>
#include <QString>
#include <QStringView>

class SourceTableReader;

// The caster's source table as read from the cache file beside the program: its networks, streams
// and casters in file order, and the working copies that the pick lists and the details view fill.
class CSourceTable
{
public:
    CSourceTable();
    // A table whose Parse() reads `path`.
    explicit CSourceTable(QString path);
    virtual ~CSourceTable();

    // Reads the cache file at m_strPath; false when it cannot be opened or does not parse.
    [[nodiscard]] bool Parse();
    // Empties the three lists and fills them from `reader`. False when a record line is malformed
    // or the bytes cannot be read; the records read until then stay in their lists.
    [[nodiscard]] bool Parse(SourceTableReader& reader);

    // The first stream labelled `key`, or null when there is none; it stays valid until the next Parse.
    [[nodiscard]] const StreamRecord* FindStream(QStringView key) const;
    // The mount point of the first stream labelled `key`, and whether it wants the rover's
    // position; "Update source table" and false for that entry itself and for an unknown key.
    [[nodiscard]] QString LookupMountpoint(const QString& key, bool& needsNmea) const;
    // The network of the first stream labelled `key`; empty for an empty or unknown key.
    [[nodiscard]] QString LookupStreamNetwork(const QString& key) const;
    // Copies the first network called `name` into `network`, which stays as it was when there is none.
    void LookupNetwork(const QString& name, NetworkRecord& network) const;

    QList<StreamRecord> m_streams;
    StreamRecord m_currentStream;
    QList<NetworkRecord> m_networks;
    NetworkRecord m_currentNetwork;
    QList<CasterRecord> m_casters;
    CasterRecord m_currentCaster;
    QString m_strPath;
};
