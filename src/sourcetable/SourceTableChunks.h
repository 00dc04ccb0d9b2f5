#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// How the parser reads the cache file, for the window's lists and the Broadcaster dialog's caster
// list alike: in chunks of kChunkSize bytes into a read buffer, with room for a NUL behind them. A line
// that a chunk leaves unfinished moves to the join buffer's start and the next chunk is appended to
// it; from the first such join on, the join buffer is the window that the rest of the reading
// works in.
inline constexpr long kChunkSize = 3999;
inline constexpr std::size_t kReadBufferSize = kChunkSize + 1;
inline constexpr std::size_t kJoinBufferSize = 8000;

struct SourceTableBuffers
{
    std::span<char, kReadBufferSize> read;
    std::span<char, kJoinBufferSize> join;
};

inline constexpr std::string_view kEndMarker = "ENDSOURCETABLE";

// Ends `text` right behind the first end marker in it with a NUL, so that whatever a caster sent
// after its table, the marker's own line end included, is not read. Returns the text's new length.
std::size_t CutAfterEndMarker(char* text, std::size_t length);

// Whether `text` begins with the end marker's line: the marker, then a line feed or a carriage
// return and a line feed. That line ends the table also in a chunk that was not cut behind it.
bool IsEndMarkerLine(std::string_view text);
