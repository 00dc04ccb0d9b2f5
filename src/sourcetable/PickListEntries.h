#pragma once

#include <QString>
#include <QStringList>

class CSourceTable;

// The entries of a pick list and the one to select.
struct PickListEntries
{
    QStringList entries;
    int selected = 0;
    bool found = false; // the network list: the entry to keep is a network of the table
};

// "All", "All Unprotected", then every network of the table in its order, standing on `keep`
// when it is one of them (the later of two equal ones), else on "All".
PickListEntries NetworkEntries(const CSourceTable& table, const QString& keep);

// "Update source table", then the streams that `filter` lets through in table order: all under
// "All", those without authentication under "All Unprotected", those of the network otherwise,
// shown without the network that their label ends with. Stands on the stream of
// `previousMountPoint` (the later of two), else on the first stream; on "Update source table"
// when that is the previous mount point or no stream is listed.
PickListEntries StreamEntries(const CSourceTable& table, const QString& filter,
                              const QString& previousMountPoint);
