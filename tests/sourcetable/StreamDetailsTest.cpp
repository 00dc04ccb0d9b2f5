/*
 * Tables are parsed from memory and turned into the text that describes one stream. CasterLinesOf
 * looks up the caster for a host and port and gives three lines, which StreamDetailsText then sets
 * in front of the stream's own fields and those of its network. CurrentEntryOf is checked apart
 * from these: it turns a mountpoint into the number of an entry. The expected texts are compared
 * down to their line ends, because the carriage return of a record's last field is carried into
 * them.
 */
#include "sourcetable/StreamDetails.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "SourceTableLines.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <gtest/gtest.h>

namespace {

using test::CasLine;
using test::kEndLine;
using test::NetLine;
using test::StrLine;

// Two casters of one host, the later on another port, and a network for the stream.
const QByteArray kCasters = CasLine{.host = "caster.example.org",
                                    .port = "2101",
                                    .identifier = "FIRST",
                                    .operatorName = "First Survey",
                                    .nmea = "1",
                                    .country = "DEU",
                                    .misc = "http://first.example.org/"}
                                .Bytes() +
                            CasLine{.host = "caster.example.org",
                                    .port = "80",
                                    .identifier = "SECOND",
                                    .operatorName = "Second Survey",
                                    .nmea = "0",
                                    .country = "AUT",
                                    .misc = "http://second.example.org/"}
                                .Bytes();
// Gives the stream its Operator, Details and Registration lines; the parser copies them into the
// stream, so StreamDetailsText needs no access to the network list.
const QByteArray kNetwork = NetLine{.identifier = "NETA",
                                    .operatorName = "Alpha Survey",
                                    .webNet = "https://neta.example.org/network",
                                    .webReg = "register@neta.example.org"}
                                .Bytes();

// EXPECT is used because a fatal GoogleTest assertion cannot stand in a function that returns a
// value. A failed parse is therefore reported here, and the caller goes on with what was read. The
// reader and its view end with this function, while the returned table lives on.
CSourceTable Table(const QByteArray& bytes)
{
    CSourceTable table;
    SourceTableBytesReader reader(bytes);
    EXPECT_TRUE(table.Parse(reader));
    return table;
}

// The expected lines either describe a caster or, where none matches, hold the number of casters
// and two empty texts.
struct CasterCase
{
    const char* name;
    QByteArray casters;
    QString hostPort;
    BroadcasterLines lines;
};

void PrintTo(const CasterCase& c, std::ostream* os)
{
    *os << c.name;
}

class CasterLines : public ::testing::TestWithParam<CasterCase>
{
};

TEST_P(CasterLines, CasterTextFindsItsRecordByHostAndPort)
{
    // The table is a temporary that is destroyed at the end of this statement, so the lines have
    // to own their texts. The end marker also makes a valid file of the case without casters.
    const BroadcasterLines lines = CasterLinesOf(Table(GetParam().casters + kEndLine), GetParam().hostPort);
    EXPECT_EQ(lines.caster, GetParam().lines.caster);
    EXPECT_EQ(lines.nmea, GetParam().lines.nmea);
    EXPECT_EQ(lines.misc, GetParam().lines.misc);
}

// The caster line joins identifier, operator and country. An nmea field of 1 gives the first
// wording and 0 the one in kSecond. The \r is left from the end of the record's line.
const BroadcasterLines kFirst{"FIRST operated by First Survey in DEU", "Handles incoming NMEA-GGA",
                              "http://first.example.org/\r"};
const BroadcasterLines kSecond{"SECOND operated by Second Survey in AUT", "Won't handle incoming NMEA-GGA",
                               "http://second.example.org/\r"};

// The text is cut at its last slash and the rest compared with host:port, so the identifier has no
// part in the search. With two slashes, caster.example.org:80/ANY remains, which matches no caster
// and gives the count 2. Of two casters with equal host and port the later one is taken, hence
// THIRD.
INSTANTIATE_TEST_SUITE_P(
    Casters, CasterLines,
    ::testing::Values(
        CasterCase{"WithIdentifier", kCasters, "caster.example.org:2101/FIRST", kFirst},
        CasterCase{"WithOtherIdentifier", kCasters, "caster.example.org:80/ANY", kSecond},
        // Only the text behind the last '/' is cut off.
        CasterCase{"TwoSlashes", kCasters, "caster.example.org:80/ANY/THING", {"2", "", ""}},
        CasterCase{"WithoutSlash", kCasters, "caster.example.org:80", kSecond},
        CasterCase{"NoMatchGivesTheNumberOfCasters", kCasters, "other.example.org:2101", {"2", "", ""}},
        CasterCase{"PortMustMatch", kCasters, "caster.example.org:2102/FIRST", {"2", "", ""}},
        CasterCase{"NoCasterRecords", QByteArray(), "caster.example.org:2101", {"0", "", ""}},
        CasterCase{"LaterOfTwoEqual",
                   kCasters + CasLine{.host = "caster.example.org",
                                      .port = "80",
                                      .identifier = "THIRD",
                                      .operatorName = "Third",
                                      .nmea = "1",
                                      .country = "CHE",
                                      .misc = "x"}
                                  .Bytes(),
                   "caster.example.org:80",
                   {"THIRD operated by Third in CHE", "Handles incoming NMEA-GGA", "x\r"}}),
    test::CaseName());

TEST(StreamDetails, TextHoldsEveryPartInItsOrder)
{
    // Each field is set explicitly, so the expected text below does not depend on the defaults of
    // StrLine.
    const CSourceTable table = Table(kCasters + kNetwork +
                                     StrLine{.mountpoint = "ALPH0",
                                             .identifier = "Alpha",
                                             .format = "RTCM 3.2",
                                             .formatDetails = "1004(1),1006(10)",
                                             .carrier = "2",
                                             .navSystem = "GPS+GLO",
                                             .network = "NETA",
                                             .country = "DEU",
                                             .latitude = "-52.38",
                                             .longitude = "9.72",
                                             .nmea = "1",
                                             .solution = "1",
                                             .generator = "Receiver 5000",
                                             .compression = "none",
                                             .authentication = "B",
                                             .fee = "Y",
                                             .bitrate = "4800",
                                             .misc = "100% uptime"}
                                         .Bytes() +
                                     kEndLine);
    ASSERT_EQ(table.m_streams.size(), 1);
    // The two values of misc end in their own carriage return before the line end is added, which
    // gives \r\r\n. The Format line puts the derived type RTK between the format and its details.
    // The minus sign of the latitude stays in front of the word North, and the percent sign in
    // misc has to come out as it stands.
    EXPECT_EQ(
        StreamDetailsText(CasterLinesOf(table, "caster.example.org:2101/FIRST"), table.m_streams[0], 1, 1),
        "Broadcaster: FIRST operated by First Survey in DEU\r\n"
        "Handles incoming NMEA-GGA\r\n"
        "http://first.example.org/\r\r\n"
        "\r\n"
        "Stream: Alpha, Entry No: 1 of 1\r\n"
        "Mountpoint: ALPH0\r\n"
        "Authentication: Basic\r\n"
        "Format: RTCM 3.2 / RTK / 1004(1),1006(10)\r\n"
        "Carrier: L1 and L2\r\n"
        "Client must send NMEA: Yes\r\n"
        "System: GPS+GLO\r\n"
        "Country: DEU\r\n"
        "Latitude: -52.38 deg North\r\n"
        "Longitude: 9.72 deg East\r\n"
        "Generator: Receiver 5000\r\n"
        "Solution: Network\r\n"
        "Compression: none\r\n"
        "Bitrate: 4800 bits per sec\r\n"
        "Miscellaneous: 100% uptime\r\r\n"
        "\r\n"
        "Network: NETA\r\n"
        "Operator: Alpha Survey\r\n"
        "Details: https://neta.example.org/network\r\n"
        "Registration: register@neta.example.org\r\n"
        "Charges: Yes");
}

// A stream of a network without NET record, behind a caster text that matches no CAS record.
TEST(StreamDetails, UnknownCasterAndNetworkLeaveTheirLinesEmpty)
{
    const CSourceTable table = Table(
        kCasters +
        StrLine{.identifier = "Beta", .network = "NETX", .nmea = "0", .solution = "0", .fee = "N"}.Bytes() +
        kEndLine);
    ASSERT_EQ(table.m_streams.size(), 1);
    // The table has one stream, yet the text says 3 of 7: the entry and the total are printed as
    // passed and not checked against the table.
    const QString text =
        StreamDetailsText(CasterLinesOf(table, "nowhere.example.org:2101"), table.m_streams[0], 3, 7);
    // The 2 is the number of casters, given in place of a description. The nmea and misc lines
    // follow as empty lines, and the third empty line is the one that separates the caster from
    // the stream.
    EXPECT_TRUE(text.startsWith("Broadcaster: 2\r\n\r\n\r\n\r\nStream: Beta, Entry No: 3 of 7\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nClient must send NMEA: No\r\n"));
    EXPECT_TRUE(text.contains("\r\nSolution: Single Base\r\n"));
    // The name NETX comes from the stream itself and is shown although no such network exists. The
    // labels of the three missing fields stay, each with nothing behind it.
    EXPECT_TRUE(
        text.endsWith("\r\n\r\nNetwork: NETX\r\nOperator: \r\nDetails: \r\nRegistration: \r\nCharges: No"))
        << text.toStdString();
}

// Each case varies authentication and carrier together, although the two are translated
// independently.
struct WordCase
{
    const char* name;
    QByteArray authentication;
    QByteArray carrier;
    QString authenticationText;
    QString carrierText;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamDetailWords : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(StreamDetailWords, AuthenticationAndCarrierAreNamed)
{
    const CSourceTable table =
        Table(StrLine{.carrier = GetParam().carrier, .authentication = GetParam().authentication}.Bytes() +
              kEndLine);
    ASSERT_EQ(table.m_streams.size(), 1);
    // Empty caster lines suffice here, since just two lines of the stream part are examined.
    const QString text = StreamDetailsText({}, table.m_streams[0], 1, 1);
    // The line ends on both sides make the search match a whole line; without the closing one, the
    // expected L1 would also be found in L1 and L2.
    EXPECT_TRUE(text.contains("\r\nAuthentication: " + GetParam().authenticationText + "\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nCarrier: " + GetParam().carrierText + "\r\n")) << text.toStdString();
}

// B and D are named Basic and Digest; N, an unknown X and a lower-case b give None. Carrier 1
// gives L1 and 2 gives L1 and L2, while 0, 3 and a 1 behind a blank give No.
INSTANTIATE_TEST_SUITE_P(Words, StreamDetailWords,
                         ::testing::Values(WordCase{"BasicOnNoCarrier", "B", "0", "Basic", "No"},
                                           WordCase{"DigestOnL1", "D", "1", "Digest", "L1"},
                                           WordCase{"NoneOnL1AndL2", "N", "2", "None", "L1 and L2"},
                                           WordCase{"OtherAuthenticationOnCarrier3", "X", "3", "None", "No"},
                                           // Compared as texts: " 1" is not "1".
                                           WordCase{"BlankBeforeTheCarrier", "b", " 1", "None", "No"}),
                         test::CaseName());

struct EntryCase
{
    const char* name;
    QString mountPoint;
    // Counted from 1, as in the Entry No line of the details text.
    int32_t entry;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class CurrentEntry : public ::testing::TestWithParam<EntryCase>
{
};

TEST_P(CurrentEntry, MountPointGivesTheLastStreamOfItOrTheFirst)
{
    // ONE stands at entries 1 and 3 with TWO between them, so taking the first match would give 1
    // where 3 is expected.
    const CSourceTable table =
        Table(StrLine{.mountpoint = "ONE"}.Bytes() + StrLine{.mountpoint = "TWO"}.Bytes() +
              StrLine{.mountpoint = "ONE"}.Bytes() + kEndLine);
    EXPECT_EQ(CurrentEntryOf(table, GetParam().mountPoint), GetParam().entry);
}

// A mountpoint that is not in the table gives 1, the same value as a match at the first entry, so
// the result alone does not tell whether anything was found.
INSTANTIATE_TEST_SUITE_P(MountPoints, CurrentEntry,
                         ::testing::Values(EntryCase{"LastOfTwo", "ONE", 3}, EntryCase{"Only", "TWO", 2},
                                           EntryCase{"Unknown", "THREE", 1},
                                           EntryCase{"UpdateSourceTable", "Update source table", 1}),
                         test::CaseName());

} // namespace
