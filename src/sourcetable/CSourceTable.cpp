/*
 * Fills the table's lists by running the parser over the cache file or another reader, and answers
 * lookups by walking those lists from the front. The first match wins, so file order decides
 * between equal labels or names. Lookups see whatever the last Parse left, including the records
 * of one that failed midway.
 */
#include "CSourceTable.h"

#include "platform/ProgramPaths.h"
#include "sourcetable/SourceTableParser.h"
#include "sourcetable/SourceTableReader.h"
#include "sourcetable/StreamLabels.h"

#include <QAnyStringView>

#include <array>
#include <utility>

CSourceTable::CSourceTable() : m_strPath(GetPathBesideProgram(QStringLiteral("sourcetable.dat"))) {}

CSourceTable::CSourceTable(QString path) : m_strPath(std::move(path)) {}

CSourceTable::~CSourceTable() = default;

bool CSourceTable::Parse()
{
    SourceTableFileReader file(m_strPath);
    // A file that does not open also empties the lists, so records of an earlier Parse are not
    // taken for current ones.
    if (!file.Open()) {
        m_streams.clear();
        m_networks.clear();
        m_casters.clear();
        return false;
    }
    return Parse(file);
}

bool CSourceTable::Parse(SourceTableReader& reader)
{
    // The buffers live on the stack for this one call, 4000 and 8000 bytes; the parser gets only
    // views of them.
    std::array<char, kReadBufferSize> read;
    std::array<char, kJoinBufferSize> join;
    return ParseSourceTable(*this, reader, {read, join});
}

const StreamRecord* CSourceTable::FindStream(QStringView key) const
{
    for (const StreamRecord& stream : m_streams) {
        if (stream.HasLabel(key)) {
            return &stream;
        }
    }
    return nullptr;
}

QString CSourceTable::LookupMountpoint(const QString& key, bool& needsNmea) const
{
    needsNmea = false;
    // Tested before the search, so this entry wins even over a stream with the same label.
    if (key == kUpdateSourceTable) {
        return kUpdateSourceTable;
    }
    const StreamRecord* stream = FindStream(key);
    if (stream == nullptr) {
        return kUpdateSourceTable;
    }
    needsNmea = stream->nmeaNumber() != 0;
    return stream->mountpoint();
}

QString CSourceTable::LookupStreamNetwork(const QString& key) const
{
    const StreamRecord* stream = key.isEmpty() ? nullptr : FindStream(key);
    return stream != nullptr ? stream->network() : QString();
}

void CSourceTable::LookupNetwork(const QString& name, NetworkRecord& network) const
{
    for (const NetworkRecord& candidate : m_networks) {
        // Compares the stored UTF-8 bytes with the UTF-16 name directly, without building a
        // QString for each candidate.
        if (QAnyStringView::equal(QUtf8StringView(candidate.identifierBytes()), name)) {
            network = candidate;
            return;
        }
    }
}
