#include "SourceTableParser.h"

#include "platform/TextNumbers.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <QStringBuilder>

#include <array>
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

NetworkRecord MakeNetwork(const Fields& fields)
{
    return {Text(fields[0]), Text(fields[1]), Text(fields[2]), Text(fields[3]),
            Text(fields[4]), Text(fields[5]), Text(fields[6]), Text(fields[7])};
}

CasterRecord MakeCaster(const Fields& fields)
{
    CasterRecord caster;
    caster.host = Text(fields[0]);
    caster.port = Text(fields[1]);
    caster.portNumber = platform::LeadingInteger(caster.port);
    caster.identifier = Text(fields[2]);
    caster.operatorName = Text(fields[3]);
    caster.nmea = Text(fields[4]);
    caster.country = Text(fields[5]);
    caster.latitude = Text(fields[6]);
    caster.longitude = Text(fields[7]);
    caster.misc = Text(fields[8]);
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

StreamRecord MakeStream(const Fields& fields, const CSourceTable& table)
{
    StreamRecord stream;
    stream.mountpoint = Text(fields[0]);
    stream.identifier = Text(fields[1]);
    stream.format = Text(fields[2]);
    stream.formatDetails = Text(fields[3]);
    stream.carrier = Text(fields[4]);
    stream.carrierNumber = platform::LeadingInteger(stream.carrier);
    stream.navSystem = Text(fields[5]);
    stream.network = Text(fields[6]);
    stream.country = Text(fields[7]);
    stream.latitude = Text(fields[8]);
    stream.longitude = Text(fields[9]);
    stream.nmea = Text(fields[10]);
    stream.nmeaNumber = platform::LeadingInteger(stream.nmea);
    stream.solution = Text(fields[11]);
    stream.solutionNumber = platform::LeadingInteger(stream.solution);
    stream.generator = Text(fields[12]);
    stream.compression = Text(fields[13]);
    stream.authentication = Text(fields[14]);
    stream.fee = Text(fields[15]);
    stream.bitrate = Text(fields[16]);
    stream.bitrateNumber = platform::LeadingInteger(stream.bitrate);
    stream.misc = Text(fields[17]);

    NetworkRecord network;
    table.LookupNetwork(stream.network, network);
    stream.netRegistration = network.webReg;
    stream.netOperator = network.operatorName;
    stream.netDetails = network.webNet;
    stream.type = StreamType(stream);
    stream.label = StreamLabel(stream);
    return stream;
}

} // namespace

bool ParseSourceTable(CSourceTable& table, SourceTableReader& reader, const SourceTableBuffers& buffers)
{
    table.m_streams.clear();
    table.m_networks.clear();
    table.m_casters.clear();
    ChunkWindow window(reader, buffers);
    return ReadPass(window, "NET", kNetworkFields,
                    [&](const Fields& fields) { table.m_networks.append(MakeNetwork(fields)); }) &&
           reader.Rewind() &&
           ReadPass(window, "STR", kStreamFields,
                    [&](const Fields& fields) { table.m_streams.append(MakeStream(fields, table)); }) &&
           reader.Rewind() && ReadPass(window, "CAS", kCasterFields, [&](const Fields& fields) {
               table.m_casters.append(MakeCaster(fields));
           });
}
