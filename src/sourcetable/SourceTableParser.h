#pragma once

#include <cstddef>
#include <span>

class CSourceTable;
class SourceTableReader;

// The table is read in chunks of kChunkSize bytes into the read buffer, with room for a NUL behind
// them. A line that a chunk leaves unfinished moves to the join buffer's start and the next chunk
// is appended to it; from the first such join on, the join buffer is the window that the rest of
// the reading works in.
inline constexpr long kChunkSize = 3999;
inline constexpr std::size_t kReadBufferSize = kChunkSize + 1;
inline constexpr std::size_t kJoinBufferSize = 8000;

struct SourceTableBuffers
{
    std::span<char, kReadBufferSize> read;
    std::span<char, kJoinBufferSize> join;
};

// What CSourceTable::Parse(reader) does, in buffers that the caller provides (the tests place
// them between guard bytes). Empties the table's lists, then reads the bytes three times: the NET
// lines first, as every stream copies fields out of its network's record, then the STR lines,
// then the CAS lines. False at the first malformed record, read error or failed rewind, with the
// records read until then left in their lists.
[[nodiscard]] bool ParseSourceTable(CSourceTable& table, SourceTableReader& reader,
                                    const SourceTableBuffers& buffers);
