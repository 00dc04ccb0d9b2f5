#include "PickListEntries.h"

#include "sourcetable/CSourceTable.h"
#include "sourcetable/StreamLabels.h"

PickListEntries NetworkEntries(const CSourceTable& table, const QString& keep)
{
    PickListEntries list;
    list.entries.reserve(table.m_networks.size() + 2);
    list.entries << kAllNetworks << kAllUnprotected;
    if (keep == kAllUnprotected) {
        list.selected = 1;
    }
    for (const NetworkRecord& network : table.m_networks) {
        list.entries << network.identifier;
        if (keep == network.identifier) {
            list.selected = static_cast<int>(list.entries.size() - 1);
            list.found = true;
        }
    }
    return list;
}

PickListEntries StreamEntries(const CSourceTable& table, const QString& filter,
                              const QString& previousMountPoint)
{
    static const QString kNoAuthentication = QStringLiteral("N");
    const QString& effective = filter == kAllUnprotected ? kNoAuthentication : filter;

    PickListEntries list;
    list.entries.reserve(table.m_streams.size() + 1);
    list.entries << kUpdateSourceTable;
    bool chosen = false;
    for (const StreamRecord& stream : table.m_streams) {
        if (effective == kAllNetworks || effective == stream.authentication) {
            list.entries << stream.label;
        } else if (effective == stream.network) {
            // The label ends with the network, which the network list shows already.
            list.entries << stream.label.left(stream.label.lastIndexOf(QLatin1Char('/')));
        } else {
            continue;
        }
        if (previousMountPoint == stream.mountpoint) {
            list.selected = static_cast<int>(list.entries.size() - 1);
            chosen = true;
        }
    }
    if (!chosen) {
        list.selected = 1;
    }
    if (previousMountPoint == kUpdateSourceTable || list.entries.size() == 1) {
        list.selected = 0;
    }
    return list;
}
