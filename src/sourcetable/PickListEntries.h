#pragma once

#include "sourcetable/SourceTableRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

class CSourceTable;

// The entries of the network list and the one to select.
struct PickListEntries
{
    QStringList entries;
    int selected = 0;
    bool found = false; // the entry to keep is a network of the table
};

// The entries of the stream list: "Update source table", then the labels of the streams at `rows`.
// A table's list of thousands of streams is shared, not copied, and a label becomes a text only
// when the list shows it.
struct StreamListEntries
{
    QList<StreamRecord> streams; // the table's streams when the list was filled
    // The streams listed, in table order: the index of a stream whose label is shown without its
    // network (it is listed for its network) is stored as ~index, which is negative.
    QList<qsizetype> rows;
    int selected = 0;

    qsizetype Count() const { return rows.size() + 1; }
    // The text of entry `entry`, 0 to Count() - 1.
    QString Text(qsizetype entry) const;
    // What tells entry `entry` apart where its text, the label by which it is chosen, is cut or
    // alike: "MOUNT — identifier, network". Empty for "Update source table".
    QString Description(qsizetype entry) const;
};

// "All", "All Unprotected", then every network of the table in its order, standing on `keep`
// when it is one of them (the later of two equal ones), else on "All".
PickListEntries NetworkEntries(const CSourceTable& table, const QString& keep);

// "Update source table", then the streams that `filter` lets through in table order: all under
// "All", those without authentication under "All Unprotected", those of the network otherwise,
// shown without the network that their label ends with. Stands on the stream of
// `previousMountPoint` (the later of two), else on the first stream; on "Update source table"
// when that is the previous mount point or no stream is listed.
StreamListEntries StreamEntries(const CSourceTable& table, const QString& filter,
                                const QString& previousMountPoint);
