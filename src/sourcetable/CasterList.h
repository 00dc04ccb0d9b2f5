#pragma once

#include "sourcetable/PickListEntries.h"

#include <QString>

#include <cstddef>
#include <span>

class SourceTableReader;

// The caster list reads the cached table on its own, in chunks of kCasterChunkSize bytes into the
// read buffer (with room for a NUL behind them); a line that a chunk leaves unfinished moves to the
// start of the join buffer and the next chunk is appended to it.
inline constexpr long kCasterChunkSize = 3999;
inline constexpr std::size_t kCasterReadBufferSize = kCasterChunkSize + 1;
inline constexpr std::size_t kCasterJoinBufferSize = 8000;

struct CasterListBuffers
{
    std::span<char, kCasterReadBufferSize> read;
    std::span<char, kCasterJoinBufferSize> join;
};

// The entries of the Broadcaster dialog's host:port pick list: "host:port/identifier" of each line
// whose first field holds "CAS", in file order, standing on the last one whose "host:port" equals
// `hostPort` without its last "/" and what follows it. When none does, `hostPort` itself is
// appended and stood on; `found` tells which.
//
// The reading ends at the end marker's line, at the first read that brings nothing (or fails), or
// after as many bytes as a download may store. A line too long for the join buffer is skipped
// whole. A NUL byte ends what is read of its chunk, as it ends a C string.
PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort,
                              const CasterListBuffers& buffers);
PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort);

// The same for the cache file at `path`; a file that cannot be opened lists `hostPort` alone.
PickListEntries CasterEntriesOfFile(const QString& path, const QString& hostPort);
