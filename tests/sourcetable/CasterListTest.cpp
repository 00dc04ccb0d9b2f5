#include "sourcetable/CasterList.h"

#include "CaseName.h"
#include "GuardedBuffers.h"
#include "QtPrinters.h"
#include "SourceTableLines.h"
#include "sourcetable/SourceTableReader.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

using test::CasLine;
using test::kEndLine;
using test::kReplyHeader;
using test::Padding;

namespace {

// Lists the casters of `bytes` in guarded buffers, and checks the guards.
PickListEntries List(const QByteArray& bytes, const QString& hostPort)
{
    test::GuardedBuffers buffers;
    SourceTableBytesReader reader(bytes);
    PickListEntries list = CasterEntries(reader, hostPort, buffers.Buffers());
    EXPECT_TRUE(buffers.GuardsAreIntact());
    return list;
}

const QByteArray kAlpha = CasLine{.host = "alpha.example.org", .port = "2101", .identifier = "ALPHA"}.Bytes();
const QByteArray kBeta = CasLine{.host = "beta.example.org", .port = "80", .identifier = "BETA"}.Bytes();
const QByteArray kAlphaAgain =
    CasLine{.host = "alpha.example.org", .port = "2101", .identifier = "ALPHA2"}.Bytes();
const QByteArray kStr = test::StrLine{}.Bytes();
const QByteArray kNet = test::NetLine{}.Bytes();

struct ListCase
{
    const char* name;
    QByteArray file;
    QString hostPort;
    QStringList entries;
    int selected;

    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class CasterListTest : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(CasterListTest, ListsEachCasterAndStandsOnTheOneOfTheCasterText)
{
    const ListCase& row = GetParam();
    const PickListEntries list = List(row.file, row.hostPort);
    EXPECT_EQ(list.entries, row.entries);
    EXPECT_EQ(list.selected, row.selected);
}

const QByteArray kTable = kReplyHeader + kNet + kAlpha + kStr + kBeta + kEndLine;
const QStringList kBoth = {"alpha.example.org:2101/ALPHA", "beta.example.org:80/BETA"};

INSTANTIATE_TEST_SUITE_P(
    Lines, CasterListTest,
    ::testing::Values(
        ListCase{"HostAndPort", kTable, "beta.example.org:80", kBoth, 1},
        ListCase{"HostAndPortWithAnyIdentifier", kTable, "alpha.example.org:2101/whatever", kBoth, 0},
        // Only what follows the last '/' goes before the comparison.
        ListCase{"TwoSlashesKeepTheFirst", kTable, "alpha.example.org:2101/a/b",
                 kBoth + QStringList{"alpha.example.org:2101/a/b"}, 2},
        ListCase{"ComparedCaseSensitively", kTable, "Beta.example.org:80",
                 kBoth + QStringList{"Beta.example.org:80"}, 2},
        ListCase{"LaterOfTwoEqualHostPorts",
                 kReplyHeader + kAlpha + kBeta + kAlphaAgain + kEndLine,
                 "alpha.example.org:2101",
                 {kBoth + QStringList{"alpha.example.org:2101/ALPHA2"}},
                 2},
        ListCase{"NoMatchAppendsTheText", kTable, "other.example.org:2102",
                 kBoth + QStringList{"other.example.org:2102"}, 2},
        ListCase{"NoCasterAndNoText", kReplyHeader + kStr + kEndLine, "", {""}, 0},
        ListCase{"Ipv6HostInBrackets",
                 CasLine{.host = "2001:db8::5", .port = "2101", .identifier = "V6"}.Bytes() + kEndLine,
                 "[2001:db8::5]:2101",
                 {"[2001:db8::5]:2101/V6"},
                 0},
        ListCase{"EmptyFile", "", "alpha.example.org:2101", {"alpha.example.org:2101"}, 0},
        ListCase{"PercentSignsAsTheyStand",
                 CasLine{.host = "%s.example.org", .port = "%d", .identifier = "%1%n%ls"}.Bytes() + kEndLine,
                 "%s.example.org:%d",
                 {"%s.example.org:%d/%1%n%ls"},
                 0},
        ListCase{"FieldsReadAsUtf8",
                 CasLine{.identifier = "M\xC3\xBCnchen"}.Bytes(),
                 "caster.example.org:2101",
                 {QString::fromUtf8("caster.example.org:2101/M\xC3\xBCnchen")},
                 0},
        ListCase{"LineFeedsWithoutCarriageReturns",
                 "CAS;h;1;I;o;0;C;1;2;m\nENDSOURCETABLE\n",
                 "h:1",
                 {"h:1/I"},
                 0},
        // A line without ';' is read as one head with the caster line after it, whose tag it then holds.
        ListCase{"LineWithoutSeparatorBeforeACaster",
                 "no separator here\n" + kAlpha,
                 "",
                 {"alpha.example.org:2101/ALPHA", ""},
                 1},
        // The missing fields come from the lines after it, as many as the record has: the caster line
        // that follows becomes the rest of this one.
        ListCase{"ShortCasterLineBorrowsFromTheNextLines",
                 "CAS;short.example.org;2101;SHORT\r\nop;0;DEU;1;rest\r\n" + kBeta,
                 "short.example.org:2101",
                 {"short.example.org:2101/SHORT\r\nop"},
                 0},
        // A table that ends inside a record is refused whole, as the window refuses it.
        ListCase{"ShortCasterLineAtTheEndFailsTheTable",
                 kAlpha + "CAS;short.example.org;2101\r\nENDSOURCETABLE\r\n",
                 "alpha.example.org:2101",
                 {"alpha.example.org:2101"},
                 0},
        ListCase{"MalformedStreamFailsTheTable", kAlpha + "STR;short\r\n" + kEndLine, "x:1", {"x:1"}, 0},
        ListCase{"ShortCasterLineWithoutEndMarkerFailsTheTable",
                 kAlpha + "CAS;h;1;I\r\nENDSOURCETABLE",
                 "x:1",
                 {"x:1"},
                 0},
        ListCase{"TextBehindTheEndMarker",
                 kAlpha + "ENDSOURCETABLE\r\n" + kBeta,
                 "",
                 {"alpha.example.org:2101/ALPHA", ""},
                 1},
        // The unfinished last line is not examined.
        ListCase{"CasterLineWithoutLineFeedAtTheEnd",
                 kAlpha + kBeta.chopped(2),
                 "",
                 {"alpha.example.org:2101/ALPHA", ""},
                 1},
        // A NUL ends what is read of its chunk, as the C string of the chunk ends there.
        ListCase{"NulByteEndsTheChunksText",
                 kAlpha + QByteArray(1, '\0') + kBeta,
                 "",
                 {"alpha.example.org:2101/ALPHA", ""},
                 1}),
    test::CaseName());

// A caster line placed across a chunk boundary at every byte is read as within one chunk; by the
// second and third boundaries the lines are read in the join buffer.
struct BoundaryCase
{
    const char* name;
    qsizetype boundary;

    friend void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }
};

class CasterListBoundaryTest : public ::testing::TestWithParam<BoundaryCase>
{
};

TEST_P(CasterListBoundaryTest, CasterLineAcrossTheBoundaryIsReadWhole)
{
    const QByteArray lines = kAlpha + kBeta;
    for (qsizetype split = 1; split < lines.size(); ++split) {
        SCOPED_TRACE(testing::Message() << "chunk boundary after byte " << split << " of the caster lines");
        const QByteArray file = Padding(GetParam().boundary - split) + lines + kEndLine;
        const PickListEntries list = List(file, "beta.example.org:80/BETA");
        ASSERT_EQ(list.entries, kBoth);
        ASSERT_EQ(list.selected, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Boundaries, CasterListBoundaryTest,
                         ::testing::Values(BoundaryCase{"EndOfTheFirstChunk", kChunkSize},
                                           BoundaryCase{"EndOfTheSecondChunk", 2 * kChunkSize},
                                           BoundaryCase{"EndOfTheThirdChunk", 3 * kChunkSize}),
                         test::CaseName());

// The end marker's own line ends the list also in a full chunk, which is never cut behind it.
TEST(CasterListEnd, EndMarkerLineInAFullChunkEndsTheList)
{
    const QByteArray head = kAlpha + "ENDSOURCETABLE\r\n";
    const QByteArray file = head + Padding(kChunkSize - head.size()) + kBeta + kEndLine;
    EXPECT_EQ(List(file, "").entries, (QStringList{"alpha.example.org:2101/ALPHA", ""}));
}

// Outside input that fits no buffer: each is read without writing past a buffer, and ends.
struct HostileCase
{
    const char* name;
    QByteArray file;
    QStringList entries;

    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class CasterListHostileTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(CasterListHostileTest, IsReadWithinTheBuffersToItsEnd)
{
    EXPECT_EQ(List(GetParam().file, "x:1").entries, GetParam().entries);
}

QByteArray Noise()
{
    std::mt19937 random(7);
    QByteArray bytes(5 * kChunkSize, '\0');
    // Line feeds and separators often enough that lines are cut and joined at every size.
    constexpr char kBytes[] = {'\n', ';', 'C', 'A', 'S', '\r', '\0', 'x'};
    for (char& byte : bytes) {
        const auto value = random();
        byte = value % 3 == 0 ? kBytes[(value / 3) % std::size(kBytes)] : static_cast<char>(value);
    }
    return bytes;
}

// A caster line of `length` bytes, its line feed not counted; one of kChunkSize + 1 bytes
// always fits beside the next chunk.
QByteArray CasterLineOfLength(qsizetype length)
{
    const QByteArray line = CasLine{.host = "long.example.org", .misc = ""}.Bytes();
    return line.chopped(2) + QByteArray(length - line.size() + 1, 'm') + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, CasterListHostileTest,
    ::testing::Values(
        HostileCase{"NoLineFeedAtAll", QByteArray(20 * kChunkSize, 'x'), {"x:1"}},
        HostileCase{"NoLineFeedButSeparators", QByteArray(4 * kChunkSize, ';'), {"x:1"}},
        HostileCase{"LongestLineThatAlwaysFits",
                    Padding(kChunkSize - 1) + CasterLineOfLength(kChunkSize + 1) + kBeta,
                    {"long.example.org:2101/EXAMPLE", "beta.example.org:80/BETA", "x:1"}},
        // Begun two bytes before a chunk's end, it leaves one byte more than fits beside a
        // whole chunk; the last chunk is short, and it fits beside that one.
        HostileCase{"OneByteLongerFitsBesideTheLastChunk",
                    Padding(kChunkSize - 2) + CasterLineOfLength(kChunkSize + 2) + kBeta,
                    {"long.example.org:2101/EXAMPLE", "beta.example.org:80/BETA", "x:1"}},
        // A line that fits no buffer fails the table, and the list offers none of its casters.
        HostileCase{"LongerThanBothBuffersFailsTheTable",
                    kAlpha + CasterLineOfLength(5 * kChunkSize) + kBeta + kEndLine,
                    {"x:1"}},
        HostileCase{"LongLineAtTheEndFailsTheTable", kAlpha + QByteArray(3 * kChunkSize, 'm'), {"x:1"}}),
    test::CaseName());

TEST(CasterListNoise, BinaryNoiseIsReadWithinTheBuffersToItsEnd)
{
    const QByteArray noise = Noise();
    // Cut at every chunk size of the first chunks, so that each way of joining is taken.
    for (qsizetype start = 0; start < 2 * kChunkSize; start += 97) {
        SCOPED_TRACE(testing::Message() << "noise from byte " << start);
        ASSERT_FALSE(List(noise.mid(start), "x:1").entries.isEmpty());
    }
}

// A reader that never comes to an end, as a link to a device would.
class EndlessReader : public SourceTableReader
{
public:
    qint64 Read(char* buffer, qint64 size) override
    {
        std::fill_n(buffer, size, 'x');
        return size;
    }
    bool Rewind() override { return true; }
};

TEST(CasterListNoise, EndlessTextWithoutALineFeedFailsTheTable)
{
    EndlessReader reader;
    test::GuardedBuffers buffers;
    EXPECT_EQ(CasterEntries(reader, "x:1", buffers.Buffers()).entries, QStringList{"x:1"});
    EXPECT_TRUE(buffers.GuardsAreIntact());
}

// A reader whose reads fail after the first chunk: the table is refused, with the casters read before.
class FailingReader : public SourceTableReader
{
public:
    explicit FailingReader(QByteArray bytes) : m_bytes(std::move(bytes)), m_reader(m_bytes) {}
    qint64 Read(char* buffer, qint64 size) override
    {
        return m_reads++ == 0 ? m_reader.Read(buffer, size) : -1;
    }
    bool Rewind() override { return false; }

private:
    QByteArray m_bytes;
    SourceTableBytesReader m_reader;
    int m_reads = 0;
};

TEST(CasterListNoise, FailedReadFailsTheTable)
{
    FailingReader reader(kAlpha + Padding(2 * kChunkSize) + kBeta);
    EXPECT_EQ(CasterEntries(reader, "x:1").entries, QStringList{"x:1"});
}

TEST(CasterListFile, FileIsReadAndAMissingOneListsTheTextAlone)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString path = directory.filePath("sourcetable.dat");
    EXPECT_EQ(CasterEntriesOfFile(path, "beta.example.org:80").entries, QStringList{"beta.example.org:80"});

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kTable);
    file.close();
    const PickListEntries list = CasterEntriesOfFile(path, "beta.example.org:80");
    EXPECT_EQ(list.entries, kBoth);
    EXPECT_EQ(list.selected, 1);
}

} // namespace
