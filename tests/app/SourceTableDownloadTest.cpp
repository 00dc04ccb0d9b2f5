#include "CaseName.h"
#include "QtPrinters.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "serial/CounterText.h"
#include "sourcetable/StreamLabels.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kStatusLine = "SOURCETABLE 200 OK\r\n";
const QByteArray kAddedEnd = ";\n ENDSOURCETABLE";
const QByteArray kOldRecord = "STR;OLD1;Old;RTCM 3.2;x;2;GPS;NETO;DEU;1;2;0;0;g;none;N;N;1;m\r\n";
const QByteArray kOldTable = kOldRecord + "ENDSOURCETABLE\r\n";
const QByteArray kTable = test::kSampleTable;
const QByteArray kWithoutMarker = kTable.first(kTable.indexOf("ENDSOURCETABLE"));

// Start on "Update source table" against a caster that answers with the given reply; an older
// table is cached beside the program.
class SourceTableDownloadTest : public test::RunFixture
{
protected:
    void BeforeStartUp(CClientDlg&) override { WriteFile("sourcetable.dat", kOldTable); }

    // The lists as a user who chose "All" sees the cached table.
    void ListOldTable()
    {
        m_dlg->FillNetworkList(kAllNetworks);
        m_dlg->FillStreamList(kAllNetworks, QString());
        ASSERT_EQ(Streams().size(), 2);
    }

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

    // The cached table stands, in the file, in the window's table and in the lists.
    void ExpectOldTableKept(const QStringList& streams) const
    {
        EXPECT_EQ(ReadFile("sourcetable.dat"), kOldTable);
        EXPECT_EQ(m_dlg->m_dlgSourceTable.m_table.m_streams.size(), 1);
        EXPECT_EQ(Streams(), streams);
    }
};

// `table` as it trickles from the caster after the status line, `bytesPerSecond` in pieces of
// `piece` bytes.
CasterReply Trickle(const QByteArray& table, int bytesPerSecond, int piece)
{
    CasterReply reply = CasterReply::Stream(kStatusLine, table.size(), bytesPerSecond, piece);
    reply.recording = table;
    return reply;
}

// Each row: how the caster sends its reply, and what the cache file then holds (the old table,
// when the reply is none) and the status.
struct ReplyCase
{
    const char* name;
    QByteArray reply;
    std::vector<qsizetype> cuts;
    QByteArray stored;
    QString status;
    qsizetype closeAt = -1;
    bool reset = false;

    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class DownloadReplyTest : public SourceTableDownloadTest, public ::testing::WithParamInterface<ReplyCase>
{
};

// How the network cuts the reply makes no difference; only a reply that reads as a table replaces
// the cache, any other leaves the old one in the file and the lists.
TEST_P(DownloadReplyTest, StoresOnlyAReplyThatReadsAsATable)
{
    const ReplyCase& row = GetParam();
    ListOldTable();
    const QStringList oldStreams = Streams();
    CasterReply reply = CasterReply::Text(row.reply);
    reply.cuts = row.cuts;
    reply.closeAt = row.closeAt;
    reply.reset = row.reset;
    reply.pause = 50ms;
    Download({reply});
    EXPECT_EQ(Text(ui::IDC_STATUS), row.status);
    if (row.stored == kOldTable) {
        ExpectOldTableKept(oldStreams);
    } else {
        EXPECT_EQ(ReadFile("sourcetable.dat"), row.stored);
        EXPECT_NE(Streams(), oldStreams);
    }
}

// A table of many blocks: its records repeated until it is well over the socket's buffer.
QByteArray ManyBlocks()
{
    QByteArray records;
    for (int i = 0; records.size() < 60000; ++i) {
        records += "STR;M" + QByteArray::number(i) +
                   ";Many;RTCM 3.2;1077(1);2;GPS;NETA;DEU;1;2;0;0;g;none;N;N;1;m\r\n";
    }
    return kWithoutMarker + records + "ENDSOURCETABLE\r\n";
}

const QByteArray kMany = ManyBlocks();
const qsizetype kMarkerAt = (kStatusLine + kTable).indexOf("ENDSOURCETABLE");
const QByteArray kLongLine = "STR;LONG;" + QByteArray(9000, 'x') + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Replies, DownloadReplyTest,
    ::testing::Values(
        ReplyCase{"InOneBlock", kStatusLine + kTable, {}, kTable, "Updated source table."},
        ReplyCase{
            "ManyBlocks", kStatusLine + kMany, {20, 9000, 25000, 41000}, kMany, "Updated source table."},
        ReplyCase{"MarkerSplitAfterTheFirstBlock",
                  kStatusLine + kTable,
                  {kMarkerAt + 13},
                  kTable,
                  "Updated source table."},
        ReplyCase{"MarkerSplitBetweenLaterBlocks",
                  kStatusLine + kTable,
                  {30, kMarkerAt + 5},
                  kTable,
                  "Updated source table."},
        ReplyCase{"CasterWithoutTable",
                  kStatusLine + "NO SOURCETABLE AVAILABLE\r\n",
                  {20},
                  "NO SOURCETABLE AVAILABLE\r\n" + kAddedEnd,
                  "NO SOURCETABLE AVAILABLE"},
        // None of these is a table.
        ReplyCase{"NothingAfterTheStatusLine", kStatusLine, {}, kOldTable, kBrokenTable},
        ReplyCase{"BlankLineBeforeTheMarker",
                  kStatusLine + kWithoutMarker + "\r\nENDSOURCETABLE\r\n",
                  {30},
                  kOldTable,
                  kBrokenTable},
        ReplyCase{"LineLongerThanTheParserTakes",
                  kStatusLine + kWithoutMarker + kLongLine + "ENDSOURCETABLE\r\n",
                  {30},
                  kOldTable,
                  kBrokenTable},
        ReplyCase{"NulInTheTable",
                  kStatusLine + kWithoutMarker + '\0' + "ENDSOURCETABLE\r\n",
                  {30},
                  kOldTable,
                  kBrokenTable},
        ReplyCase{"ClosedInTheMiddle",
                  kStatusLine + kTable,
                  {30},
                  kOldTable,
                  kBrokenTable,
                  (kStatusLine + kTable).indexOf("STR;MPB1")},
        ReplyCase{"ResetInTheMiddle",
                  kStatusLine + kTable,
                  {30},
                  kOldTable,
                  kBrokenTable,
                  (kStatusLine + kTable).indexOf("STR;MPB1"),
                  true}),
    test::CaseName());

TEST_F(SourceTableDownloadTest, NewTableFillsThePickListsAndKeepsTheNetwork)
{
    Download({CasterReply::Text(kStatusLine + kTable)});
    EXPECT_EQ(Text(ui::IDC_STATUS), "Updated source table.");
    // The network list stood on nothing: "All" is kept, and the first stream is chosen.
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->currentText(), "All");
    EXPECT_EQ(Streams().size(), 5);
    EXPECT_EQ(Combo(ui::IDC_STREAM)->currentIndex(), 1);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, "MPA1");

    Combo(ui::IDC_NETWORK)->setCurrentIndex(2); // NETA
    Download({CasterReply::Text(kStatusLine + kTable)});
    EXPECT_EQ(Combo(ui::IDC_NETWORK)->currentText(), "NETA");
    EXPECT_EQ(Streams(), (QStringList{"Update source table", "Alpha/DGPS", "Beta/RTK/GPS+GLO"}));
}

TEST_F(SourceTableDownloadTest, CasterThatKeepsTheConnectionIsReadAfterTheWait)
{
    CasterReply reply = CasterReply::Text(kStatusLine + kTable);
    reply.holdOpen = true;
    EXPECT_EQ(m_dlg->Engine().Timeouts().receive, 20s);
    m_dlg->Engine().Timeouts().receive = 1s;
    Download({reply}, 40s);
    EXPECT_EQ(ReadFile("sourcetable.dat"), kTable);
    EXPECT_EQ(Text(ui::IDC_STATUS), "Updated source table.");
}

// The window answers while a table trickles in: its counter shows the bytes received, up to the
// whole reply, before the run's end sets it back to 0.
TEST_F(SourceTableDownloadTest, SlowTableShowsItsBytesAsTheyCome)
{
    Download({Trickle(kTable, 4000, 100)});
    EXPECT_EQ(Text(ui::IDC_STATUS), "Updated source table.");
    EXPECT_EQ(ReadFile("sourcetable.dat"), kTable);
    QStringList counters = CountersSeen();
    ASSERT_GE(counters.size(), 2);
    ASSERT_EQ(counters.takeLast(), "0");
    EXPECT_EQ(counters.takeLast(), CounterText(int32_t(kStatusLine.size() + kTable.size())))
        << CountersSeen().join(" ").toStdString();
}

// Stop during a table that comes at 200 bytes a second ends the download at once: the connection
// closes, and the table before stays.
TEST_F(SourceTableDownloadTest, StopDuringASlowTableKeepsTheOldOne)
{
    ListOldTable();
    const QStringList oldStreams = Streams();
    m_dlg->Engine().Timeouts().stopPause = 0ms;
    StartCaster({Trickle(kTable, 200, 20)});
    Combo(ui::IDC_STREAM)->setCurrentIndex(0);
    Button(ui::IDC_START)->click();
    // The counter moves past the status line's block while the run goes on.
    ASSERT_TRUE(WaitUntil([&] {
        const QString counter = Text(ui::IDC_BYTES);
        return !Enabled(ui::IDC_START) && counter != "0" && counter != QString::number(kStatusLine.size());
    })) << CountersSeen().join(" ").toStdString();

    Button(ui::IDC_STOP)->click();
    EXPECT_TRUE(Enabled(ui::IDC_START));
    ASSERT_TRUE(WaitUntil([&] { return m_caster->Connection(0).closedByClient; }));
    EXPECT_LT(m_caster->StreamBytesSent(), kTable.size()) << "the download ran to its end";
    EXPECT_EQ(Text(ui::IDC_STATUS), "Adjust Settings or press START.");
    ExpectOldTableKept(oldStreams);
}

// A cache file that cannot be written ends the download with its text, and nothing else changes.
TEST_F(SourceTableDownloadTest, CacheThatCannotBeWrittenSaysSo)
{
    ListOldTable();
    const QStringList oldStreams = Streams();
    m_dlg->Engine().SetCachePath(Path(QStringLiteral("missing/sourcetable.dat")));
    Download({CasterReply::Text(kStatusLine + kTable)});
    EXPECT_EQ(Text(ui::IDC_STATUS), kTableNotStored);
    ExpectOldTableKept(oldStreams);
}

// A stream was asked for and the caster answered with its table: the status says so, and the
// stream list stands on the stream only when the new table still has it.
struct AskedCase
{
    const char* name;
    QByteArray table;
    QString mountPoint;

    friend void PrintTo(const AskedCase& c, std::ostream* os) { *os << c.name; }
};

class AskedStreamTest : public SourceTableDownloadTest, public ::testing::WithParamInterface<AskedCase>
{
};

TEST_P(AskedStreamTest, TableInsteadOfTheStreamSaysSo)
{
    ListOldTable();
    Combo(ui::IDC_STREAM)->setCurrentIndex(1); // OLD1
    StartCaster({CasterReply::Text(kStatusLine + GetParam().table)});
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd()) << StatusesSeen().join(" | ").toStdString();
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET /OLD1 HTTP/1.0\r\n"));
    EXPECT_EQ(Text(ui::IDC_STATUS), "OLD1 not on caster; table updated.");
    EXPECT_EQ(ReadFile("sourcetable.dat"), GetParam().table);
    EXPECT_EQ(m_dlg->Engine().Settings().mountPoint, GetParam().mountPoint);
    EXPECT_EQ(Combo(ui::IDC_STREAM)->currentIndex() == 0, GetParam().mountPoint == "Update source table");
}

INSTANTIATE_TEST_SUITE_P(Tables, AskedStreamTest,
                         ::testing::Values(AskedCase{"StreamGone", kTable, "Update source table"},
                                           AskedCase{"StreamStillListed", kOldRecord + kTable, "OLD1"}),
                         test::CaseName());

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
    ListOldTable();
    const QStringList oldStreams = Streams();
    m_dlg->Engine().Timeouts().download = row.timeLimit;
    CasterReply reply = CasterReply::Stream(kStatusLine + "\r\n", row.bytes, row.bytesPerSecond, 10000);
    reply.recording = kWithoutMarker;
    Download({reply}, 60s);
    EXPECT_EQ(Text(ui::IDC_STATUS), row.status);
    ExpectOldTableKept(oldStreams);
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
    Download({CasterReply::Text(kStatusLine + kTable)});
    Combo(ui::IDC_STREAM)->setCurrentIndex(3); // Gamma
    m_caster.reset();
    StartCaster({CasterReply::Text("HTTP/1.0 404 Not Found\r\n\r\n")});
    Button(ui::IDC_START)->click();
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_TRUE(m_caster->Requests().front().startsWith("GET /MPB1 HTTP/1.0\r\n"));
}

} // namespace
