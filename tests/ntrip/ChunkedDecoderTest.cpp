#include "ntrip/ChunkedDecoder.h"

#include "CaseName.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using State = ChunkedDecoder::State;

// Decodes `chunked` in place, cut into receives at `cuts`, as the relay does.
QByteArray DecodeInReceives(const QByteArray& chunked, std::vector<qsizetype> cuts, ChunkedDecoder& decoder)
{
    cuts.push_back(chunked.size());
    QByteArray payload;
    qsizetype start = 0;
    for (const qsizetype cut : cuts) {
        QByteArray receive = chunked.mid(start, cut - start);
        payload += receive.first(decoder.DecodeInPlace(receive.data(), receive.size()));
        start = cut;
    }
    return payload;
}

struct BodyCase
{
    const char* name;
    QByteArray chunked;
    QByteArray payload;
    State state;
};

void PrintTo(const BodyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChunkedBodyTest : public ::testing::TestWithParam<BodyCase>
{
};

// However the network cuts the body into receives, the payload and the end are the same: every
// single cut, every pair of cuts, and one byte per receive.
TEST_P(ChunkedBodyTest, CutAnywhereGivesThePayload)
{
    const BodyCase& c = GetParam();
    const qsizetype size = c.chunked.size();
    for (qsizetype first = 0; first <= size; ++first) {
        for (qsizetype second = first; second <= size; ++second) {
            ChunkedDecoder decoder;
            EXPECT_EQ(DecodeInReceives(c.chunked, {first, second}, decoder), c.payload)
                << "cut at " << first << " and " << second;
            EXPECT_EQ(decoder.Status(), c.state) << "cut at " << first << " and " << second;
        }
    }
    ChunkedDecoder decoder;
    QByteArray payload;
    for (const char byte : c.chunked) {
        decoder.Decode(QByteArrayView(&byte, 1), payload);
    }
    EXPECT_EQ(payload, c.payload);
    EXPECT_EQ(decoder.Status(), c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ChunkedBodyTest,
    ::testing::Values(
        BodyCase{"TwoChunks", "4\r\nWiki\r\n6\r\npedia \r\n", "Wikipedia ", State::Body},
        BodyCase{"UpperAndLowerHex", "A\r\n0123456789\r\nb\r\nabcdefghijk\r\n", "0123456789abcdefghijk",
                 State::Body},
        BodyCase{"LeadingZeros", "0003\r\nabc\r\n", "abc", State::Body},
        BodyCase{"Extensions", "3;name=value\r\nabc\r\n2 ; x=\"y\"\r\nde\r\n", "abcde", State::Body},
        BodyCase{"BareLineFeeds", "3\nabc\n2\nde\n", "abcde", State::Body},
        // Payload bytes that look like framing are payload.
        BodyCase{"FramingInThePayload", "5\r\n0\r\n\r\n\r\n", QByteArray("0\r\n\r\n"), State::Body},
        BodyCase{"BinaryPayload", QByteArray("3\r\n\xd3\0\x13\r\n", 8), QByteArray("\xd3\0\x13", 3),
                 State::Body},
        BodyCase{"LastChunk", "3\r\nabc\r\n0\r\n\r\n", "abc", State::Ended},
        BodyCase{"LastChunkWithExtension", "3\r\nabc\r\n0;end=1\r\n\r\n", "abc", State::Ended},
        BodyCase{"Trailers", "3\r\nabc\r\n0\r\nExpires: never\r\nX-A: b\r\n\r\n", "abc", State::Ended},
        BodyCase{"NothingAfterTheEndCounts", "3\r\nabc\r\n0\r\n\r\n4\r\nmore\r\n", "abc", State::Ended},
        BodyCase{"TrailerNotEndedYet", "3\r\nabc\r\n0\r\nX-A: b\r\n", "abc", State::Body}),
    test::CaseName());

struct FaultCase
{
    const char* name;
    QByteArray chunked;
    // The broken chunk's payload before the fault.
    QByteArray before = {};
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChunkedFaultTest : public ::testing::TestWithParam<FaultCase>
{
};

// A body that goes wrong breaks for good, however it was cut: the payload before the fault is
// given, in the receive of the fault as in earlier ones, and never a byte at or behind the fault.
TEST_P(ChunkedFaultTest, BreaksAndKeepsWhatCameBefore)
{
    const QByteArray good = "3\r\nabc\r\n";
    const QByteArray chunked = good + GetParam().chunked;
    for (qsizetype cut = 0; cut <= chunked.size(); ++cut) {
        ChunkedDecoder decoder;
        const QByteArray payload = DecodeInReceives(chunked, {cut}, decoder);
        EXPECT_EQ(decoder.Status(), State::Broken) << "cut at " << cut;
        EXPECT_EQ(payload, "abc" + GetParam().before) << "cut at " << cut;
        QByteArray more = "4\r\nmore\r\n";
        EXPECT_EQ(decoder.DecodeInPlace(more.data(), more.size()), 0) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ChunkedFaultTest,
    ::testing::Values(FaultCase{"NotHex", "x\r\nabc\r\n"}, FaultCase{"HexThenLetter", "3g\r\nabc\r\n"},
                      FaultCase{"NoDigits", ";x=y\r\nabc\r\n"}, FaultCase{"EmptySizeLine", "\r\nabc\r\n"},
                      FaultCase{"BlankInsideTheSize", "1 2\r\nabc\r\n"},
                      FaultCase{"MissingLineEndAfterData", "2\r\nabcd\r\n", "ab"},
                      FaultCase{"CarriageReturnWithoutLineFeed", "3\rabc\r\n"},
                      FaultCase{"ControlCharacterInExtension", QByteArray("3;a\0b\r\nabc\r\n", 12)},
                      FaultCase{"SizeBeyondTheLimit", "1000001\r\n"},
                      FaultCase{"SizeThatOverflows", "10000000000000000000000003\r\nabc\r\n"},
                      FaultCase{"SizeLineThatNeverEnds", "3;" + QByteArray(ChunkedDecoder::kLineLimit, 'x')},
                      FaultCase{"ZerosThatNeverEnd", QByteArray(ChunkedDecoder::kLineLimit + 1, '0')},
                      FaultCase{"TrailerThatNeverEnds",
                                "0\r\nX: " + QByteArray(ChunkedDecoder::kLineLimit, 'x')}),
    test::CaseName());

// Many good chunks and a broken one in one receive: the payload of the good ones stands at the
// start of the buffer, and the decoder says the body is broken.
TEST(ChunkedDecoder, FaultAfterGoodChunksInOneReceiveKeepsTheirPayload)
{
    QByteArray payload(5000, Qt::Uninitialized);
    for (qsizetype i = 0; i < payload.size(); ++i) {
        payload[i] = static_cast<char>(i % 251);
    }
    QByteArray chunked;
    for (qsizetype at = 0; at < payload.size(); at += 500) {
        chunked += "1f4\r\n" + payload.mid(at, 500) + "\r\n";
    }
    chunked += "zz\r\ngarbage\r\n";
    ChunkedDecoder decoder;
    const qsizetype decoded = decoder.DecodeInPlace(chunked.data(), chunked.size());
    EXPECT_EQ(decoder.Status(), State::Broken);
    ASSERT_EQ(decoded, payload.size());
    EXPECT_TRUE(chunked.first(decoded) == payload);
}

} // namespace
