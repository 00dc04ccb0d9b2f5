/*
 * Finds the end marker in the source table's text, to cut a chunk behind it or to recognise its
 * line.
 */
#include "SourceTableChunks.h"

std::size_t CutAfterEndMarker(char* text, std::size_t length)
{
    const std::size_t marker = std::string_view(text, length).find(kEndMarker);
    if (marker == std::string_view::npos) {
        return length;
    }
    const std::size_t cut = marker + kEndMarker.size();
    // When the marker ends the text, this writes at text[length], so the buffer needs one byte
    // beyond it.
    text[cut] = '\0';
    return cut;
}

bool IsEndMarkerLine(std::string_view text)
{
    if (!text.starts_with(kEndMarker)) {
        return false;
    }
    text.remove_prefix(kEndMarker.size());
    return text.starts_with('\n') || text.starts_with("\r\n");
}
