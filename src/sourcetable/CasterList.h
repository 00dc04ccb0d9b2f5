#pragma once

#include "sourcetable/PickListEntries.h"
#include "sourcetable/SourceTableChunks.h"
#include "sourcetable/SourceTableRecords.h"

#include <QList>
#include <QString>

class SourceTableReader;

// The entries of the Broadcaster dialog's host:port pick list: "host:port/identifier" of each
// caster record, in table order, standing on the last one whose "host:port" equals `hostPort`
// without its last "/" and what follows it. When none does, `hostPort` itself is appended and
// stood on; `found` tells which.
PickListEntries CasterEntries(const QList<CasterRecord>& casters, const QString& hostPort);

// The same for the casters of the table that the source-table parser reads from `reader`, in
// `buffers` or in buffers of its own: a table that it refuses (a malformed record, a line longer
// than its buffers, a failed read) offers no caster, as the window offers none of its streams.
PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort,
                              const SourceTableBuffers& buffers);
PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort);

// The same for the cache file at `path`; a file that cannot be opened lists `hostPort` alone.
PickListEntries CasterEntriesOfFile(const QString& path, const QString& hostPort);

// "host:port" of a caster text "host:port/identifier": everything from its last '/' on goes; a
// text without '/' is "host:port" already.
QString CasterHostPort(const QString& casterText);
