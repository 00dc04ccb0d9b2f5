#include "sourcetable/SourceTableDownload.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

namespace {

const QByteArray kStatusLine = "SOURCETABLE 200 OK\r\n";
const QByteArray kAddedEnd = ";\n ENDSOURCETABLE";
const QByteArray kTable = test::kSampleTable;
const QByteArray kWithoutMarker = kTable.first(kTable.indexOf("ENDSOURCETABLE"));

// What a download makes of a reply.
struct Outcome
{
    QByteArray stored;
    bool endSeen;
    bool noTable;
    bool isTable;

    bool operator==(const Outcome&) const = default;
    friend void PrintTo(const Outcome& o, std::ostream* os)
    {
        *os << "stored " << ::testing::PrintToString(o.stored) << ", end seen " << o.endSeen << ", no table "
            << o.noTable << ", is table " << o.isTable;
    }
};

// The reply as the receives bring it: the first block (its status line and more), then the rest.
Outcome Download(const QList<QByteArray>& blocks)
{
    SourceTableDownload download;
    download.TakeFirstBlock(blocks.front());
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        download.TakeBlock(blocks[i]);
    }
    return {download.Stored(), download.EndSeen(), download.NoTable(), download.IsTable()};
}

// Each row: a reply after its status line, and what the download makes of it.
struct ReplyCase
{
    const char* name;
    QByteArray afterStatusLine;
    Outcome expected;

    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class SourceTableDownloadTest : public ::testing::TestWithParam<ReplyCase>
{
};

// The network may cut the reply anywhere: in two at every byte, or into single bytes, it comes
// to the same file and the same verdict as in one block.
TEST_P(SourceTableDownloadTest, SameReplyGivesTheSameResultHoweverItIsCut)
{
    const ReplyCase& row = GetParam();
    const QByteArray reply = kStatusLine + row.afterStatusLine;
    EXPECT_EQ(Download({reply}), row.expected) << "in one block";
    for (qsizetype cut = kStatusLine.size(); cut < reply.size(); ++cut) {
        ASSERT_EQ(Download({reply.first(cut), reply.sliced(cut)}), row.expected) << "cut at " << cut;
    }
    QList<QByteArray> bytes{kStatusLine};
    for (const char byte : row.afterStatusLine) {
        bytes.append(QByteArray(1, byte));
    }
    EXPECT_EQ(Download(bytes), row.expected) << "byte by byte";
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SourceTableDownloadTest,
    ::testing::Values(
        ReplyCase{"Table", kTable, {kTable, true, false, true}},
        ReplyCase{"BytesBehindTheMarker", kTable + "junk", {kTable + "junk", true, false, true}},
        ReplyCase{"CasterWithoutTable",
                  "NO SOURCETABLE AVAILABLE\r\n",
                  {"NO SOURCETABLE AVAILABLE\r\n" + kAddedEnd, false, true, true}},
        // Neither can replace the cache.
        ReplyCase{"EndsBeforeTheMarker", kWithoutMarker, {kWithoutMarker, false, false, false}},
        ReplyCase{"MarkerWithoutItsLastLetter",
                  kWithoutMarker + "ENDSOURCETABL",
                  {kWithoutMarker + "ENDSOURCETABL", false, false, false}},
        ReplyCase{"NothingAfterTheStatusLine", "\r\n", {"\r\n", false, false, false}},
        ReplyCase{"BlankLineBeforeTheMarker",
                  kWithoutMarker + "\r\nENDSOURCETABLE\r\n",
                  {kWithoutMarker + "\r\nENDSOURCETABLE\r\n", true, false, false}},
        ReplyCase{"LineLongerThanTheParserTakes",
                  kWithoutMarker + "STR;LONG;" + QByteArray(9000, 'x') + "\r\nENDSOURCETABLE\r\n",
                  {kWithoutMarker + "STR;LONG;" + QByteArray(9000, 'x') + "\r\nENDSOURCETABLE\r\n", true,
                   false, false}}),
    test::CaseName());

// A NUL byte is in no table: what follows it is not kept, as it cannot make the reply one.
TEST(SourceTableDownloadNulTest, ReplyWithANulIsNoTable)
{
    const QByteArray reply = kStatusLine + kWithoutMarker + '\0' + "ENDSOURCETABLE\r\n";
    for (qsizetype cut = kStatusLine.size(); cut < reply.size(); ++cut) {
        SourceTableDownload download;
        download.TakeFirstBlock(reply.first(cut));
        download.TakeBlock(reply.sliced(cut));
        ASSERT_TRUE(download.HasNul()) << "cut at " << cut;
        ASSERT_FALSE(download.IsTable()) << "cut at " << cut;
    }
}

// The first block's status line is dropped up to its line feed; without one nothing of it is kept.
TEST(SourceTableDownloadFirstBlockTest, FirstBlockWithoutLineFeedStoresNothingOfIt)
{
    SourceTableDownload download;
    download.TakeFirstBlock("SOURCETABLE 200 OK");
    download.TakeBlock(kTable);
    EXPECT_EQ(download.Stored(), kTable);
    EXPECT_TRUE(download.IsTable());
}

// Counted as received: a reply that grows past the limit is no table, whatever it holds.
TEST(SourceTableDownloadLimitTest, ReplyBeyondTheSizeLimitIsTooLarge)
{
    SourceTableDownload download;
    download.TakeFirstBlock(kStatusLine + kWithoutMarker);
    const QByteArray block(10000, 'x');
    qint64 received = kStatusLine.size() + kWithoutMarker.size();
    while (received <= SourceTableDownload::kSizeLimit) {
        ASSERT_FALSE(download.TooLarge());
        download.TakeBlock(block);
        received += block.size();
    }
    download.TakeBlock("ENDSOURCETABLE\r\n");
    EXPECT_TRUE(download.TooLarge());
    EXPECT_FALSE(download.IsTable());
}

} // namespace
