#include "sourcetable/SourceTableDownload.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

namespace {

const QByteArray kAddedEnd = ";\n ENDSOURCETABLE";

// A reply as the receives bring it: the first block, then later blocks; an empty one stands for
// a receive that brought nothing.
struct DownloadCase
{
    const char* name;
    QByteArray first;
    QList<QByteArray> later;
    QByteArray stored;
    bool endSeenAfterFirst;
    bool noTable;

    friend void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }
};

class SourceTableDownloadTest : public ::testing::TestWithParam<DownloadCase>
{
};

TEST_P(SourceTableDownloadTest, StoresTheReplyAfterItsStatusLine)
{
    const DownloadCase& row = GetParam();
    SourceTableDownload download;
    QByteArray stored = download.TakeFirstBlock(row.first);
    EXPECT_EQ(download.EndSeen(), row.endSeenAfterFirst);
    for (const QByteArray& block : row.later) {
        stored += download.TakeBlock(block);
    }
    EXPECT_EQ(stored, row.stored);
    EXPECT_EQ(download.NoTable(), row.noTable);
    EXPECT_TRUE(download.EndSeen());
    EXPECT_FALSE(download.TooLarge());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SourceTableDownloadTest,
    ::testing::Values(
        DownloadCase{"WholeTableInTheFirstBlock",
                     "SOURCETABLE 200 OK\r\nA: b\r\n\r\nSTR;x\r\nENDSOURCETABLE\r\n",
                     {},
                     "A: b\r\n\r\nSTR;x\r\nENDSOURCETABLE\r\n",
                     true,
                     false},
        DownloadCase{"TableOverSeveralBlocks",
                     "SOURCETABLE 200 OK\r\n\r\nSTR;a\r\n",
                     {"STR;b\r\nST", "R;c\r\nENDSOURCETABLE\r\n"},
                     "\r\nSTR;a\r\nSTR;b\r\nSTR;c\r\nENDSOURCETABLE\r\n",
                     false,
                     false},
        // The first block's own test takes the marker without its last letter.
        DownloadCase{"MarkerSplitAfterTheFirstBlock",
                     "SOURCETABLE 200 OK\r\nSTR;a\r\nENDSOURCETABL",
                     {"E\r\n"},
                     "STR;a\r\nENDSOURCETABLE\r\n",
                     true,
                     false},
        // Neither later block holds the whole marker: only the end of the reply stores one.
        DownloadCase{"MarkerSplitBetweenLaterBlocks",
                     "SOURCETABLE 200 OK\r\n",
                     {"STR;a\r\nENDSOURCE", "TABLE\r\n", ""},
                     "STR;a\r\nENDSOURCETABLE\r\n" + kAddedEnd,
                     false,
                     true},
        DownloadCase{"ReplyEndsInTheMiddle",
                     "SOURCETABLE 200 OK\r\n",
                     {"STR;a\r\nSTR;b;", ""},
                     "STR;a\r\nSTR;b;" + kAddedEnd,
                     false,
                     true},
        DownloadCase{"CasterWithoutTable",
                     "SOURCETABLE 200 OK\r\n",
                     {"NO SOURCETABLE AVAILABLE\r\n"},
                     "NO SOURCETABLE AVAILABLE\r\n" + kAddedEnd,
                     false,
                     true},
        DownloadCase{
            "FirstBlockWithoutLineFeedStoresNothingOfIt", "SOURCETABLE 200 OK", {""}, kAddedEnd, false, true},
        // A block is its text up to its first NUL byte.
        DownloadCase{"BlockCutAtItsFirstNul",
                     "SOURCETABLE 200 OK\r\n",
                     {QByteArray("STR;a\r\nENDSOURCETABLE\r\n") + '\0' + "junk"},
                     "STR;a\r\nENDSOURCETABLE\r\n",
                     false,
                     false}),
    test::CaseName());

// Counted as received: noise whose NUL bytes leave little to store still reaches the limit.
TEST(SourceTableDownloadLimitTest, ReplyBeyondTheSizeLimitIsTooLarge)
{
    SourceTableDownload download;
    static_cast<void>(download.TakeFirstBlock("SOURCETABLE 200 OK\r\n"));
    QByteArray block(10000, 'x');
    block[5] = '\0';
    qint64 received = 20;
    while (received <= SourceTableDownload::kSizeLimit) {
        ASSERT_FALSE(download.TooLarge());
        static_cast<void>(download.TakeBlock(block));
        received += block.size();
    }
    EXPECT_TRUE(download.TooLarge());
    EXPECT_FALSE(download.EndSeen());
}

} // namespace
