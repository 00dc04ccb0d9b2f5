#include "CasterList.h"

#include "sourcetable/SourceTableDownload.h"
#include "sourcetable/SourceTableReader.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kCasterTag = "CAS";
// Host, port, identifier, operator, NMEA and country each end at a ';'; the rest of the line follows.
constexpr std::size_t kCasterFields = 6;
// A download stores no more than this; a file that goes on past it (one that another program keeps
// writing, say) is no table, and its reading ends there instead of going on for ever.
constexpr qint64 kReadLimit = SourceTableDownload::kSizeLimit + kChunkSize;

QString Text(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The text of the table a chunk at a time, and the cursor at the line being read. Text means the
// bytes of a chunk up to its first NUL, so no NUL lies between the cursor and m_end.
class CasterScan
{
public:
    CasterScan(SourceTableReader& reader, const SourceTableBuffers& buffers)
        : m_reader(reader), m_buffers(buffers)
    {
        ReadChunk();
        m_cursor = m_buffers.read.data();
        m_end = m_cursor + m_chunkLength;
    }

    // The next complete line, its line feed not included; false at the end of the reading.
    bool NextLine(std::string_view& line)
    {
        while (m_chunkCount > 0) {
            if (const char* lineEnd = Find(m_cursor, '\n')) {
                line = std::string_view(m_cursor, static_cast<std::size_t>(lineEnd - m_cursor));
                return true;
            }
            Join();
        }
        return false;
    }

    // The bytes from `from` up to the next `byte`, which may lie on a later line of the text;
    // false when the text holds none.
    bool Until(const char*& from, char byte, std::string_view& field) const
    {
        const char* const end = Find(from, byte);
        if (end == nullptr) {
            return false;
        }
        field = std::string_view(from, static_cast<std::size_t>(end - from));
        from = end + 1;
        return true;
    }

    void MoveTo(const char* next) { m_cursor = next; }

private:
    const char* Find(const char* from, char byte) const
    {
        return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(m_end - from)));
    }

    // Reads up to a chunk into the read buffer and ends its text with a NUL; only the last chunk
    // of the file, the one that comes short, is cut behind the end marker. A failed read counts
    // as the end.
    void ReadChunk()
    {
        char* read = m_buffers.read.data();
        m_chunkCount = m_total < kReadLimit ? m_reader.Read(read, kChunkSize) : 0;
        if (m_chunkCount < 0) {
            m_chunkCount = 0;
        }
        m_total += m_chunkCount;
        const auto count = static_cast<std::size_t>(m_chunkCount);
        read[count] = '\0';
        m_chunkLength = strnlen(read, count);
        if (m_chunkCount < kChunkSize) {
            m_chunkLength = CutAfterEndMarker(read, m_chunkLength);
        }
    }

    // Moves the unfinished line at the cursor to the start of the join buffer and appends the next
    // chunk. A line whose rest does not fit beside the chunk (over 4000 bytes: no caster writes
    // such lines) is dropped up to its line feed, and the reading goes on behind it.
    void Join()
    {
        const auto rest = static_cast<std::size_t>(m_end - m_cursor);
        char* join = m_buffers.join.data();
        const bool fits = rest + kChunkSize < m_buffers.join.size();
        if (fits) {
            // Before the next chunk overwrites it, when the cursor is still in the read buffer.
            std::memmove(join, m_cursor, rest);
        }
        ReadChunk();
        if (!fits) {
            SkipRestOfLine();
            return;
        }
        std::memcpy(join + rest, m_buffers.read.data(), m_chunkLength);
        std::size_t length = rest + m_chunkLength;
        join[length] = '\0';
        if (m_chunkCount < kChunkSize) {
            length = CutAfterEndMarker(join, length);
        }
        m_cursor = join;
        m_end = join + length;
    }

    // Goes on in the read buffer behind the first line feed of the chunks that follow.
    void SkipRestOfLine()
    {
        while (m_chunkCount > 0) {
            m_cursor = m_buffers.read.data();
            m_end = m_cursor + m_chunkLength;
            if (const char* lineEnd = Find(m_cursor, '\n')) {
                m_cursor = lineEnd + 1;
                return;
            }
            ReadChunk();
        }
    }

    SourceTableReader& m_reader;
    const SourceTableBuffers m_buffers;
    const char* m_cursor = nullptr;
    const char* m_end = nullptr;
    qint64 m_chunkCount = 0;
    qint64 m_total = 0;
    std::size_t m_chunkLength = 0;
};

// Reads the caster fields from `next` on, and the rest of the line behind them; `next` ends behind
// that line's line feed.
bool ReadFields(const CasterScan& scan, const char*& next,
                std::array<std::string_view, kCasterFields>& fields)
{
    for (std::string_view& field : fields) {
        if (!scan.Until(next, ';', field)) {
            return false;
        }
    }
    std::string_view rest;
    return scan.Until(next, '\n', rest);
}

} // namespace

PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort,
                              const SourceTableBuffers& buffers)
{
    PickListEntries list;
    const QString wanted = CasterHostPort(hostPort);
    CasterScan scan(reader, buffers);
    std::string_view line;
    while (scan.NextLine(line)) {
        const char* const lineEnd = line.data() + line.size();
        // The line is whole: its line feed follows it in the window.
        if (IsEndMarkerLine(std::string_view(line.data(), line.size() + 1))) {
            break;
        }
        const std::size_t typeEnd = line.find(';');
        if (typeEnd == std::string_view::npos ||
            line.substr(0, typeEnd).find(kCasterTag) == std::string_view::npos) {
            scan.MoveTo(lineEnd + 1);
            continue;
        }
        // A line with too few fields takes the missing ones from the lines after it; the reading
        // ends where the text runs out of the separators that it needs.
        std::array<std::string_view, kCasterFields> fields;
        const char* next = line.data() + typeEnd + 1;
        if (!ReadFields(scan, next, fields)) {
            break;
        }
        scan.MoveTo(next);

        const QString hostAndPort = Text(fields[0]) + QLatin1Char(':') + Text(fields[1]);
        list.entries << hostAndPort + QLatin1Char('/') + Text(fields[2]);
        if (hostAndPort == wanted) {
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

PickListEntries CasterEntries(SourceTableReader& reader, const QString& hostPort)
{
    std::array<char, kReadBufferSize> read;
    std::array<char, kJoinBufferSize> join;
    return CasterEntries(reader, hostPort, {read, join});
}

PickListEntries CasterEntriesOfFile(const QString& path, const QString& hostPort)
{
    SourceTableFileReader reader(path);
    if (!reader.Open()) {
        return {{hostPort}, 0, false};
    }
    return CasterEntries(reader, hostPort);
}

QString CasterHostPort(const QString& casterText)
{
    const qsizetype slash = casterText.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? casterText : casterText.left(slash);
}
