/*
 * Turns caster records into pick-list entries and chooses the one to stand on. The overloads that
 * take a reader or a path parse into a temporary CSourceTable and pass its casters to the first
 * overload. A failed parse passes an empty list, so the result still holds one entry.
 */
#include "CasterList.h"

#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableParser.h"
#include "sourcetable/SourceTableReader.h"

PickListEntries CasterEntries(const QList<CasterRecord>& casters, const QString& hostPort)
{
    PickListEntries list;
    const QString wanted = CasterHostPort(hostPort);
    for (const CasterRecord& caster : casters) {
        // An IPv6 address stands in brackets, so that its last group is not read as the port.
        const QString host = caster.host();
        // Host "::1" with port 2101 becomes "[::1]:2101"; a host that already starts with a
        // bracket gets no second pair.
        const bool bracketed = host.contains(u':') && !host.startsWith(u'[');
        const QString hostAndPort =
            (bracketed ? u'[' + host + u']' : host) + QLatin1Char(':') + caster.port();
        list.entries << hostAndPort + QLatin1Char('/') + caster.identifier();
        if (hostAndPort == wanted) {
            // The search goes on after a match, so a later equal caster takes the selection over.
            list.selected = static_cast<int>(list.entries.size()) - 1;
            list.found = true;
        }
    }
    if (!list.found) {
        list.entries << hostPort;
        list.selected = static_cast<int>(list.entries.size()) - 1;
    }
    return list;
}

PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort,
                              const SourceTableBuffers& buffers)
{
    CSourceTable table{QString()};
    const bool parsed = ParseSourceTable(table, reader, buffers);
    // Casters are read in the parser's last pass, so a failure there can leave some in the table;
    // `parsed` keeps such a partial list out.
    return CasterEntries(parsed ? table.m_casters : QList<CasterRecord>(), hostPort);
}

PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort)
{
    CSourceTable table{QString()};
    const bool parsed = table.Parse(reader);
    return CasterEntries(parsed ? table.m_casters : QList<CasterRecord>(), hostPort);
}

PickListEntries CasterEntriesOfFile(const QString& path, const QString& hostPort)
{
    CSourceTable table(path);
    const bool parsed = table.Parse();
    return CasterEntries(parsed ? table.m_casters : QList<CasterRecord>(), hostPort);
}

QString CasterHostPort(const QString& casterText)
{
    const qsizetype slash = casterText.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? casterText : casterText.left(slash);
}
