/*
 * Source tables are built as bytes in memory, parsed through a reader and compared with what the
 * table's three lists should then hold. The parser goes through the file in passes, networks
 * first, then streams, then casters, so the counts left after a failure tell which pass it struck.
 * Later tests slide one table across chunk boundaries, stretch a line to the limit of the join
 * buffer, and let reads or rewinds fail. Lengths are given in terms of kChunkSize, so the cases
 * move with that constant.
 */
#include "CaseName.h"
#include "GuardedBuffers.h"
#include "QtPrinters.h"
#include "SourceTableLines.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableParser.h"
#include "sourcetable/SourceTableReader.h"

#include <gtest/gtest.h>

namespace {

using test::CasLine;
using test::FieldsOf;
using test::kEndLine;
using test::kReplyHeader;
using test::NetLine;
using test::Padding;
using test::StrLine;

// The reader sees the caller's bytes through a view, and callers often pass a temporary that is
// gone once the call ends. The table is inspected after that, so its records have to rest on
// memory of their own and not on the input.
bool ParseBytes(CSourceTable& table, QByteArrayView bytes)
{
    SourceTableBytesReader reader(bytes);
    return table.Parse(reader);
}

TEST(SourceTableFields, EachFieldOfEachKindOfLineLandsInItsRecord)
{
    // The texts are mostly distinct, so that a field stored in its neighbour's place shows up. The
    // stream names the network NETA, which lets the same parse check the fields that a stream
    // takes from its network.
    const QByteArray bytes = kReplyHeader +
                             "NET;NETA;Alpha Survey;B;N;https://neta.example.org/net;"
                             "https://neta.example.org/str;reg@neta.example.org;none\r\n"
                             "STR;ALPH0;Alpha;RTCM 3.2;1004(1),1006(10);2;GPS+GLO;NETA;DEU;52.38;9.72;1;1;"
                             "Receiver 5000;none;B;N;4800;misc; with a separator\r\n"
                             "CAS;caster.example.org;2101;EXAMPLE;Example Survey;0;DEU;52.52;13.40;"
                             "http://caster.example.org/\r\n" +
                             kEndLine;
    CSourceTable table;
    ASSERT_TRUE(ParseBytes(table, bytes));

    ASSERT_EQ(table.m_networks.size(), 1);
    // A line ends at its line feed alone, so the carriage return before it stays in the last
    // field: none is read as none followed by \r.
    EXPECT_EQ(FieldsOf(table.m_networks[0]),
              (QStringList{"NETA", "Alpha Survey", "B", "N", "https://neta.example.org/net",
                           "https://neta.example.org/str", "reg@neta.example.org", "none\r"}));
    ASSERT_EQ(table.m_streams.size(), 1);
    // The 18 fields of the line come back as 27 values. Carrier, nmea, solution and bitrate each
    // add a number behind their text. The derived type RTK stands third, the format RTCM 3.2 comes
    // after misc, and the label and three fields of network NETA close the list. The last field is
    // not split, so its separator stays part of the text.
    EXPECT_EQ(FieldsOf(table.m_streams[0]), (QStringList{"ALPH0",
                                                         "Alpha",
                                                         "RTK",
                                                         "1004(1),1006(10)",
                                                         "2",
                                                         "2",
                                                         "GPS+GLO",
                                                         "NETA",
                                                         "DEU",
                                                         "52.38",
                                                         "9.72",
                                                         "1",
                                                         "1",
                                                         "1",
                                                         "1",
                                                         "Receiver 5000",
                                                         "none",
                                                         "B",
                                                         "N",
                                                         "4800",
                                                         "4800",
                                                         "misc; with a separator\r",
                                                         "RTCM 3.2",
                                                         "Alpha/RTK/GPS+GLO/NETA",
                                                         "reg@neta.example.org",
                                                         "Alpha Survey",
                                                         "https://neta.example.org/net"}));
    ASSERT_EQ(table.m_casters.size(), 1);
    // The port alone has a number beside its text, hence 2101 twice; a caster's nmea is compared
    // as text only, unlike a stream's.
    EXPECT_EQ(FieldsOf(table.m_casters[0]),
              (QStringList{"caster.example.org", "2101", "2101", "EXAMPLE", "Example Survey", "0", "DEU",
                           "52.52", "13.40", "http://caster.example.org/\r"}));
}

// Many records, which the table keeps in more than one piece of memory: values that come back
// among many others, and values that differ only a little, must each still be read as they stand.
TEST(SourceTableFields, RepeatedFieldsAreReadAsTheyStand)
{
    // Bitrates come back after 150 lines and formats after 3, while generators run through the
    // lengths 0 to 69. For i = 151 the fields are 7, RTCM 3.1, eleven x, B and an empty misc;
    // stream 1 differs from it in the generator alone, which has a single x.
    QByteArray bytes;
    QList<QByteArrayList> written;
    for (int i = 0; i < 300; ++i) {
        const QByteArrayList fields = {QByteArray::number(i % 150 * 7), "RTCM 3." + QByteArray::number(i % 3),
                                       QByteArray(i % 70, 'x'), i % 2 ? "B" : "N", i % 5 ? "" : "none"};
        // Members left unnamed keep the defaults of StrLine. Designated initialisers have to
        // follow the order of declaration, so bitrate comes after authentication although it is
        // fields[0].
        bytes += StrLine{.format = fields[1],
                         .generator = fields[2],
                         .authentication = fields[3],
                         .bitrate = fields[0],
                         .misc = fields[4]}
                     .Bytes();
        written.append(fields);
    }
    CSourceTable table;
    ASSERT_TRUE(ParseBytes(table, bytes + kEndLine));
    // The loop indexes both lists with the same i, so their sizes have to agree before it starts.
    ASSERT_EQ(table.m_streams.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        const StreamRecord& stream = table.m_streams[i];
        const QByteArrayList& fields = written[i];
        ASSERT_EQ(stream.bitrate(), QString::fromUtf8(fields[0])) << "stream " << i;
        ASSERT_EQ(stream.format(), QString::fromUtf8(fields[1])) << "stream " << i;
        ASSERT_EQ(stream.generator(), QString::fromUtf8(fields[2])) << "stream " << i;
        ASSERT_EQ(stream.authentication(), QString::fromUtf8(fields[3])) << "stream " << i;
        // An empty misc does not come back as an empty text: the carriage return remains, so the
        // value is \r alone.
        ASSERT_EQ(stream.misc(), QString::fromUtf8(fields[4] + '\r')) << "stream " << i;
    }
}

TEST(SourceTableFields, TextIsReadAsUtf8)
{
    CSourceTable table;
    // The bytes C3 BC are one character in UTF-8, U+00FC; read byte by byte they would give two.
    // The escape \xBC ends before the r because r is no hexadecimal digit, whereas a letter from a
    // to f in its place would be taken into the escape.
    ASSERT_TRUE(
        ParseBytes(table, NetLine{.operatorName = "Landesamt f\xC3\xBCr Vermessung"}.Bytes() + kEndLine));
    ASSERT_EQ(table.m_networks.size(), 1);
    EXPECT_EQ(table.m_networks[0].operatorName(), QStringLiteral(u"Landesamt f\u00FCr Vermessung"));
}

// A text and the number it should give, applied to five fields at once.
struct NumberCase
{
    const char* name;
    QByteArray text;
    int32_t number;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a case would be shown as the raw bytes of the struct. The other PrintTo functions serve their
// structs in the same way.
void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceTableNumbers : public ::testing::TestWithParam<NumberCase>
{
};

// The same text in each field that also has a number.
TEST_P(SourceTableNumbers, EachNumberIsTheDecimalValueOfItsField)
{
    const QByteArray text = GetParam().text;
    CSourceTable table;
    // One stream and one caster carry the text in all five places, which holds the five
    // conversions to one rule.
    ASSERT_TRUE(
        ParseBytes(table, StrLine{.carrier = text, .nmea = text, .solution = text, .bitrate = text}.Bytes() +
                              CasLine{.port = text}.Bytes() + kEndLine));
    ASSERT_EQ(table.m_streams.size(), 1);
    ASSERT_EQ(table.m_casters.size(), 1);
    const StreamRecord& stream = table.m_streams[0];
    EXPECT_EQ(stream.carrierNumber(), GetParam().number);
    EXPECT_EQ(stream.nmeaNumber(), GetParam().number);
    EXPECT_EQ(stream.solutionNumber(), GetParam().number);
    EXPECT_EQ(stream.bitrateNumber(), GetParam().number);
    EXPECT_EQ(table.m_casters[0].portNumber(), GetParam().number);
    // The number stands beside the text and does not replace it: 2101x gives 2101 as the number
    // while the text keeps its x.
    EXPECT_EQ(stream.bitrate(), QString::fromUtf8(text));
}

// Blanks and a sign may precede the digits, reading stops at the first other character, and a text
// without digits gives 0. Values outside int32_t are held at its limits and do not wrap, so
// 99999999999 becomes 2147483647. The lower limit is written as a subtraction because 2147483648
// does not fit a 32-bit int, and a minus sign applies only after the literal has got its type.
INSTANTIATE_TEST_SUITE_P(Fields, SourceTableNumbers,
                         ::testing::Values(NumberCase{"Digits", "9600", 9600},
                                           NumberCase{"BlanksAndSign", " \t-12", -12},
                                           NumberCase{"DigitsThenText", "2101x", 2101},
                                           NumberCase{"NoDigits", "none", 0}, NumberCase{"Empty", "", 0},
                                           NumberCase{"AboveTheRange", "99999999999", 2147483647},
                                           NumberCase{"BelowTheRange", "-99999999999", -2147483647 - 1}),
                         test::CaseName());

// The three sizes are expected for failing files too, since records read before the failure stay
// in the table.
struct TableCase
{
    const char* name;
    QByteArray bytes;
    bool parses;
    qsizetype networks;
    qsizetype streams;
    qsizetype casters;
};

void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceTableFiles : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(SourceTableFiles, ParseGivesTheResultAndTheRecordsReadUntilItEnded)
{
    CSourceTable table;
    // EXPECT lets the counts be compared even when the result is wrong; they show how far the
    // parse came.
    EXPECT_EQ(ParseBytes(table, GetParam().bytes), GetParam().parses);
    EXPECT_EQ(table.m_networks.size(), GetParam().networks);
    EXPECT_EQ(table.m_streams.size(), GetParam().streams);
    EXPECT_EQ(table.m_casters.size(), GetParam().casters);
}

// Complete lines with default fields, line end included, so that files can be put together by
// concatenation. RecordCopiedOutOfTheTableOutlivesIt relies on the default host of kCas being
// caster.example.org.
const QByteArray kNet = NetLine{}.Bytes();
const QByteArray kStr = StrLine{}.Bytes();
const QByteArray kCas = CasLine{}.Bytes();

// The file that the download stores when the caster has no table: its words, then ";", a line
// feed, a blank and the end marker.
const QByteArray kNoSourceTable = "NO SOURCETABLE AVAILABLE\r\n;\n ENDSOURCETABLE";

// A missing end marker is no error. The blank line fails the network pass, so one network remains
// and no stream is read, while a stream with too few fields lets both networks through and keeps
// the stream before it. A tag is found anywhere in the head before the first separator, so CASTER
// NOTE joined to STR counts as a caster and as a stream. The padding lengths subtract what
// surrounds them, which makes those files exactly kChunkSize or kChunkSize - 1 bytes long.
INSTANTIATE_TEST_SUITE_P(
    Files, SourceTableFiles,
    ::testing::Values(
        TableCase{"Empty", "", true, 0, 0, 0}, TableCase{"OnlyTheEndMarker", kEndLine, true, 0, 0, 0},
        TableCase{"NoSourceTableAvailable", kNoSourceTable, true, 0, 0, 0},
        TableCase{"HeaderLinesBeforeTheRecords", kReplyHeader + kNet + kStr + kCas + kEndLine, true, 1, 1, 1},
        TableCase{"WithoutEndMarker", kNet + kStr + kCas, true, 1, 1, 1},
        TableCase{"UnfinishedLastLineIsDropped", kNet + kStr + "STR;BETA0;Beta;RTCM", true, 1, 1, 0},
        TableCase{"TextBehindTheEndMarkerIsIgnored", kNet + kStr + kEndLine + kStr + kCas + kNet, true, 1, 1,
                  0},
        // The marker keeps its line end in a chunk that the file fills; its line still ends the table.
        TableCase{"EndMarkerLineEndsAFullChunk", Padding(kChunkSize - kEndLine.size()) + kEndLine, true, 0, 0,
                  0},
        TableCase{"RecordsThenEndMarkerFillingTheLastChunk",
                  kNet + kStr + Padding(kChunkSize - kNet.size() - kStr.size() - kEndLine.size()) + kEndLine,
                  true, 1, 1, 0},
        TableCase{"EndMarkerLineEndsAShortChunk", Padding(kChunkSize - 1 - kEndLine.size()) + kEndLine, true,
                  0, 0, 0},
        TableCase{"BlankLineBeforeTheEndMarker", kNet + kStr + "\r\n" + kEndLine, false, 1, 0, 0},
        // The note and the line after it make one head, in which the STR tag is still found.
        TableCase{"LineWithoutSeparatorIsReadWithTheNext", kNet + "a note\r\n" + kStr + kEndLine, true, 1, 1,
                  0},
        TableCase{"TagInALineWithoutSeparatorTagsTheNextRecord", "CASTER NOTE\r\n" + kStr + kEndLine, true, 0,
                  1, 1},
        TableCase{"FailureInTheStreamPass", kNet + kNet + kStr + "STR;BETA0;Beta\r\n" + kCas + kEndLine,
                  false, 2, 1, 0},
        TableCase{"FailureInTheCasterPass", kNet + kStr + kStr + kCas + "CAS;host;2101\r\n" + kEndLine, false,
                  1, 2, 1}),
    test::CaseName());

TEST(SourceTableFields, CasterLineWithTooFewFieldsTakesTheRestFromTheNextLine)
{
    CSourceTable table;
    // A field ends at a separator, and the line feed counts only for the last one. The third field
    // therefore runs on from ID to the separator behind NOTE, and a to f fill the remaining six.
    // In FailureInTheCasterPass too few separators follow the short line, and the parse fails.
    ASSERT_TRUE(ParseBytes(table, "CAS;host;2101;ID\r\nNOTE;a;b;c;d;e;f\r\n" + kEndLine));
    ASSERT_EQ(table.m_casters.size(), 1);
    EXPECT_EQ(FieldsOf(table.m_casters[0]),
              (QStringList{"host", "2101", "2101", "ID\r\nNOTE", "a", "b", "c", "d", "e", "f\r"}));
}

// Records share the bytes that the table keeps of its lines: a copy taken out of the table keeps
// them after the table has read another file and after it is gone.
TEST(SourceTableFields, RecordCopiedOutOfTheTableOutlivesIt)
{
    // Declared outside the inner block so that both copies are still there after the table is
    // destroyed.
    StreamRecord stream;
    CasterRecord caster;
    {
        CSourceTable table;
        ASSERT_TRUE(ParseBytes(table, NetLine{.operatorName = "Kept Survey"}.Bytes() +
                                          StrLine{.mountpoint = "KEPT0", .network = "NETA"}.Bytes() + kCas +
                                          kEndLine));
        stream = table.m_streams[0];
        caster = table.m_casters[0];
        // This parse replaces the lists and the bytes behind them, which would damage the copies
        // if they pointed into the table without a share in its memory.
        ASSERT_TRUE(ParseBytes(table, StrLine{.mountpoint = "OTHER"}.Bytes() + kEndLine));
    }
    EXPECT_EQ(stream.mountpoint(), "KEPT0");
    // This text comes from the NET line, so the stream has to keep its network's bytes alive as
    // well as its own.
    EXPECT_EQ(stream.netOperator(), "Kept Survey");
    EXPECT_EQ(caster.host(), "caster.example.org");
}

TEST(SourceTableFields, ParseEmptiesTheListsFirst)
{
    CSourceTable table;
    ASSERT_TRUE(ParseBytes(table, kNet + kStr + kStr + kCas + kEndLine));
    // The second file has neither network nor caster, so leftovers would show: without clearing,
    // the sizes would be 1, 3 and 1.
    ASSERT_TRUE(ParseBytes(table, kStr + kEndLine));
    EXPECT_EQ(table.m_networks.size(), 0);
    EXPECT_EQ(table.m_streams.size(), 1);
    EXPECT_EQ(table.m_casters.size(), 0);
}

// A table of every kind of line, some long, that the tests below place across a chunk boundary.
QByteArray TableToSplit()
{
    // The misc fields of 200 and 300 bytes let the cut fall inside a long field at hundreds of
    // positions. ALPH0 and BETA0 refer to different networks and GAMM0 has another format, so
    // comparing the records also covers the fields derived from others.
    return NetLine{.identifier = "NETA"}.Bytes() +
           NetLine{.identifier = "NETB", .misc = QByteArray(200, 'n')}.Bytes() +
           StrLine{.mountpoint = "ALPH0", .network = "NETA"}.Bytes() +
           StrLine{.mountpoint = "BETA0", .network = "NETB", .misc = QByteArray(300, 's')}.Bytes() +
           StrLine{.mountpoint = "GAMM0", .format = "RTCM 2.3", .carrier = "0", .navSystem = "GPS"}.Bytes() +
           CasLine{.host = "one.example.org"}.Bytes() + CasLine{.host = "two.example.org"}.Bytes() + kEndLine;
}

struct BoundaryCase
{
    const char* name;
    qsizetype boundary; // where a chunk ends, counted from the start of the file
};

void PrintTo(const BoundaryCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceTableChunks : public ::testing::TestWithParam<BoundaryCase>
{
};

TEST_P(SourceTableChunks, RecordsAreTheSameWhereverTheChunkBoundaryFalls)
{
    const QByteArray tableBytes = TableToSplit();
    // The table without padding is the reference. Its sizes are checked first, because two empty
    // results would compare equal as well.
    CSourceTable whole;
    ASSERT_TRUE(ParseBytes(whole, tableBytes));
    ASSERT_EQ(whole.m_networks.size(), 2);
    ASSERT_EQ(whole.m_streams.size(), 3);
    ASSERT_EQ(whole.m_casters.size(), 2);

    // Running from 1 to one less than the table's size leaves bytes of the table on both sides of
    // each cut.
    for (qsizetype split = 1; split < tableBytes.size(); ++split) {
        SCOPED_TRACE(testing::Message() << "chunk boundary after byte " << split << " of the table");
        // The table begins split bytes before the boundary: with split 10, its first ten bytes end
        // one chunk and the eleventh opens the next. It has to stay shorter than kChunkSize, or
        // the padding length would turn negative at the first boundary.
        const QByteArray bytes = Padding(GetParam().boundary - split) + tableBytes;
        CSourceTable table;
        ASSERT_TRUE(ParseBytes(table, bytes));
        ASSERT_EQ(table.m_networks, whole.m_networks);
        ASSERT_EQ(table.m_streams, whole.m_streams);
        ASSERT_EQ(table.m_casters, whole.m_casters);
    }
}

// For the second and third boundary, one or two full chunks of padding are read before the chunk
// in which the table begins.
INSTANTIATE_TEST_SUITE_P(Boundaries, SourceTableChunks,
                         ::testing::Values(BoundaryCase{"EndOfTheFirstChunk", kChunkSize},
                                           // By then the lines are read in the join buffer.
                                           BoundaryCase{"EndOfTheSecondChunk", 2 * kChunkSize},
                                           BoundaryCase{"EndOfTheThirdChunk", 3 * kChunkSize}),
                         test::CaseName());

struct LongLineCase
{
    const char* name;
    qsizetype start;  // where the long line begins in the file
    qsizetype length; // of the long line, its line feed not counted
    bool parses;
};

void PrintTo(const LongLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceTableLongLines : public ::testing::TestWithParam<LongLineCase>
{
};

// The long line is a stream whose last field fills it; a full chunk of streams follows it, so
// that the join buffer has to take the unfinished line together with a whole chunk.
TEST_P(SourceTableLongLines, LineThatDoesNotFitTheJoinBufferFailsTheParse)
{
    // The last field fills the line up to its carriage return.
    const qsizetype withoutMisc = StrLine{.mountpoint = "LONG0", .misc = ""}.Bytes().size() - 2;
    // The 2 taken off above is the line end, and the 1 here is the carriage return, which counts
    // towards the length. If the line without misc has 80 bytes and the length is 100, misc gets
    // 19 bytes: 80 + 19 + 1 is 100, and the line feed makes 101.
    const qsizetype miscLength = GetParam().length - withoutMisc - 1;
    const QByteArray longLine = StrLine{.mountpoint = "LONG0", .misc = QByteArray(miscLength, 'm')}.Bytes();
    ASSERT_EQ(longLine.size(), GetParam().length + 1);
    QByteArray following;
    // Two chunks of streams ensure that a full chunk follows wherever the long line ends. The
    // growing size gives each stream a mountpoint of its own.
    while (following.size() < 2 * kChunkSize) {
        following += StrLine{.mountpoint = "NEXT" + QByteArray::number(following.size())}.Bytes();
    }
    const QByteArray bytes = Padding(GetParam().start) + longLine + following + kCas + kEndLine;

    CSourceTable table;
    // The test supplies the buffers itself, through ParseSourceTable, so that it can see whether
    // anything was written outside them.
    test::GuardedBuffers buffers;
    SourceTableBytesReader reader(bytes);
    // Not an ASSERT, because the guards have to be checked whatever the result is.
    EXPECT_EQ(ParseSourceTable(table, reader, buffers.Buffers()), GetParam().parses);
    EXPECT_TRUE(buffers.GuardsAreIntact());
    if (GetParam().parses) {
        ASSERT_GT(table.m_streams.size(), 2);
        // The padding holds no stream, so the long line is the first. The extra byte is its
        // carriage return. The caster behind all the streams shows that the last pass also got
        // past the long line.
        EXPECT_EQ(table.m_streams[0].misc().size(), miscLength + 1);
        EXPECT_EQ(table.m_casters.size(), 1);
    }
}

// A line of kChunkSize + 1 bytes fits the join buffer wherever the chunks cut it. Begun two bytes
// before the end of a chunk, a line one byte longer leaves kChunkSize + 2 unfinished bytes when the
// next chunk comes, one more than the join buffer holds beside a full chunk and its NUL.
INSTANTIATE_TEST_SUITE_P(
    Lines, SourceTableLongLines,
    ::testing::Values(LongLineCase{"LongestLineThatAlwaysFits", kChunkSize - 1, kChunkSize + 1, true},
                      LongLineCase{"OneByteLonger", kChunkSize - 2, kChunkSize + 2, false},
                      LongLineCase{"OneByteLongerWhereTheChunksLetItFit", 0, kChunkSize + 2, true},
                      LongLineCase{"LongerThanBothBuffers", 100, 5 * kChunkSize, false}),
    test::CaseName());

// Reads bytes, but fails at one of its reads or at its rewinds.
class FailingReader : public SourceTableReader
{
public:
    // failingRead counts from 1. With 0 no read fails, because m_reads is raised before it is
    // compared.
    FailingReader(QByteArrayView bytes, int failingRead, bool rewindFails)
        : m_bytes(bytes), m_failingRead(failingRead), m_rewindFails(rewindFails)
    {
    }

    qint64 Read(char* buffer, qint64 size) override
    {
        // The failing read takes nothing from m_bytes and leaves the buffer untouched.
        return ++m_reads == m_failingRead ? -1 : m_bytes.Read(buffer, size);
    }
    bool Rewind() override { return !m_rewindFails && m_bytes.Rewind(); }

private:
    SourceTableBytesReader m_bytes;
    // Runs on across rewinds, which is how 3 can stand for the first read of the second pass.
    int m_reads = 0;
    const int m_failingRead;
    const bool m_rewindFails;
};

struct ReaderCase
{
    const char* name;
    int failingRead;
    bool rewindFails;
    qsizetype networks;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SourceTableReaders : public ::testing::TestWithParam<ReaderCase>
{
};

TEST_P(SourceTableReaders, ReaderThatFailsFailsTheParse)
{
    const QByteArray bytes = kNet + kStr + kCas + kEndLine;
    FailingReader reader(bytes, GetParam().failingRead, GetParam().rewindFails);
    CSourceTable table;
    EXPECT_FALSE(table.Parse(reader));
    // A network completed before the failure stays in its list. In the Rewind case there is one
    // network, so the first pass has ended before the failing rewind is asked for. No case gets as
    // far as reading a stream.
    EXPECT_EQ(table.m_networks.size(), GetParam().networks);
    EXPECT_TRUE(table.m_streams.isEmpty());
}

// The first pass reads the one chunk, and once more to finish the unfinished end marker.
INSTANTIATE_TEST_SUITE_P(Readers, SourceTableReaders,
                         ::testing::Values(ReaderCase{"FirstRead", 1, false, 0},
                                           ReaderCase{"ReadAfterTheUnfinishedLastLine", 2, false, 1},
                                           ReaderCase{"FirstReadOfTheSecondPass", 3, false, 1},
                                           ReaderCase{"Rewind", 0, true, 1}),
                         test::CaseName());

} // namespace
