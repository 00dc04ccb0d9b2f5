#include "SourceTableFuzz.h"

#include "GuardedBuffers.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/CasterList.h"
#include "sourcetable/SourceTableParser.h"
#include "sourcetable/SourceTableReader.h"

#include <array>

QString FuzzSourceTable(QByteArrayView bytes)
{
    // The bytes that the parser looks for, so that one it takes from outside the text shows.
    constexpr std::array<char, 2> fillers = {';', '\n'};
    std::array<CSourceTable, 2> tables;
    std::array<bool, 2> parsed{};
    for (std::size_t i = 0; i < fillers.size(); ++i) {
        test::GuardedBuffers buffers(fillers[i]);
        SourceTableBytesReader reader(bytes);
        parsed[i] = ParseSourceTable(tables[i], reader, buffers.Buffers());
        if (!buffers.GuardsAreIntact()) {
            return QStringLiteral("the parser wrote past its buffers");
        }
    }
    if (parsed[0] != parsed[1] || tables[0].m_networks != tables[1].m_networks ||
        tables[0].m_streams != tables[1].m_streams || tables[0].m_casters != tables[1].m_casters) {
        return QStringLiteral("the parser read bytes of its buffers that it had not written");
    }
    // A stream is found by the label that the pick list shows for it.
    for (const StreamRecord& stream : tables[0].m_streams) {
        if (!stream.HasLabel(stream.label())) {
            return QStringLiteral("a stream is not found by its own label");
        }
    }

    // The Broadcaster dialog's list of the same file: the parser's casters, read again.
    std::array<PickListEntries, 2> casters;
    for (std::size_t i = 0; i < fillers.size(); ++i) {
        test::GuardedBuffers buffers(fillers[i]);
        SourceTableBytesReader reader(bytes);
        casters[i] = CasterEntries(reader, QStringLiteral("caster.example:2101/X"), buffers.Buffers());
        if (!buffers.GuardsAreIntact()) {
            return QStringLiteral("the caster list wrote past its buffers");
        }
    }
    if (casters[0].entries != casters[1].entries || casters[0].selected != casters[1].selected ||
        casters[0].entries.isEmpty()) {
        return QStringLiteral("the caster list read bytes of its buffers that it had not written");
    }
    return QString();
}
