/*
 * Fills the network list and the stream list from a parsed table. StreamEntries stores only row
 * numbers, with the label form coded in their sign, and Text and Description decode them when an
 * entry is shown. Entry 0 of the stream list is fixed, so entry n stands for rows[n - 1].
 */
#include "PickListEntries.h"

#include "sourcetable/CSourceTable.h"
#include "sourcetable/StreamLabels.h"

PickListEntries NetworkEntries(const CSourceTable& table, const QString& keep)
{
    PickListEntries list;
    list.entries.reserve(table.m_networks.size() + 2);
    list.entries << kAllNetworks << kAllUnprotected;
    // `found` stays false here, since this fixed entry is not a network of the table.
    if (keep == kAllUnprotected) {
        list.selected = 1;
    }
    for (const NetworkRecord& network : table.m_networks) {
        list.entries << network.identifier();
        if (keep == list.entries.back()) {
            list.selected = static_cast<int>(list.entries.size() - 1);
            list.found = true;
        }
    }
    return list;
}

QString StreamListEntries::Text(qsizetype entry) const
{
    if (entry <= 0 || entry > rows.size()) {
        return kUpdateSourceTable;
    }
    const qsizetype row = rows[entry - 1];
    // ~ maps index 0 to -1, so the first stream can be marked too, which a minus sign could not
    // do; a second ~ restores the index.
    return row < 0 ? streams[~row].LabelWithoutNetwork() : streams[row].label();
}

QString StreamListEntries::Description(qsizetype entry) const
{
    if (entry <= 0 || entry > rows.size()) {
        return QString();
    }
    const qsizetype row = rows[entry - 1];
    const StreamRecord& stream = streams[row < 0 ? ~row : row];
    return stream.mountpoint() + QStringLiteral(" \u2014 ") + stream.identifier() + QStringLiteral(", ") +
           stream.network();
}

StreamListEntries StreamEntries(const CSourceTable& table, const QString& filter,
                                const QString& previousMountPoint)
{
    static const QString kNoAuthentication = QStringLiteral("N");
    const QString& effective = filter == kAllUnprotected ? kNoAuthentication : filter;

    StreamListEntries list;
    // The rows index this list, so they stay valid when the table's own list is cleared later.
    list.streams = table.m_streams;
    const bool all = effective == kAllNetworks;
    bool chosen = false;
    for (qsizetype i = 0; i < table.m_streams.size(); ++i) {
        const StreamRecord& stream = table.m_streams[i];
        // Tested before the network, so a stream that matches both ways keeps its full label.
        if (all || stream.HasAuthentication(effective)) {
            list.rows.append(i);
        } else if (stream.HasNetwork(effective)) {
            // The label ends with the network, which the network list shows already.
            list.rows.append(~i);
        } else {
            continue;
        }
        if (stream.HasMountpoint(previousMountPoint)) {
            // The size after the append is the entry number: the first row is entry 1, behind the
            // fixed entry 0.
            list.selected = static_cast<int>(list.rows.size());
            chosen = true;
        }
    }
    if (!chosen) {
        list.selected = 1;
    }
    // Comes last to override the default of 1, which would lie past the end when no row is listed.
    if (previousMountPoint == kUpdateSourceTable || list.rows.isEmpty()) {
        list.selected = 0;
    }
    return list;
}
