#pragma once

#include "sourcetable/PickListEntries.h"
#include "sourcetable/SourceTableChunks.h"

#include <QString>

class SourceTableReader;

// The entries of the Broadcaster dialog's host:port pick list: "host:port/identifier" of each line
// whose first field holds "CAS", in file order, standing on the last one whose "host:port" equals
// `hostPort` without its last "/" and what follows it. When none does, `hostPort` itself is
// appended and stood on; `found` tells which.
//
// The reading ends at the end marker's line, at the first read that brings nothing (or fails), or
// after as many bytes as a download may store. A line too long for the join buffer is skipped
// whole. A NUL byte ends what is read of its chunk, as it ends a C string.
PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort,
                              const SourceTableBuffers& buffers);
PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort);

// The same for the cache file at `path`; a file that cannot be opened lists `hostPort` alone.
PickListEntries CasterEntriesOfFile(const QString& path, const QString& hostPort);

// "host:port" of a caster text "host:port/identifier": everything from its last '/' on goes; a
// text without '/' is "host:port" already.
QString CasterHostPort(const QString& casterText);
