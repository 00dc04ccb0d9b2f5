#include "CaseName.h"
#include "QtPrinters.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "app/Messages.h"
#include "app/StatusTexts.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kStatusLine = "SOURCETABLE 200 OK\r\n";
const QByteArray kAddedEnd = ";\n ENDSOURCETABLE";
const QByteArray kOldTable =
    "STR;OLD1;Old;RTCM 3.2;x;2;GPS;NETO;DEU;1;2;0;0;g;none;N;N;1;m\r\nENDSOURCETABLE\r\n";

// Start on "Update source table" against a caster that answers with the given reply; an older
// table is cached beside the program and listed before.
class SourceTableDownloadTest : public test::RunFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override { WriteFile("sourcetable.dat", kOldTable); }

    void Download(std::vector<CasterReply> replies, std::chrono::milliseconds limit = 30s)
    {
        StartCaster(std::move(replies));
        Combo(ui::IDC_STREAM)->setCurrentIndex(0);
        Button(ui::IDC_START)->click();
        ASSERT_TRUE(WaitForRunEnd(limit)) << StatusesSeen().join(" | ").toStdString();
    }

    QStringList Streams() const
    {
        QStringList entries;
        for (int i = 0; i < Combo(ui::IDC_STREAM)->count(); ++i) {
            entries << Combo(ui::IDC_STREAM)->itemText(i);
        }
        return entries;
    }
};

// Each row: how the caster sends its reply, what the cache file then holds, and the status.
struct ReplyCase
{
    const char* name;
    QByteArray reply;
    std::vector<qsizetype> cuts;
    QByteArray stored;
    QString status;

    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class DownloadReplyTest : public SourceTableDownloadTest, public ::testing::WithParamInterface<ReplyCase>
{
};

TEST_P(DownloadReplyTest, StoresTheReplyAfterItsStatusLineByteForByte)
{
    const ReplyCase& row = GetParam();
    CasterReply reply = CasterReply::Text(row.reply);
    reply.cuts = row.cuts;
    // Long enough that the window has taken up each block before the next one comes.
    reply.pause = 300ms;
    Download({reply});
    EXPECT_EQ(ReadFile("sourcetable.dat"), row.stored);
    EXPECT_EQ(Text(ui::IDC_STATUS), row.status);
}

// A table of many blocks: its records repeated until it is well over the socket's buffer.
QByteArray ManyBlocks()
{
    QByteArray table = test::kSampleTable;
    table.chop(QByteArray("ENDSOURCETABLE\r\n").size());
    QByteArray records;
    for (int i = 0; records.size() < 60000; ++i) {
        records += "STR;M" + QByteArray::number(i) +
                   ";Many;RTCM 3.2;1077(1);2;GPS;NETA;DEU;1;2;0;0;g;none;N;N;1;m\r\n";
    }
    return table + records + "ENDSOURCETABLE\r\n";
}

const QByteArray kMany = ManyBlocks();
const qsizetype kMarkerAt = (kStatusLine + test::kSampleTable).indexOf("ENDSOURCETABLE");

INSTANTIATE_TEST_SUITE_P(
    Replies, DownloadReplyTest,
    ::testing::Values(
        ReplyCase{
            "InOneBlock", kStatusLine + test::kSampleTable, {}, test::kSampleTable, "Updated source table."},
        ReplyCase{
            "ManyBlocks", kStatusLine + kMany, {20, 9000, 25000, 41000}, kMany, "Updated source table."},
        // The first block's own test takes the marker without its last letter.
        ReplyCase{"MarkerSplitAfterTheFirstBlock",
                  kStatusLine + test::kSampleTable,
                  {kMarkerAt + 13},
                  test::kSampleTable,
                  "Updated source table."},
        // Neither later block holds the whole marker: the end of the reply adds one.
        ReplyCase{"MarkerSplitBetweenLaterBlocks",
                  kStatusLine + test::kSampleTable,
                  {30, kMarkerAt + 5},
                  test::kSampleTable + kAddedEnd,
                  "NO SOURCETABLE AVAILABLE"},
        ReplyCase{"CasterWithoutTable",
                  kStatusLine + "NO SOURCETABLE AVAILABLE\r\n",
                  {20},
                  "NO SOURCETABLE AVAILABLE\r\n" + kAddedEnd,
                  "NO SOURCETABLE AVAILABLE"}),
    test::CaseName());

TEST_F(SourceTableDownloadTest, NewTableFillsThePickListsAndKeepsTheNetwork)
{
    Download({CasterReply::Text(kStatusLine + test::kSampleTable)});
    EXPECT_EQ(Text(ui::IDC_STATUS), "Updated source table.");
    // The network list stood on nothing: "All" is kept, and the first stream is chosen.
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->currentText(), "All");
    EXPECT_EQ(Streams().size(), 5);
    EXPECT_EQ(Combo(ui::IDC_STREAM)->currentIndex(), 1);
    EXPECT_EQ(m_dlg->m_strMountPoint, "MPA1");

    Combo(ui::IDC_NETWORK)->setCurrentIndex(2); // NETA
    Download({CasterReply::Text(kStatusLine + test::kSampleTable)});
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->currentText(), "NETA");
    EXPECT_EQ(Streams(), (QStringList{"Update source table", "Alpha/DGPS", "Beta/RTK/GPS+GLO"}));
}

TEST_F(SourceTableDownloadTest, CasterThatClosesInTheMiddleStoresWhatCame)
{
    CasterReply reply = CasterReply::Text(kStatusLine + test::kSampleTable);
    reply.closeAt = (kStatusLine + test::kSampleTable).indexOf("STR;MPB1");
    Download({reply});
    const QByteArray stored = ReadFile("sourcetable.dat");
    EXPECT_TRUE(stored.endsWith(kAddedEnd));
    EXPECT_EQ(Text(ui::IDC_STATUS), "NO SOURCETABLE AVAILABLE");
    EXPECT_EQ(Streams(), (QStringList{"Update source table", "Alpha/DGPS/NETA", "Beta/RTK/GPS+GLO/NETA"}));
}

TEST_F(SourceTableDownloadTest, CasterThatKeepsTheConnectionIsReadAfterTheWait)
{
    CasterReply reply = CasterReply::Text(kStatusLine + test::kSampleTable);
    reply.holdOpen = true;
    Download({reply}, 40s);
    EXPECT_EQ(ReadFile("sourcetable.dat"), test::kSampleTable);
    EXPECT_EQ(Text(ui::IDC_STATUS), "Updated source table.");
}

// A reply that never ends, or that trickles on, is no table: the download stops at its limit and
// the table before stays, in the file and in the lists.
struct LimitCase
{
    const char* name;
    qint64 bytes;
    int bytesPerSecond;
    std::chrono::milliseconds timeLimit;
    QString status;

    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class DownloadLimitTest : public SourceTableDownloadTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(DownloadLimitTest, EndlessReplyKeepsTheTableBefore)
{
    const LimitCase& row = GetParam();
    m_dlg->m_downloadTimeLimit = row.timeLimit;
    Download({CasterReply::Stream(kStatusLine + "\r\n", row.bytes, row.bytesPerSecond, 10000)}, 60s);
    EXPECT_EQ(Text(ui::IDC_STATUS), row.status);
    EXPECT_EQ(ReadFile("sourcetable.dat"), kOldTable);
    EXPECT_EQ(Streams(), (QStringList{"Update source table"}));
    EXPECT_EQ(m_dlg->m_dlgSourceTable.m_table.m_streams.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Limits, DownloadLimitTest,
                         ::testing::Values(LimitCase{"TooLarge", 50 * 1000 * 1000, 0, 5min, kTableTooLarge},
                                           LimitCase{"TooSlow", 100000, 5000, 2s, kTableTooSlow}),
                         test::CaseName());

// A table is outside input: a mount point that would break the request line is never sent.
TEST_F(SourceTableDownloadTest, HostileMountPointIsRefusedAtStart)
{
    Download({CasterReply::Text(kStatusLine +
                                "STR;MP1\rX-Evil: 1;Evil;RTCM 3.2;x;2;GPS;NETE;DEU;1;2;0;0;g;none;N;N;1;m\r\n"
                                "ENDSOURCETABLE\r\n")});
    ASSERT_EQ(Streams().size(), 2);
    ASSERT_EQ(Combo(ui::IDC_STREAM)->currentIndex(), 1);
    m_caster.reset();
    StartCaster({CasterReply::Text("ICY 200 OK\r\n")});
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Text(ui::IDC_STATUS), kUnsendableMountPoint);
    EXPECT_EQ(m_caster->ConnectionCount(), 0);
}

TEST_F(SourceTableDownloadTest, StartOnAStreamAsksForItsMountPoint)
{
    Download({CasterReply::Text(kStatusLine + test::kSampleTable)});
    Combo(ui::IDC_STREAM)->setCurrentIndex(3); // Gamma
    m_caster.reset();
    StartCaster({CasterReply::Text("HTTP/1.0 404 Not Found\r\n\r\n")});
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET /MPB1 HTTP/1.0\r\n"));
}

} // namespace
