#include "ProgramDirectoryFixture.h"
#include "QtPrinters.h"
#include "SourceTableLines.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/CasterList.h"
#include "sourcetable/SourceTableParser.h"
#include "sourcetable/SourceTableReader.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {

using test::CasLine;
using test::kEndLine;
using test::kReplyHeader;
using test::NetLine;
using test::StrLine;

class SourceTableFile : public test::ProgramDirectoryFixture
{
};

// Many chunks and more than two of the blocks that the reader asks the system for, so that the
// file is read in pieces of both sizes and rewound between the passes.
TEST_F(SourceTableFile, ParseReadsTheCacheFileBesideTheProgram)
{
    QByteArray bytes = kReplyHeader + NetLine{}.Bytes();
    for (int i = 0; bytes.size() < 170 * 1024; ++i) {
        bytes += StrLine{.mountpoint = "MP" + QByteArray::number(i)}.Bytes();
    }
    bytes += CasLine{}.Bytes() + kEndLine;
    WriteFile(QStringLiteral("sourcetable.dat"), bytes);

    CSourceTable table;
    EXPECT_EQ(table.m_strPath, Path(QStringLiteral("sourcetable.dat")));
    ASSERT_TRUE(table.Parse());

    CSourceTable fromMemory;
    SourceTableBytesReader reader(bytes);
    ASSERT_TRUE(fromMemory.Parse(reader));
    EXPECT_EQ(table.m_networks, fromMemory.m_networks);
    EXPECT_EQ(table.m_streams, fromMemory.m_streams);
    EXPECT_EQ(table.m_casters, fromMemory.m_casters);
    EXPECT_GT(table.m_streams.size(), 800);
}

TEST_F(SourceTableFile, MissingFileFailsAndLeavesTheListsEmpty)
{
    WriteFile(QStringLiteral("sourcetable.dat"), NetLine{}.Bytes() + StrLine{}.Bytes() + CasLine{}.Bytes());
    CSourceTable table;
    ASSERT_TRUE(table.Parse());
    ASSERT_TRUE(QFile::remove(table.m_strPath));

    EXPECT_FALSE(table.Parse());
    EXPECT_TRUE(table.m_networks.isEmpty());
    EXPECT_TRUE(table.m_streams.isEmpty());
    EXPECT_TRUE(table.m_casters.isEmpty());
}

// A pipe or a folder by the cache file's name holds no table: the parse fails at once instead of
// waiting for a writer, and the caster list keeps only the caster text.
TEST_F(SourceTableFile, PipeOrFolderInItsPlaceFailsAtOnce)
{
    CSourceTable table;
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        const QByteArray path = QFile::encodeName(table.m_strPath);
        ASSERT_EQ(pipe ? ::mkfifo(path.constData(), 0600) : ::mkdir(path.constData(), 0700), 0);

        EXPECT_FALSE(table.Parse());
        EXPECT_TRUE(table.m_streams.isEmpty());
        const PickListEntries casters =
            CasterEntriesOfFile(table.m_strPath, QStringLiteral("127.0.0.1:2101"));
        EXPECT_EQ(casters.entries, QStringList{QStringLiteral("127.0.0.1:2101")});
        ASSERT_EQ(::remove(path.constData()), 0);
    }
}

} // namespace
