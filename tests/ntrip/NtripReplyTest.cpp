/*
 * Checks three readings of a caster's reply. ClassifyReply sorts the reply into a kind,
 * StreamStart gives the offset at which the stream begins, and ReadReplyBody tells from the header
 * whether the body is chunked and whether it is a source table. Each has its own row type, fixture
 * and table, and the tests are single calls without shared state.
 */
#include "ntrip/NtripReply.h"

#include "CaseName.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

struct ClassifyCase
{
    const char* name;
    QByteArray reply;
    NtripReply kind;
};

void PrintTo(const ClassifyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClassifyReplyTest : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(ClassifyReplyTest, FirstMatchWins)
{
    EXPECT_EQ(ClassifyReply(GetParam().reply), GetParam().kind);
}

// The order of the checks matters: "SOURCETABLE 200 OK" also holds the OK of a stream, so the
// table has to be recognised first. SOURCETABLE and Unauthorized count anywhere in the reply,
// whereas OK counts only in the first line and only in capitals.
INSTANTIATE_TEST_SUITE_P(
    Replies, ClassifyReplyTest,
    ::testing::Values(
        ClassifyCase{"SourceTableAlsoSaysOk", "SOURCETABLE 200 OK\r\n", NtripReply::SourceTable},
        ClassifyCase{"SourceTableAnywhere", "HTTP/1.0 200 OK\r\nX: SOURCETABLE\r\n\r\n",
                     NtripReply::SourceTable},
        ClassifyCase{"Unauthorized", "HTTP/1.0 401 Unauthorized\r\n\r\n", NtripReply::Unauthorized},
        ClassifyCase{"UnauthorizedInTheBody", "HTTP/1.0 403 Forbidden\r\n\r\nUnauthorized",
                     NtripReply::Unauthorized},
        ClassifyCase{"Icy", "ICY 200 OK\r\n", NtripReply::Stream},
        ClassifyCase{"Http", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", NtripReply::Stream},
        ClassifyCase{"FirstLineNotEndedYet", "ICY 200 OK", NtripReply::Stream},
        // An error page whose body holds the two letters is no stream.
        ClassifyCase{"OkOnlyInTheBody", "HTTP/1.0 404 Not Found\r\n\r\nNo such TOKEN", NtripReply::Other},
        ClassifyCase{"OkOnlyInAHeader", "HTTP/1.0 404 Not Found\r\nX-Note: OK\r\n\r\n", NtripReply::Other},
        ClassifyCase{"LowerCaseOk", "ICY 200 ok\r\n", NtripReply::Other},
        ClassifyCase{"Empty", "", NtripReply::Other}),
    test::CaseName());

struct StartCase
{
    const char* name;
    QByteArray reply;
    // Offset of the first byte behind the header, or -1 while the header has not ended.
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

// An ICY reply ends its header with the first line: 10 characters and CR LF put the stream at 12.
// An HTTP reply needs the blank line: 15 + 2 for the status line, 9 + 2 for "Server: x" and 2 for
// the blank line make 30. The row with binary data passes its length, 15, because a QByteArray
// built from a bare literal would stop at the zero byte.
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
                      StartCase{"HttpStatusLineNotEndedYet", "HTTP/1.0 200", -1}),
    test::CaseName());

// The chunked decoder's test has a BodyCase with other fields; the unnamed namespace keeps the two
// types apart.
struct BodyCase
{
    const char* name;
    // Starts at the status line and may run on into the body, as one row does.
    QByteArray header;
    bool chunked;
    bool sourceTable;
};

void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplyBodyTest : public ::testing::TestWithParam<BodyCase>
{
};

// Both answers are compared in each row, because they are independent: a table may come unchunked,
// and a chunked body may be a stream.
TEST_P(ReplyBodyTest, HeaderSaysWhatTheBodyIs)
{
    const ReplyBody body = ReadReplyBody(GetParam().header);
    EXPECT_EQ(body.chunked, GetParam().chunked);
    EXPECT_EQ(body.sourceTable, GetParam().sourceTable);
}

// Header names and values match in any case and with blanks around them, and parameters after the
// content type are ignored. Chunked counts only as the last transfer coding, the outermost one:
// "gzip, chunked" is chunked, "chunked, gzip" is not. Lines may end in a bare line feed.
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
        BodyCase{"OtherTextType", "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n", false, false}),
    test::CaseName());

} // namespace
