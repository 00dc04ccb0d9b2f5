/*
 * Checks ReceiveReply over a real loopback connection. Each row scripts one reply for a test
 * caster; the test connects a socket, sends a request and lets ReceiveReply read until it has what
 * it needs or its deadline passes. The outcome is then compared in three parts: how the reception
 * ended, the type of the reply, and where the body starts in the socket's buffer, which still
 * holds the header.
 */
#include "ntrip/ReplyReceiver.h"

#include "CaseName.h"
#include "LoopbackPorts.h"
#include "TestCaster.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using test::CasterReply;
using test::TestCaster;
using Clock = std::chrono::steady_clock;

constexpr char kRequest[] = "GET /MP1 HTTP/1.0\r\n\r\n";

// A wait that the rows which must see it end can afford, and one that the others never reach.
constexpr auto kShortWait = 300ms;
constexpr auto kLongWait = 20s;

const QByteArray kHttpStream = "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\n\r\n";

// An HTTP stream's header of exactly `size` bytes, its empty line included.
QByteArray HeaderOfSize(qsizetype size)
{
    // The start takes 28 bytes and the closing line ends take 4, so `size` must be at least 32.
    // For 100 the padding is 68 bytes, and 28 + 68 + 4 gives 100 again.
    const QByteArray start = "HTTP/1.1 200 OK\r\nX-Padding: ";
    return start + QByteArray(size - start.size() - 4, 'p') + "\r\n\r\n";
}

// Keeps the connection open after the bytes are sent. This matters for a header that does not end:
// held open it runs into the deadline and gives HeaderTooSlow, while a close gives HeaderCut.
CasterReply Held(CasterReply reply)
{
    reply.holdOpen = true;
    return reply;
}

// The pause between the pieces lets the receive meet a header that is not complete yet; sent
// without it, the pieces could arrive together.
CasterReply InPieces(QByteArray bytes, std::vector<qsizetype> cuts)
{
    CasterReply reply = CasterReply::Text(std::move(bytes));
    reply.cuts = std::move(cuts);
    reply.pause = 10ms;
    return reply;
}

// A connection reset before any byte, which must be reported as Closed, just like an orderly
// close.
CasterReply Reset()
{
    CasterReply reply = CasterReply::Text("");
    reply.reset = true;
    return reply;
}

struct ReceiveCase
{
    const char* name;
    CasterReply reply;
    bool waitEnds; // the row needs the wait to end: it gets the short one
    // Whole does not always mean a complete header: a refusal counts as Whole once its status line
    // is there.
    ReplyReception reception;
    ReplyType type;
    QByteArray header; // what the buffer holds before bodyStart; empty: the header did not end

    friend void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }
};

class ReplyReceiverTest : public ::testing::TestWithParam<ReceiveCase>
{
};

TEST_P(ReplyReceiverTest, ReceivesAndReadsTheReply)
{
    const ReceiveCase& row = GetParam();
    TestCaster caster({row.reply});
    TCPSocket socket;
    ASSERT_TRUE(socket.ConnectSocket(test::kLoopback, caster.Port()));
    // sizeof counts the terminating zero of the array, which must not be sent.
    ASSERT_TRUE(socket.sendData(kRequest, sizeof kRequest - 1));

    // Taken after the connect and the send, so the deadline covers the reply alone.
    const auto started = Clock::now();
    const ReceivedReply reply = ReceiveReply(socket, started + (row.waitEnds ? kShortWait : kLongWait));
    // Catches a receive that sits out its deadline although the reply was already decided: that
    // would take 20 s against a limit of 10 s. Rows with the short wait end after about 300 ms and
    // pass.
    EXPECT_LT(Clock::now() - started, kLongWait / 2) << "the receive waited for more than the reply";
    EXPECT_EQ(reply.reception, row.reception);
    EXPECT_EQ(reply.type, row.type);
    if (row.header.isEmpty()) {
        EXPECT_EQ(reply.bodyStart, -1);
    } else {
        // An ASSERT, because the next line takes this many bytes from the buffer and needs a valid
        // count, not -1.
        ASSERT_EQ(reply.bodyStart, row.header.size());
        EXPECT_EQ(socket.Received().first(reply.bodyStart), row.header);
    }
}

// The two padded headers mark the limit: one of exactly kBufferSize bytes is Whole, one byte more
// is HeaderTooLong. A failed header still has the type Stream, since its status line was read. The
// same cut has different results by type: a 200 closed within its header is HeaderCut, a 401 is
// Whole with no body start. The 404 whose header never ends uses up the wait before it is
// reported. The table's Content-Length of 22 is 6 bytes for "STR;" and 16 for "ENDSOURCETABLE",
// line ends included.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyReceiverTest,
    ::testing::Values(
        ReceiveCase{"Icy", Held(CasterReply::Text("ICY 200 OK\r\n\xd3\x00")), false, ReplyReception::Whole,
                    ReplyType::Stream, "ICY 200 OK\r\n"},
        ReceiveCase{"IcyWhoseStreamSaysUnauthorized",
                    Held(CasterReply::Text("ICY 200 OK\r\nUnauthorized\r\n")), false, ReplyReception::Whole,
                    ReplyType::Stream, "ICY 200 OK\r\n"},
        ReceiveCase{"HttpHeaderInPieces", Held(InPieces(kHttpStream + "\xd3", {3, 17, 30, 46})), false,
                    ReplyReception::Whole, ReplyType::Stream, kHttpStream},
        ReceiveCase{"HeaderThatFillsTheBuffer", Held(CasterReply::Text(HeaderOfSize(TCPSocket::kBufferSize))),
                    false, ReplyReception::Whole, ReplyType::Stream, HeaderOfSize(TCPSocket::kBufferSize)},
        ReceiveCase{"SourceTableLine", Held(CasterReply::Text("SOURCETABLE 200 OK\r\nServer: x\r\n\r\nSTR;")),
                    false, ReplyReception::Whole, ReplyType::SourceTable, "SOURCETABLE 200 OK\r\n"},
        ReceiveCase{"Ntrip2Table", CasterReply::Ntrip2SourceTable("STR;\r\nENDSOURCETABLE\r\n", 0), false,
                    ReplyReception::Whole, ReplyType::SourceTable,
                    "HTTP/1.1 200 OK\r\nNtrip-Version: Ntrip/2.0\r\nServer: NTRIP Test Caster/2.0\r\n"
                    "Content-Type: gnss/sourcetable\r\nContent-Length: 22\r\n\r\n"},
        // Nothing, or no header that may be taken: the reply failed.
        ReceiveCase{"Silence", CasterReply::Silence(), true, ReplyReception::NoReply, ReplyType::Other, ""},
        ReceiveCase{"ClosedWithoutAReply", CasterReply::Text(""), false, ReplyReception::Closed,
                    ReplyType::Other, ""},
        ReceiveCase{"ResetWithoutAReply", Reset(), false, ReplyReception::Closed, ReplyType::Other, ""},
        ReceiveCase{"HeaderOneByteLongerThanTheBuffer",
                    Held(CasterReply::Text(HeaderOfSize(TCPSocket::kBufferSize + 1))), false,
                    ReplyReception::HeaderTooLong, ReplyType::Stream, ""},
        ReceiveCase{"IcyLineLongerThanTheBuffer",
                    Held(CasterReply::Text("ICY 200 OK" + QByteArray(TCPSocket::kBufferSize, ' '))), false,
                    ReplyReception::HeaderTooLong, ReplyType::Stream, ""},
        ReceiveCase{"HeaderStillComingAtTheEndOfTheWait",
                    Held(CasterReply::Text("HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\n")), true,
                    ReplyReception::HeaderTooSlow, ReplyType::Stream, ""},
        ReceiveCase{"ClosedWithinTheHeader", CasterReply::Text("HTTP/1.1 200 OK\r\nContent-Type: gnss/"),
                    false, ReplyReception::HeaderCut, ReplyType::Stream, ""},
        ReceiveCase{"FoldedTransferEncoding",
                    Held(CasterReply::Text(
                        "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n chunked\r\n\r\n5\r\n")),
                    false, ReplyReception::HeaderFolded, ReplyType::Stream,
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n chunked\r\n\r\n"},
        // A refusal's status line is enough; what came of its header is kept for the tooltip.
        ReceiveCase{"ServiceUnavailable",
                    CasterReply::Text("HTTP/1.1 503 Caster BROKEN\r\nRetry-After: 5\r\n\r\n<html>OK</html>"),
                    false, ReplyReception::Whole, ReplyType::ServerError,
                    "HTTP/1.1 503 Caster BROKEN\r\nRetry-After: 5\r\n\r\n"},
        ReceiveCase{"RefusalWhoseHeaderNeverEnds",
                    Held(CasterReply::Text("HTTP/1.1 404 Not Found\r\nServer: x\r\n")), true,
                    ReplyReception::Whole, ReplyType::NotFound, ""},
        ReceiveCase{"RefusalCutShort", CasterReply::Text("HTTP/1.1 401 Unauthorized\r\nWWW-Auth"), false,
                    ReplyReception::Whole, ReplyType::Unauthorized, ""},
        ReceiveCase{"NoStatusLine", Held(CasterReply::Text("<html>OK</html>\r\n")), false,
                    ReplyReception::Whole, ReplyType::Other, "<html>OK</html>\r\n"}),
    test::CaseName());

} // namespace
