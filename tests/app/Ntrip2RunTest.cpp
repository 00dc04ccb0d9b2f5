#include "CaseName.h"
#include "RunFixture.h"
#include "SampleSourceTable.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "support/SettingsChange.h"
#include "ui/MainWindowTemplate.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using test::CasterReply;

namespace {

const QByteArray kAgent =
    "User-Agent: NTRIP Corvane/" CORVANE_VERSION "\r\nAccept: */*\r\nConnection: close\r\n";
// NTRIP 2.0's reply to a stream request whose stream comes as it is.
const QByteArray kPlainStreamReply =
    "HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nContent-Type: gnss/data\r\n\r\n";

// Runs in NTRIP 2.0 against the test caster, output none.
class Ntrip2Test : public test::RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.protocol = NtripProtocol::Ntrip2; });
    }

    QByteArray HostLine() const { return "Host: 127.0.0.1:" + QByteArray::number(m_caster->Port()) + "\r\n"; }
};

struct RequestCase
{
    const char* name;
    QString mountPoint;
    QString userPassword;
    QByteArray requestLine;
    QByteArray authorization;

    friend void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }
};

class Ntrip2RequestTest : public Ntrip2Test, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(Ntrip2RequestTest, CasterReceivesTheRequestByteForByte)
{
    const RequestCase& c = GetParam();
    StartCaster({CasterReply::Text("HTTP/1.1 404 Not Found\r\n\r\n")});
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.userPassword = c.userPassword; });
    StartChain(c.mountPoint);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(m_caster->Requests().size(), 1);
    EXPECT_EQ(m_caster->Requests().front(), c.requestLine + HostLine() + "Ntrip-Version: Ntrip/2.0\r\n" +
                                                kAgent + c.authorization + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Requests, Ntrip2RequestTest,
                         ::testing::Values(RequestCase{"Stream", "MP1", "user:pass", "GET /MP1 HTTP/1.1\r\n",
                                                       "Authorization: Basic dXNlcjpwYXNz\r\n"},
                                           RequestCase{"SourceTable", "", "", "GET / HTTP/1.1\r\n", ""}),
                         test::CaseName());

struct RefusalCase
{
    const char* name;
    QByteArray reply;
    QString status;

    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class Ntrip2RefusalTest : public Ntrip2Test, public ::testing::WithParamInterface<RefusalCase>
{
};

// The texts of NTRIP 1.0's refusals: the credentials, or the caster's reply as it stands.
TEST_P(Ntrip2RefusalTest, RefusalEndsTheRunWithItsText)
{
    StartCaster({CasterReply::Text(GetParam().reply)});
    StartChain(QStringLiteral("MP1"));
    ASSERT_TRUE(WaitForRunEnd());
    EXPECT_EQ(Count(WM_RECEIVE_DATA), 0);
    EXPECT_EQ(m_dlg->Engine().Status(), GetParam().status);
}

const QByteArray k404 = "HTTP/1.1 404 Not Found\r\nNtrip-Version: Ntrip/2.0\r\nContent-Length: 0\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Replies, Ntrip2RefusalTest,
    ::testing::Values(
        RefusalCase{"Unauthorized",
                    "HTTP/1.1 401 Unauthorized\r\nNtrip-Version: Ntrip/2.0\r\nWWW-Authenticate: Basic "
                    "realm=\"MP1\"\r\nContent-Length: 0\r\n\r\n",
                    QStringLiteral("Adjust User-ID and Password")},
        RefusalCase{"NotFound", k404, kCasterAnswered + "HTTP/1.1 404 Not Found"}),
    test::CaseName());

// A chunked stream whose framing breaks: the run stops with its status, and of the stream only
// the payload that decoded before the fault went on.
struct BrokenCase
{
    const char* name;
    QByteArray good;    // sent first, on its own
    QByteArray garbage; // then this
    QByteArray relayed;

    friend void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }
};

class Ntrip2BrokenStreamTest : public Ntrip2Test, public ::testing::WithParamInterface<BrokenCase>
{
};

TEST_P(Ntrip2BrokenStreamTest, StopsWithItsStatusAndRelaysNoGarbage)
{
    const BrokenCase& c = GetParam();
    CasterReply reply = CasterReply::Text(test::kChunkedStreamReply + c.good + c.garbage);
    reply.cuts = {test::kChunkedStreamReply.size(), test::kChunkedStreamReply.size() + c.good.size()};
    reply.holdOpen = true;
    StartCaster({reply});
    m_dlg->Engine().SetRelayPause(0ms);
    StartChain(QStringLiteral("MP1"));
    ASSERT_TRUE(WaitForRunEnd()) << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(m_dlg->Engine().Status(), kBrokenChunkedStream);
    EXPECT_FALSE(m_dlg->Engine().IsCountingDown());
    // What the health was handed is what went on (the stop has reset the counter).
    EXPECT_EQ(m_dlg->Engine().Health(std::chrono::steady_clock::now()).bytes, c.relayed.size());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Ntrip2BrokenStreamTest,
    ::testing::Values(BrokenCase{"SizeNotHex", "5\r\nfirst\r\n", "zz\r\ngarbage\r\n", "first"},
                      BrokenCase{"MissingLineEnd", "5\r\nfirst\r\n", "3\r\nabcdefgh\r\n", "firstabc"},
                      BrokenCase{"SizeTooLarge", "5\r\nfirst\r\n", "7fffffffffff\r\ngarbage", "first"},
                      BrokenCase{"SizeLineThatNeverEnds", "5\r\nfirst\r\n", "5;" + QByteArray(2000, 'x'),
                                 "first"},
                      // The fault in the stream's first receive: the chunk before it goes on.
                      BrokenCase{"FaultInTheFirstReceive", "", "5\r\nfirst\r\nzz\r\ngarbage\r\n", "first"}),
    test::CaseName());

// NTRIP 2.0's table: "200 OK" with the table's type, chunked or not. The cache holds what a 1.0
// download of the same reply holds: everything after the status line, the body without its
// chunk framing.
struct TableCase
{
    const char* name;
    int chunked;

    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

class Ntrip2TableTest : public Ntrip2Test, public ::testing::WithParamInterface<TableCase>
{
};

TEST_P(Ntrip2TableTest, TableIsStoredWithoutItsFraming)
{
    const QByteArray table = test::kSampleTable;
    CasterReply reply = CasterReply::Ntrip2SourceTable(table, GetParam().chunked);
    // Cut inside the header, and inside the body's size lines.
    reply.cuts = {20, reply.bytes.indexOf("\r\n\r\n") + 3, reply.bytes.size() - 40};
    reply.pause = 30ms;
    const qsizetype headerEnd = reply.bytes.indexOf("\r\n\r\n") + 4;
    const QByteArray stored =
        reply.bytes.sliced(reply.bytes.indexOf('\n') + 1, headerEnd - reply.bytes.indexOf('\n') - 1) + table;
    StartCaster({reply});
    StartChain(QString());
    ASSERT_TRUE(WaitForRunEnd()) << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(m_dlg->Engine().Status(), kTableUpdated);
    EXPECT_EQ(ReadFile("sourcetable.dat"), stored);
}

INSTANTIATE_TEST_SUITE_P(Tables, Ntrip2TableTest,
                         ::testing::Values(TableCase{"Plain", 0}, TableCase{"Chunked", 100},
                                           TableCase{"OneBytePerChunk", 1}),
                         test::CaseName());

// A table whose framing breaks is no table: the one before stays.
TEST_F(Ntrip2Test, BrokenTableKeepsTheOldOne)
{
    WriteFile("sourcetable.dat", test::kSampleTable);
    QByteArray reply = CasterReply::Ntrip2SourceTable(test::kSampleTable, 100).bytes;
    reply.insert(reply.indexOf("\r\n\r\n") + 4 + 200, "\r\nnot a size\r\n");
    StartCaster({CasterReply::Text(reply)});
    StartChain(QString());
    ASSERT_TRUE(WaitForRunEnd()) << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(m_dlg->Engine().Status(), kBrokenChunkedStream);
    EXPECT_EQ(ReadFile("sourcetable.dat"), test::kSampleTable);
}

// The body's last chunk and its trailer end the stream as a close does, though the caster holds
// the connection: the countdown starts at once rather than after the receive's 20 seconds.
TEST_F(Ntrip2Test, LastChunkEndsTheStreamLikeAClose)
{
    QByteArray body = test::ChunkEncoded(test::StreamBytes(0, 50), 7);
    body.insert(body.size() - 2, "Expires: never\r\n");
    CasterReply reply = CasterReply::Text(test::kChunkedStreamReply + body);
    reply.holdOpen = true;
    StartCaster({reply, CasterReply::Silence()});
    ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.seconds = 100; });
    m_dlg->Engine().SetRelayPause(0ms);
    StartChain(QStringLiteral("MP1"));
    ASSERT_TRUE(WaitUntil([&] { return m_dlg->Engine().IsCountingDown(); }, 15s))
        << StatusesSeen().join(" | ").toStdString();
    EXPECT_EQ(m_dlg->Engine().Status(), kConnectionFailed);
    EXPECT_EQ(m_dlg->Engine().Health(std::chrono::steady_clock::now()).bytes, 50);
    EXPECT_TRUE(WaitUntil([&] { return m_caster->Connection(0).closedByClient; }));
    m_dlg->Engine().OnStop();
}

// Streams to the pseudo-terminal receiver on COM3.
struct StreamCase
{
    const char* name;
    QByteArray header;
    int chunked; // 0: the stream as it is
    QByteArray extension;
    int sendSize; // the caster's sends, which cut the chunks
    std::chrono::milliseconds relayPause;
    qint64 total;

    friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class Ntrip2StreamTest : public test::ReceiverRunFixture, public ::testing::WithParamInterface<StreamCase>
{
protected:
    void SetUp() override
    {
        ReceiverRunFixture::SetUp();
        UseComPort3(QStringLiteral("115200"));
        ChangeSettings(m_dlg->Engine(), [&](SettingsValues& s) { s.protocol = NtripProtocol::Ntrip2; });
    }
};

// The receiver gets the stream's payload byte for byte, however the chunks fall across the
// caster's sends and the relay's receives; the end of the body ends the stream as a close does.
TEST_P(Ntrip2StreamTest, ReceiverGetsThePayloadWhole)
{
    const StreamCase& c = GetParam();
    CasterReply reply = CasterReply::Stream(c.header, c.total, 0, c.sendSize);
    reply.chunked = c.chunked;
    reply.chunkExtension = c.extension;
    StartCaster({reply, CasterReply::Silence()});
    m_dlg->Engine().SetRelayPause(c.relayPause);

    Button(ui::IDC_START)->click();
    const QByteArray received = ReceiveWhileRunning(c.total, 60s);
    ASSERT_EQ(received.size(), c.total);
    EXPECT_TRUE(received == test::StreamBytes(0, c.total));
    ASSERT_TRUE(WaitUntil([&] { return m_dlg->Engine().IsCountingDown(); }, 30s))
        << StatusesSeen().join(" | ").toStdString();
    EXPECT_TRUE(StatusesSeen().contains(kConnectionFailed));
    EXPECT_EQ(m_dlg->Engine().ReceivedBytes(), c.total);
    Button(ui::IDC_STOP)->click();
}

INSTANTIATE_TEST_SUITE_P(
    Streams, Ntrip2StreamTest,
    ::testing::Values(
        StreamCase{"ChunksCutBySends", test::kChunkedStreamReply, 700, "", 1000, 0ms, 50000},
        // The pause gathers many sends into receives that fill the buffer and cut chunks anywhere.
        StreamCase{"ReceivesThatFillTheBuffer", test::kChunkedStreamReply, 4000, ";x=y", 333, 250ms, 60000},
        StreamCase{"TinyChunksWithExtensions", test::kChunkedStreamReply, 3, ";name=\"v\"", 17, 0ms, 3000},
        StreamCase{"NotChunked", kPlainStreamReply, 0, "", 1000, 0ms, 50000}),
    test::CaseName());

} // namespace
