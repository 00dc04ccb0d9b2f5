#include "SourceTableParser.h"

#include "platform/TextNumbers.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <QList>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A bit for each byte of the block of up to 16 bytes at `block` that is `byte`.
uint32_t FindInBlock(const char* block, qsizetype size, char byte)
{
#if defined(__SSE2__)
    if (size >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
    }
#endif
    uint32_t found = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(size, 16); ++i) {
        found |= uint32_t{block[i] == byte} << i;
    }
    return found;
}

// The bytes of one pass over the table, a chunk at a time, and the cursor at the line being read.
// Text means bytes up to the first NUL: a NUL in the file ends what is read of its chunk, as it
// ends a C string. So no NUL lies between the cursor and m_end, which is the text's end.
class ChunkWindow
{
public:
    ChunkWindow(SourceTableReader& reader, const SourceTableBuffers& buffers)
        : m_reader(reader), m_buffers(buffers)
    {
    }

    // Reads the first chunk of the pass into the read buffer; false when the reader fails.
    [[nodiscard]] bool Start()
    {
        if (!ReadChunk(m_buffers.read.data())) {
            return false;
        }
        m_cursor = m_buffers.read.data();
        SetEnd(m_cursor + m_chunkLength);
        return true;
    }

    // Whether the last read brought a byte: the pass ends at the first read that brings none.
    bool HasMore() const { return m_chunkCount > 0; }

    // How many bytes the reads have brought, over all passes.
    qint64 BytesRead() const { return m_bytesRead; }

    // Whether a line feed follows `at` in the window's text, so that the line at `at` is whole.
    bool IsWholeLine(const char* at) const { return at <= m_lastLineFeed; }

    // The first `byte` at or after `from`, or null when the window's text holds none.
    char* Find(char* from, char byte) const
    {
        return static_cast<char*>(std::memchr(from, byte, static_cast<std::size_t>(m_end - from)));
    }

    // Moves the unfinished line at the cursor to the start of the join buffer and appends the next
    // chunk. False when the reader fails, and when the line and the chunk together do not fit: a
    // caster's record lines are a few hundred bytes long, so a table with a line of thousands is
    // not one to trust, and the join buffer never grows. A line of up to kChunkSize + 1 bytes,
    // its line feed not counted, always fits, wherever the chunks cut it.
    [[nodiscard]] bool Join()
    {
        const auto rest = static_cast<std::size_t>(m_end - m_cursor);
        char* join = m_buffers.join.data();
        // Before the next chunk overwrites it, when the cursor is still in the read buffer.
        std::memmove(join, m_cursor, rest);
        // A whole chunk that fits behind the rest is read there at once, which ends the same as
        // reading it into the read buffer and appending it, without the copy.
        const bool inPlace = rest + kReadBufferSize <= m_buffers.join.size();
        if (!ReadChunk(inPlace ? join + rest : m_buffers.read.data()) ||
            rest + m_chunkLength >= m_buffers.join.size()) {
            return false;
        }
        if (!inPlace) {
            std::memcpy(join + rest, m_buffers.read.data(), m_chunkLength);
        }
        std::size_t length = rest + m_chunkLength;
        join[length] = '\0';
        if (m_chunkCount < kChunkSize) {
            length = CutAfterEndMarker(join, length);
        }
        m_cursor = join;
        SetEnd(join + length);
        return true;
    }

    // The same, 16 bytes at a time, which is cheaper than a library search over the few bytes of
    // a field.
    char* FindNear(char* from, char byte) const
    {
        for (char* block = from; block < m_end; block += 16) {
            if (const uint32_t found = FindInBlock(block, m_end - block, byte)) {
                return block + std::countr_zero(found);
            }
        }
        return nullptr;
    }

    const char* End() const { return m_end; }
    std::string_view TextFrom(const char* at) const
    {
        return std::string_view(at, static_cast<std::size_t>(m_end - at));
    }

    char* m_cursor = nullptr;

private:
    // Reads up to a chunk to `read` and ends its text with a NUL. Only the last chunk
    // of the file, the one that comes short, is cut after the end marker.
    [[nodiscard]] bool ReadChunk(char* read)
    {
        m_chunkCount = m_reader.Read(read, kChunkSize);
        if (m_chunkCount < 0) {
            return false;
        }
        m_bytesRead += m_chunkCount;
        const auto count = static_cast<std::size_t>(m_chunkCount);
        read[count] = '\0';
        m_chunkLength = strnlen(read, count);
        if (m_chunkCount < kChunkSize) {
            m_chunkLength = CutAfterEndMarker(read, m_chunkLength);
        }
        return true;
    }

    void SetEnd(char* end)
    {
        m_end = end;
        m_lastLineFeed =
            static_cast<const char*>(memrchr(m_cursor, '\n', static_cast<std::size_t>(m_end - m_cursor)));
    }

    SourceTableReader& m_reader;
    const SourceTableBuffers m_buffers;
    char* m_end = nullptr;
    const char* m_lastLineFeed = nullptr; // null when the text holds none
    qint64 m_bytesRead = 0;
    qint64 m_chunkCount = 0;
    std::size_t m_chunkLength = 0;
};

// Whether `head` holds `tag`; most heads are a tag of three letters and nothing else.
inline bool HoldsTag(std::string_view head, std::string_view tag)
{
    if (head.size() == 3 && tag.size() == 3) {
        return head[0] == tag[0] && head[1] == tag[1] && head[2] == tag[2];
    }
    return head.find(tag) != std::string_view::npos;
}

template <std::size_t Count> using FieldEnds = std::array<uint16_t, Count>;

// Finds the ends of the `Count` fields that begin at `first`, counted from there: each but the last
// ends at the next ';', the last at the next line feed, all before `end`. Returns the last field's
// line feed, or null when the separators run out. The bytes are looked at 16 at a time: a record
// has a few hundred bytes and a separator every ten or so.
template <std::size_t Count> char* SplitFields(char* first, const char* end, FieldEnds<Count>& ends)
{
    std::size_t field = 0;
    for (char* block = first; block < end; block += 16) {
        uint32_t semicolons = field + 1 < Count ? FindInBlock(block, end - block, ';') : 0;
        uint32_t after = 0; // where in this block the last field may end: behind its ';'
        while (field + 1 < Count && semicolons != 0) {
            const int at = std::countr_zero(semicolons);
            ends[field++] = static_cast<uint16_t>(block + at - first);
            semicolons &= semicolons - 1;
            after = at + 1;
        }
        if (field + 1 == Count) {
            const uint32_t lineFeeds = FindInBlock(block, end - block, '\n') >> after;
            if (lineFeeds != 0) {
                char* const lineFeed = block + after + std::countr_zero(lineFeeds);
                ends[field] = static_cast<uint16_t>(lineFeed - first);
                return lineFeed;
            }
        }
    }
    return nullptr;
}

// Reads every record whose head holds `tag` and hands the start of its first field and the ends of
// its `Count` fields, counted from there, to `take`.
//
// The head is the text from the start of a line to the first ';' after it, wherever that is: a
// line that holds no ';' (a header line of the caster's reply, the empty line after them) is read
// as one head with the line that holds the next ';'. The tag may stand anywhere in the head. Each
// field ends at the next ';', the last one at the next line feed, so a line with too few fields
// takes the missing ones from the lines after it. Running out of ';' or line feeds fails the pass.
// All of a record lies in the window, whose text is at most the join buffer long, so its field
// ends fit in 16 bits.
template <std::size_t Count, class Take>
[[nodiscard]] bool ReadPass(ChunkWindow& window, std::string_view tag, Take take)
{
    static_assert(kJoinBufferSize <= UINT16_MAX);
    if (!window.Start()) {
        return false;
    }
    FieldEnds<Count> ends;
    char*& cursor = window.m_cursor;
    while (window.HasMore()) {
        if (!window.IsWholeLine(cursor)) {
            if (!window.Join()) {
                return false;
            }
            continue;
        }
        // The end marker's own line ends the table. The last chunk is cut behind the marker, but a
        // file whose length is a whole number of chunks has no short chunk to cut: its marker
        // would keep its line end and be read as a head in search of a ';' that is not there.
        if (cursor[0] == kEndMarker[0] && IsEndMarkerLine(window.TextFrom(cursor))) {
            return true;
        }
        char* const separator = window.FindNear(cursor, ';');
        if (separator == nullptr) {
            return false;
        }
        if (!HoldsTag(std::string_view(cursor, static_cast<std::size_t>(separator - cursor)), tag)) {
            char* const next = window.Find(separator + 1, '\n');
            if (next == nullptr) {
                return false;
            }
            cursor = next + 1;
            continue;
        }
        char* const first = separator + 1;
        char* const end = SplitFields(first, window.End(), ends);
        if (end == nullptr) {
            return false;
        }
        cursor = end + 1;
        take(first, ends);
    }
    return true;
}

// What the records of one pass share and keep alive: the bytes they keep of their lines, in pieces
// that never move once written, so that a record points into its piece while later records are
// still written behind it; and for the streams, the networks they point to.
struct PassStore
{
    std::vector<std::unique_ptr<char[]>> pieces;
    std::vector<NetworkRecord> networks;
};

class RecordPieces
{
public:
    RecordPieces() : m_store(std::make_shared<PassStore>()), m_owner(m_store) {}

    PassStore& Store() { return *m_store; }
    // What each record holds to keep the store.
    const std::shared_ptr<const void>& Owner() const { return m_owner; }

    // Room for `size` bytes.
    char* Room(qsizetype size)
    {
        if (m_capacity - m_used < size) {
            NewPiece(size);
        }
        char* const room = m_piece + m_used;
        m_used += size;
        return room;
    }

private:
    // Small tables take little, large ones few pieces.
    void NewPiece(qsizetype size)
    {
        m_capacity = std::max(size, std::min<qsizetype>(m_capacity * 2, kLargestPiece));
        m_piece =
            m_store->pieces
                .emplace_back(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(m_capacity)))
                .get();
        m_used = 0;
    }

    static constexpr qsizetype kLargestPiece = 64 * 1024;

    std::shared_ptr<PassStore> m_store;
    std::shared_ptr<const void> m_owner;
    char* m_piece = nullptr;
    qsizetype m_capacity = 2048;
    qsizetype m_used = 2048;
};

// Keeps the fields that begin at `first` and end at `ends` in `pieces`.
template <std::size_t Count>
RecordFields<Count> Keep(RecordPieces& pieces, const char* first, const FieldEnds<Count>& ends)
{
    const qsizetype length = ends.back();
    char* const room = pieces.Room(length);
    std::memcpy(room, first, static_cast<std::size_t>(length));
    return RecordFields<Count>(pieces.Owner(), room, ends);
}

// Reads the records of one pass and hands the fields of each to `make`.
template <std::size_t Count, class Make>
[[nodiscard]] bool ReadRecords(ChunkWindow& window, std::string_view tag, Make make)
{
    RecordPieces pieces;
    return ReadPass<Count>(window, tag, [&](const char* first, const FieldEnds<Count>& ends) {
        make(Keep(pieces, first, ends));
    });
}

// The first network of each identifier, found by the bytes of its identifier. Tables have a few
// networks and thousands of streams, each of which looks up its own: a small table of slots,
// open addressing, and a cheap hash of short identifiers.
class FirstNetworks
{
public:
    // The networks must stay where they are while this is used.
    explicit FirstNetworks(const std::vector<NetworkRecord>& networks)
    {
        std::size_t size = 16;
        while (size < networks.size() * 2) {
            size *= 2;
        }
        m_slots.resize(size);
        for (const NetworkRecord& network : networks) {
            Slot& slot = m_slots[SlotOf(network.identifierBytes())];
            if (slot.network == nullptr) {
                slot = {network.identifierBytes(), &network};
            }
        }
    }

    // Null when no network has this identifier.
    const NetworkRecord* Of(QByteArrayView identifier) const { return m_slots[SlotOf(identifier)].network; }

private:
    struct Slot
    {
        QByteArrayView identifier;
        const NetworkRecord* network = nullptr;
    };

    // The slot of `identifier`, or the empty one where it would go.
    std::size_t SlotOf(QByteArrayView identifier) const
    {
        uint32_t hash = 2166136261u;
        for (const char byte : identifier) {
            hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
        }
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (slot.network == nullptr || (slot.identifier.size() == identifier.size() &&
                                            std::memcmp(slot.identifier.data(), identifier.data(),
                                                        static_cast<std::size_t>(identifier.size())) == 0)) {
                return i;
            }
        }
    }

    std::vector<Slot> m_slots; // at most half of them taken, so a search always ends
};

// The streams, each pointing to a copy of the first network of its identifier, which their pass
// keeps.
[[nodiscard]] bool ReadStreams(ChunkWindow& window, CSourceTable& table)
{
    constexpr std::size_t kFields = StreamRecord::kFieldCount;
    RecordPieces pieces;
    std::vector<NetworkRecord>& networks = pieces.Store().networks;
    networks.assign(table.m_networks.cbegin(), table.m_networks.cend());
    const FirstNetworks firstNetworks(networks);
    // A stream's line has some 150 to 250 bytes in real tables; room that goes unused is never
    // touched.
    table.m_streams.reserve(static_cast<qsizetype>(window.BytesRead() / 128));
    return ReadPass<kFields>(window, "STR", [&](const char* first, const FieldEnds<kFields>& ends) {
        StreamRecord::Fields fields = Keep(pieces, first, ends);
        const NetworkRecord* const network = firstNetworks.Of(fields.Bytes(6));
        table.m_streams.emplaceBack(std::move(fields), network);
    });
}

} // namespace

bool ParseSourceTable(CSourceTable& table, SourceTableReader& reader, const SourceTableBuffers& buffers)
{
    table.m_streams.clear();
    table.m_networks.clear();
    table.m_casters.clear();
    ChunkWindow window(reader, buffers);
    return ReadRecords<NetworkRecord::kFieldCount>(
               window, "NET",
               [&](NetworkRecord::Fields fields) { table.m_networks.emplaceBack(std::move(fields)); }) &&
           reader.Rewind() && ReadStreams(window, table) && reader.Rewind() &&
           ReadRecords<CasterRecord::kFieldCount>(window, "CAS", [&](CasterRecord::Fields fields) {
               table.m_casters.emplaceBack(std::move(fields));
           });
}
