/*
 * Checks three readings of the bytes a caster sends back: what type of reply it is, at which
 * offset the stream begins, and what the header says about the body. Each reading has its own
 * table and parameterised test, and works on a plain byte array, so no socket is needed. The rows
 * cover replies cut short as well as whole ones, since a reply may be looked at while it is still
 * arriving. No row depends on another.
 */
#include "ntrip/NtripReply.h"

#include "CaseName.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

struct ClassifyCase
{
    const char* name;
    // The reply as received so far, which may stop before its first line ends or run on into the
    // stream.
    QByteArray reply;
    ReplyType type;
};

void PrintTo(const ClassifyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClassifyReplyTest : public ::testing::TestWithParam<ClassifyCase>
{
};

// The type comes from the status line at the very start of the reply. Only a 200 over HTTP needs
// more: the Content-Type header then separates a source table from a stream.
TEST_P(ClassifyReplyTest, StatusLineTellsTheReply)
{
    EXPECT_EQ(ClassifyReply(GetParam().reply), GetParam().type);
}

// The number decides and the reason text does not: both 401 rows give Unauthorized whatever words
// follow, and 500 and 503 share ServerError, while 302 falls to Other. The form of the line is
// strict: one blank before the number, exactly three digits, then a blank or the end of the line.
// So "2000" is not taken for 200, and "200OK" is no status either. "ICY 200 OK" is already a
// Stream before its line end has come. A table's Content-Type counts only with a 200 and only
// above the empty line.
INSTANTIATE_TEST_SUITE_P(
    Replies, ClassifyReplyTest,
    ::testing::Values(
        // The replies of NTRIP 1.0 and 2.0 casters.
        ClassifyCase{"SourceTableLine", "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\n",
                     ReplyType::SourceTable},
        ClassifyCase{"Ntrip2Table", "HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n\r\nSTR;",
                     ReplyType::SourceTable},
        ClassifyCase{"Icy", "ICY 200 OK\r\n", ReplyType::Stream},
        ClassifyCase{"IcyNotEndedYet", "ICY 200 OK", ReplyType::Stream},
        ClassifyCase{"Http", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", ReplyType::Stream},
        ClassifyCase{"HttpWithoutReason", "HTTP/1.1 200\r\n\r\n", ReplyType::Stream},
        ClassifyCase{"Unauthorized", "HTTP/1.0 401 Unauthorized\r\n\r\n", ReplyType::Unauthorized},
        ClassifyCase{"UnauthorizedByAnotherName", "HTTP/1.1 401 Authorization Required\r\n\r\n",
                     ReplyType::Unauthorized},
        ClassifyCase{"Forbidden", "HTTP/1.1 403 Forbidden\r\n\r\nUnauthorized", ReplyType::Forbidden},
        ClassifyCase{"NotFound", "HTTP/1.0 404 Not Found\r\n\r\n", ReplyType::NotFound},
        ClassifyCase{"ServiceUnavailable", "HTTP/1.1 503 Service Unavailable\r\n\r\n",
                     ReplyType::ServerError},
        ClassifyCase{"InternalError", "HTTP/1.0 500 Internal Server Error\r\n\r\n", ReplyType::ServerError},
        ClassifyCase{"Redirect", "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n", ReplyType::Other},
        // Words elsewhere in the reply say nothing: the letters "OK" in a 404 or a 503, a header
        // or a stream's first bytes that name a table or a refused login.
        ClassifyCase{"OkInTheReasonOf404", "HTTP/1.1 404 Mount point TOKYO not found\r\n\r\n",
                     ReplyType::NotFound},
        ClassifyCase{"OkInTheReasonOf503", "HTTP/1.1 503 Caster BROKEN\r\n\r\n", ReplyType::ServerError},
        ClassifyCase{"SourceTableInTheServerHeader",
                     "HTTP/1.1 200 OK\r\nServer: SOURCETABLE caster\r\n\r\nENDSOURCETABLE",
                     ReplyType::Stream},
        ClassifyCase{"UnauthorizedInTheStream", "ICY 200 OK\r\nUnauthorized", ReplyType::Stream},
        ClassifyCase{"TableTypeOnARefusal",
                     "HTTP/1.1 404 Not Found\r\nContent-Type: gnss/sourcetable\r\n\r\n", ReplyType::NotFound},
        ClassifyCase{"TableTypeAfterTheHeader", "HTTP/1.1 200 OK\r\n\r\nContent-Type: gnss/sourcetable\r\n",
                     ReplyType::Stream},
        // No status line at all.
        ClassifyCase{"Empty", "", ReplyType::Other},
        ClassifyCase{"Markup", "<html><body>OK</body></html>", ReplyType::Other},
        ClassifyCase{"OtherProtocol", "RTSP/1.0 200 OK\r\n\r\n", ReplyType::Other},
        ClassifyCase{"Http2", "HTTP/2 200\r\n\r\n", ReplyType::Other},
        ClassifyCase{"FourDigits", "HTTP/1.1 2000 OK\r\n\r\n", ReplyType::Other},
        ClassifyCase{"TwoBlanks", "ICY  200 OK\r\n", ReplyType::Other},
        ClassifyCase{"ReasonWithoutBlank", "HTTP/1.1 200OK\r\n\r\n", ReplyType::Other},
        ClassifyCase{"LowerCaseProtocol", "icy 200 OK\r\n", ReplyType::Other},
        ClassifyCase{"StatusLaterInTheReply", "Hello\r\nICY 200 OK\r\n", ReplyType::Other}),
    test::CaseName());

struct StartCase
{
    const char* name;
    QByteArray reply;
    // Offset of the first byte after the header, counted from 0, or -1 while the header has not
    // ended. The -1 is why the type must be signed.
    qsizetype start;
};

void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamStartTest : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(StreamStartTest, StreamBeginsWhereTheHeaderEnds)
{
    EXPECT_EQ(StreamStart(GetParam().reply), GetParam().start);
}

// An ICY or SOURCETABLE reply ends its header with the first line, an HTTP one with the empty
// line. "ICY 200 OK" has 10 bytes and its line end 2, which gives 12. The HTTP row adds 17 for the
// status line, 11 for "Server: x" and 2 for the empty line, which gives 30. "HTTP/1.x" is no valid
// status line, so that reply is cut after its first line, at 17, although header lines follow. The
// row with stream bytes passes its length, 15, because the text would otherwise end at the zero
// byte.
INSTANTIATE_TEST_SUITE_P(
    Replies, StreamStartTest,
    ::testing::Values(StartCase{"IcyLineAlone", "ICY 200 OK\r\n", 12},
                      StartCase{"IcyLineThenStream", QByteArray("ICY 200 OK\r\n\xD3\x00\x13", 15), 12},
                      StartCase{"IcyWithBareLineFeed", "ICY 200 OK\nab", 11},
                      StartCase{"IcyNotEndedYet", "ICY 200 O", -1},
                      StartCase{"HttpHeaderThenStream", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nab", 30},
                      StartCase{"HttpWithBareLineFeeds", "HTTP/1.1 200 OK\nA: b\n\nab", 22},
                      StartCase{"HttpWithoutHeaderLines", "HTTP/1.0 200 OK\r\n\r\n", 19},
                      StartCase{"HttpHeaderNotEndedYet", "HTTP/1.0 200 OK\r\nServer: x\r\n", -1},
                      StartCase{"HttpStatusLineNotEndedYet", "HTTP/1.0 200", -1},
                      // The table's header lines are the download's: they go to the cache as they came.
                      StartCase{"SourceTableLine", "SOURCETABLE 200 OK\r\nServer: x\r\n\r\nSTR;", 20},
                      StartCase{"NoStatusLine", "HTTP/1.x 200 OK\r\nServer: x\r\n\r\n", 17}),
    test::CaseName());

struct BodyCase
{
    const char* name;
    // Starts at the status line and may run past the empty line, so that a row can show that
    // reading stops there.
    QByteArray header;
    bool chunked;
    bool sourceTable;
    // Defaults to false, so only the rows with a folded line have to give it.
    bool folded = false;
};

void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyBodyTest : public ::testing::TestWithParam<BodyCase>
{
};

// All three answers are checked for each row, so a folded header must also give the expected
// values for the other two.
TEST_P(ReplyBodyTest, HeaderSaysWhatTheBodyIs)
{
    const ReplyBody body = ReadReplyBody(GetParam().header);
    EXPECT_EQ(body.chunked, GetParam().chunked);
    EXPECT_EQ(body.sourceTable, GetParam().sourceTable);
    EXPECT_EQ(body.folded, GetParam().folded);
}

// Names and values are compared without regard to case or surrounding blanks, and parameters after
// a semicolon are dropped from the type. Chunked must be the last coding: "gzip, chunked" is
// chunked, "chunked, gzip" is not. A folded line is not joined to the one before it, so "identity"
// followed by " chunked" stays unchunked and only sets folded. A line holding a single blank is
// folded too, not the end of the header: the Transfer-Encoding line after it is still read, which
// makes that row both chunked and folded.
INSTANTIATE_TEST_SUITE_P(
    Headers, ReplyBodyTest,
    ::testing::Values(
        BodyCase{"Ntrip2Stream",
                 "HTTP/1.1 200 OK\r\nContent-Type: gnss/data\r\nTransfer-Encoding: chunked\r\n\r\n", true,
                 false},
        BodyCase{"Ntrip2Table",
                 "HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\nTransfer-Encoding: chunked\r\n\r\n",
                 true, true},
        BodyCase{"AnyCaseAndBlanks",
                 "HTTP/1.1 200 OK\r\ntransfer-ENCODING:Chunked \r\nCONTENT-type:  GNSS/SourceTable\r\n\r\n",
                 true, true},
        BodyCase{"TypeWithParameters",
                 "HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable; charset=utf-8\r\n\r\n", false, true},
        BodyCase{"ChunkedLastOfCodings", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", true,
                 false},
        BodyCase{"ChunkedNotLast", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n", false,
                 false},
        BodyCase{"Identity", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", false, false},
        BodyCase{"BareLineFeeds", "HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n", true, false},
        // The body is not the header: the same words there say nothing.
        BodyCase{"WordsInTheBody",
                 "HTTP/1.1 200 OK\r\n\r\nTransfer-Encoding: chunked\r\nContent-Type: gnss/sourcetable\r\n",
                 false, false},
        BodyCase{"OtherTextType", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", false, false},
        // Every Transfer-Encoding line adds to one list of codings; the last one counts.
        BodyCase{"LaterIdentityLine",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n",
                 false, false},
        BodyCase{"LaterChunkedLine",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n\r\n", true,
                 false},
        BodyCase{"ChunkedThenIdentity", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, identity\r\n\r\n",
                 false, false},
        // Empty elements of a list count for nothing, nor does a line that holds none.
        BodyCase{"EmptyElementsAfterChunked",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked , ,\r\nTransfer-Encoding:\r\n\r\n", true,
                 false},
        // A folded line marks the header broken, whatever the line would have said.
        BodyCase{"FoldedTransferEncoding",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n chunked\r\n\r\n", false, false, true},
        BodyCase{"FoldedWithTab", "HTTP/1.1 200 OK\r\nServer: x\r\n\ty\r\n\r\n", false, false, true},
        BodyCase{"BlankLineIsNoEnd", "HTTP/1.1 200 OK\r\n \r\nTransfer-Encoding: chunked\r\n\r\n", true,
                 false, true}),
    test::CaseName());

} // namespace
