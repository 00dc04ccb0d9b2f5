#include "SourceTableParser.h"

#include "platform/TextNumbers.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <QHash>
#include <QStringBuilder>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kEndMarker = "ENDSOURCETABLE";

// How many fields follow the tag of each kind of record.
constexpr std::size_t kNetworkFields = 8;
constexpr std::size_t kStreamFields = 18;
constexpr std::size_t kCasterFields = 9;

using Fields = std::array<std::string_view, kStreamFields>;

// Ends `text` right behind the first end marker in it, so that whatever a caster sent after its
// table, the marker's own line end included, is not read. Returns the text's new length.
std::size_t CutAfterEndMarker(char* text, std::size_t length)
{
    const std::size_t marker = std::string_view(text, length).find(kEndMarker);
    if (marker == std::string_view::npos) {
        return length;
    }
    const std::size_t cut = marker + kEndMarker.size();
    text[cut] = '\0';
    return cut;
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
        if (!ReadChunk()) {
            return false;
        }
        m_cursor = m_buffers.read.data();
        m_end = m_cursor + m_chunkLength;
        return true;
    }

    // Whether the last read brought a byte: the pass ends at the first read that brings none.
    bool HasMore() const { return m_chunkCount > 0; }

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
        if (!ReadChunk() || rest + m_chunkLength >= m_buffers.join.size()) {
            return false;
        }
        std::memcpy(join + rest, m_buffers.read.data(), m_chunkLength);
        std::size_t length = rest + m_chunkLength;
        join[length] = '\0';
        if (m_chunkCount < kChunkSize) {
            length = CutAfterEndMarker(join, length);
        }
        m_cursor = join;
        m_end = join + length;
        return true;
    }

    char* m_cursor = nullptr;

private:
    // Reads up to a chunk into the read buffer and ends its text with a NUL. Only the last chunk
    // of the file, the one that comes short, is cut after the end marker.
    [[nodiscard]] bool ReadChunk()
    {
        char* read = m_buffers.read.data();
        m_chunkCount = m_reader.Read(read, kChunkSize);
        if (m_chunkCount < 0) {
            return false;
        }
        const auto count = static_cast<std::size_t>(m_chunkCount);
        read[count] = '\0';
        m_chunkLength = strnlen(read, count);
        if (m_chunkCount < kChunkSize) {
            m_chunkLength = CutAfterEndMarker(read, m_chunkLength);
        }
        return true;
    }

    SourceTableReader& m_reader;
    const SourceTableBuffers m_buffers;
    char* m_end = nullptr;
    qint64 m_chunkCount = 0;
    std::size_t m_chunkLength = 0;
};

// Reads every record whose head holds `tag` and hands its `fieldCount` fields to `take`.
//
// The head is the text from the start of a line to the first ';' after it, wherever that is: a
// line that holds no ';' (a header line of the caster's reply, the empty line after them) is read
// as one head with the line that holds the next ';'. The tag may stand anywhere in the head. Each
// field ends at the next ';', the last one at the next line feed, so a line with too few fields
// takes the missing ones from the lines after it. Running out of ';' or line feeds fails the pass.
// Whether the NUL-terminated text at `line` is the end marker followed by its line end.
bool IsEndMarkerLine(const char* line)
{
    if (std::strncmp(line, kEndMarker.data(), kEndMarker.size()) != 0) {
        return false;
    }
    const char after = line[kEndMarker.size()];
    return after == '\n' || (after == '\r' && line[kEndMarker.size() + 1] == '\n');
}

template <class Take>
[[nodiscard]] bool ReadPass(ChunkWindow& window, std::string_view tag, std::size_t fieldCount, Take take)
{
    if (!window.Start()) {
        return false;
    }
    Fields fields;
    char*& cursor = window.m_cursor;
    while (window.HasMore()) {
        if (window.Find(cursor, '\n') == nullptr) {
            if (!window.Join()) {
                return false;
            }
            continue;
        }
        // The end marker's own line ends the table. The last chunk is cut behind the marker, but a
        // file whose length is a whole number of chunks has no short chunk to cut: its marker
        // would keep its line end and be read as a head in search of a ';' that is not there.
        if (IsEndMarkerLine(cursor)) {
            return true;
        }
        char* const separator = window.Find(cursor, ';');
        if (separator == nullptr) {
            return false;
        }
        if (std::string_view(cursor, static_cast<std::size_t>(separator - cursor)).find(tag) ==
            std::string_view::npos) {
            char* const lineEnd = window.Find(separator + 1, '\n');
            if (lineEnd == nullptr) {
                return false;
            }
            cursor = lineEnd + 1;
            continue;
        }
        char* start = separator + 1;
        for (std::size_t i = 0; i < fieldCount; ++i) {
            char* const end = window.Find(start, i + 1 < fieldCount ? ';' : '\n');
            if (end == nullptr) {
                return false;
            }
            fields[i] = std::string_view(start, static_cast<std::size_t>(end - start));
            start = end + 1;
        }
        cursor = start;
        take(fields);
    }
    return true;
}

QString Text(std::string_view field)
{
    return QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
}

// Turns the bytes of fields into texts, handing out one shared text for equal bytes in the same
// column as long as it remembers them: most fields of a table repeat from line to line (formats,
// systems, networks, flags), and a shared text costs no allocation and no memory of its own. Only
// ASCII bytes are remembered, as UTF-8 and UTF-16 agree on them unit for unit.
class FieldTexts
{
public:
    QString Text(std::size_t column, std::string_view bytes)
    {
        uint64_t hash = bytes.size();
        uint64_t high = 0;
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            high |= word;
            hash = (hash ^ word) * 0x100000001b3u;
        }
        for (; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            high |= byte;
            hash = (hash ^ byte) * 0x100000001b3u;
        }
        if ((high & 0x8080808080808080u) != 0) {
            return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        // A multiplication carries every bit of the hash into its top bits.
        Slot& slot = m_slots[column][(hash * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits)];
        if (slot.text.isNull() || slot.hash != hash || !SameAscii(slot.text, bytes)) {
            slot.text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
            slot.hash = hash;
        }
        return slot.text;
    }

private:
    struct Slot
    {
        uint64_t hash = 0;
        QString text;
    };

    static bool SameAscii(const QString& text, std::string_view bytes)
    {
        if (text.size() != static_cast<qsizetype>(bytes.size())) {
            return false;
        }
        const QChar* units = text.constData();
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (units[i].unicode() != static_cast<unsigned char>(bytes[i])) {
                return false;
            }
        }
        return true;
    }

    static constexpr int kSlotBits = 6;
    std::array<std::array<Slot, std::size_t{1} << kSlotBits>, kStreamFields> m_slots;
};

NetworkRecord MakeNetwork(const Fields& fields, FieldTexts& texts)
{
    NetworkRecord network;
    QString* const members[] = {&network.identifier, &network.operatorName, &network.authentication,
                                &network.fee,        &network.webNet,       &network.webStr,
                                &network.webReg,     &network.misc};
    for (std::size_t i = 0; i < kNetworkFields; ++i) {
        *members[i] = texts.Text(i, fields[i]);
    }
    return network;
}

CasterRecord MakeCaster(const Fields& fields, FieldTexts& texts)
{
    CasterRecord caster;
    caster.host = texts.Text(0, fields[0]);
    caster.port = texts.Text(1, fields[1]);
    caster.portNumber = platform::LeadingInteger(caster.port);
    caster.identifier = texts.Text(2, fields[2]);
    caster.operatorName = texts.Text(3, fields[3]);
    caster.nmea = texts.Text(4, fields[4]);
    caster.country = texts.Text(5, fields[5]);
    caster.latitude = texts.Text(6, fields[6]);
    caster.longitude = texts.Text(7, fields[7]);
    caster.misc = texts.Text(8, fields[8]);
    return caster;
}

// The kind of correction that an RTCM stream carries, told by its carrier and its satellite
// systems; any other stream is known by its format.
QString StreamType(const StreamRecord& stream)
{
    QString type = stream.format;
    if (!stream.format.contains(u"RTCM")) {
        return type;
    }
    if (stream.carrierNumber == 0 && stream.navSystem.contains(u"GPS")) {
        type = QStringLiteral("DGPS");
        if (stream.navSystem.contains(u"GPS+GLO")) {
            type = QStringLiteral("DGNSS");
        }
    }
    if (stream.carrierNumber == 1 || stream.carrierNumber == 2) {
        type = QStringLiteral("RTK");
    }
    return type;
}

// Begins with the identifier and ends with the network, behind the last '/', where the pick lists
// look for them.
QString StreamLabel(const StreamRecord& stream)
{
    if (stream.type == u"DGPS") {
        return stream.identifier % u'/' % stream.type % u'/' % stream.network;
    }
    return stream.identifier % u'/' % stream.type % u'/' % stream.navSystem % u'/' % stream.network;
}

// The first network of each identifier, the one that LookupNetwork finds, without a scan of the
// list for every stream.
QHash<QString, qsizetype> FirstNetworks(const QList<NetworkRecord>& networks)
{
    QHash<QString, qsizetype> first;
    first.reserve(networks.size());
    for (qsizetype i = networks.size() - 1; i >= 0; --i) {
        first.insert(networks[i].identifier, i);
    }
    return first;
}

// A stream's mount point, identifier and position seldom repeat in a table: they skip the shared
// texts, which would only remember them in vain.
void FillStream(StreamRecord& stream, const Fields& fields, FieldTexts& texts,
                const QList<NetworkRecord>& networks, const QHash<QString, qsizetype>& firstNetworks)
{
    stream.mountpoint = Text(fields[0]);
    stream.identifier = Text(fields[1]);
    stream.format = texts.Text(2, fields[2]);
    stream.formatDetails = texts.Text(3, fields[3]);
    stream.carrier = texts.Text(4, fields[4]);
    stream.carrierNumber = platform::LeadingInteger(stream.carrier);
    stream.navSystem = texts.Text(5, fields[5]);
    stream.network = texts.Text(6, fields[6]);
    stream.country = texts.Text(7, fields[7]);
    stream.latitude = Text(fields[8]);
    stream.longitude = Text(fields[9]);
    stream.nmea = texts.Text(10, fields[10]);
    stream.nmeaNumber = platform::LeadingInteger(stream.nmea);
    stream.solution = texts.Text(11, fields[11]);
    stream.solutionNumber = platform::LeadingInteger(stream.solution);
    stream.generator = texts.Text(12, fields[12]);
    stream.compression = texts.Text(13, fields[13]);
    stream.authentication = texts.Text(14, fields[14]);
    stream.fee = texts.Text(15, fields[15]);
    stream.bitrate = texts.Text(16, fields[16]);
    stream.bitrateNumber = platform::LeadingInteger(stream.bitrate);
    stream.misc = texts.Text(17, fields[17]);

    const auto network = firstNetworks.constFind(stream.network);
    if (network != firstNetworks.constEnd()) {
        const NetworkRecord& record = networks[*network];
        stream.netRegistration = record.webReg;
        stream.netOperator = record.operatorName;
        stream.netDetails = record.webNet;
    }
    stream.type = StreamType(stream);
    stream.label = StreamLabel(stream);
}

} // namespace

bool ParseSourceTable(CSourceTable& table, SourceTableReader& reader, const SourceTableBuffers& buffers)
{
    table.m_streams.clear();
    table.m_networks.clear();
    table.m_casters.clear();
    ChunkWindow window(reader, buffers);
    FieldTexts texts;
    if (!ReadPass(window, "NET", kNetworkFields,
                  [&](const Fields& fields) { table.m_networks.append(MakeNetwork(fields, texts)); }) ||
        !reader.Rewind()) {
        return false;
    }
    const QHash<QString, qsizetype> firstNetworks = FirstNetworks(table.m_networks);
    return ReadPass(window, "STR", kStreamFields,
                    [&](const Fields& fields) {
                        FillStream(table.m_streams.emplaceBack(), fields, texts, table.m_networks,
                                   firstNetworks);
                    }) &&
           reader.Rewind() && ReadPass(window, "CAS", kCasterFields, [&](const Fields& fields) {
               table.m_casters.append(MakeCaster(fields, texts));
           });
}
