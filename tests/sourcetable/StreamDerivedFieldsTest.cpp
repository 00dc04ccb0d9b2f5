/*
 * Short tables are parsed to check the stream fields that are not written in the STR line itself.
 * The type and the label are worked out from the stream's own format, carrier and systems, while
 * registration, operator and details come from the network whose identifier the stream names. Each
 * case parses one stream and compares the derived texts.
 */
#include "CaseName.h"
#include "QtPrinters.h"
#include "SourceTableLines.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"

#include <gtest/gtest.h>

namespace {

using test::kEndLine;
using test::NetLine;
using test::StrLine;

// The first three texts go into the STR line; type and label are what should come out.
struct TypeCase
{
    const char* name;
    QByteArray format;
    QByteArray carrier;
    QByteArray navSystem;
    QString type;
    QString label;
};

void PrintTo(const TypeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamTypeAndLabel : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(StreamTypeAndLabel, FormatCarrierAndSystemsGiveTheTypeAndTheLabel)
{
    const QByteArray bytes = NetLine{.identifier = "NETA"}.Bytes() +
                             StrLine{.identifier = "Alpha",
                                     .format = GetParam().format,
                                     .carrier = GetParam().carrier,
                                     .navSystem = GetParam().navSystem,
                                     .network = "NETA"}
                                 .Bytes() +
                             kEndLine;
    SourceTableBytesReader reader(bytes);
    CSourceTable table;
    ASSERT_TRUE(table.Parse(reader));
    ASSERT_EQ(table.m_streams.size(), 1);
    EXPECT_EQ(table.m_streams[0].type(), GetParam().type);
    EXPECT_EQ(table.m_streams[0].label(), GetParam().label);
    // The type is derived beside the format and does not overwrite it, so the format still reads
    // as it was written.
    EXPECT_EQ(table.m_streams[0].format(), QString::fromUtf8(GetParam().format));
}

// An RTCM format with carrier 0 gives DGPS if the systems contain GPS, and DGNSS for GPS+GLO; with
// carrier 2, RTCM 3.0 gives RTK. Where no rule fits, the format itself is the type, as for RAW or
// carrier 3. The label joins identifier, type, systems and network with slashes, but leaves the
// systems out for DGPS: GLO+GPS yields Alpha/DGPS/NETA.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamTypeAndLabel,
    ::testing::Values(
        TypeCase{"Dgps", "RTCM 2.3", "0", "GPS", "DGPS", "Alpha/DGPS/NETA"},
        TypeCase{"Dgnss", "RTCM 2.3", "0", "GPS+GLO", "DGNSS", "Alpha/DGNSS/GPS+GLO/NETA"},
        // Only "GPS+GLO" in that order makes a stream DGNSS.
        TypeCase{"GlonassFirst", "RTCM 2.3", "0", "GLO+GPS", "DGPS", "Alpha/DGPS/NETA"},
        TypeCase{"Rtk", "RTCM 3.0", "2", "GPS+GLO", "RTK", "Alpha/RTK/GPS+GLO/NETA"},
        TypeCase{"RtcmWithoutGps", "RTCM 2.0", "0", "GLO", "RTCM 2.0", "Alpha/RTCM 2.0/GLO/NETA"},
        TypeCase{"UnknownCarrier", "RTCM 2.3", "3", "GPS", "RTCM 2.3", "Alpha/RTCM 2.3/GPS/NETA"},
        TypeCase{"NotRtcm", "RAW", "2", "GPS", "RAW", "Alpha/RAW/GPS/NETA"}),
    test::CaseName());

struct NetworkCopyCase
{
    const char* name;
    QByteArray bytes;
    QString registration;
    QString operatorName;
    QString details;
};

void PrintTo(const NetworkCopyCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamNetworkFields : public ::testing::TestWithParam<NetworkCopyCase>
{
};

// Only the network lines and their order vary between the cases; the stream is the same in each.
TEST_P(StreamNetworkFields, StreamCopiesItsNetworksFields)
{
    SourceTableBytesReader reader(GetParam().bytes);
    CSourceTable table;
    ASSERT_TRUE(table.Parse(reader));
    ASSERT_EQ(table.m_streams.size(), 1);
    EXPECT_EQ(table.m_streams[0].netRegistration(), GetParam().registration);
    EXPECT_EQ(table.m_streams[0].netOperator(), GetParam().operatorName);
    EXPECT_EQ(table.m_streams[0].netDetails(), GetParam().details);
}

// Both networks share the identifier NETA and differ in the three copied fields, so the texts in
// the stream reveal which of them was used.
const QByteArray kFirstNeta =
    NetLine{
        .identifier = "NETA", .operatorName = "First", .webNet = "first.example.org", .webReg = "reg@first"}
        .Bytes();
const QByteArray kSecondNeta = NetLine{.identifier = "NETA",
                                       .operatorName = "Second",
                                       .webNet = "second.example.org",
                                       .webReg = "reg@second"}
                                   .Bytes();
const QByteArray kStreamOfNeta = StrLine{.network = "NETA"}.Bytes();

// The first network with the identifier wins, even when a second follows. Without a match the
// three fields are empty and the parse still succeeds, so a missing network is no error.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamNetworkFields,
    ::testing::Values(
        NetworkCopyCase{"OneNetwork", kFirstNeta + kStreamOfNeta + kEndLine, "reg@first", "First",
                        "first.example.org"},
        NetworkCopyCase{"TwoNetworksOfOneIdentifier", kFirstNeta + kSecondNeta + kStreamOfNeta + kEndLine,
                        "reg@first", "First", "first.example.org"},
        // The networks are read in a pass of their own before the streams.
        NetworkCopyCase{"NetworkAfterTheStream", kStreamOfNeta + kFirstNeta + kEndLine, "reg@first", "First",
                        "first.example.org"},
        NetworkCopyCase{"NoSuchNetwork", NetLine{.identifier = "NETB"}.Bytes() + kStreamOfNeta + kEndLine, "",
                        "", ""},
        // Identifiers are compared exactly.
        NetworkCopyCase{"NetworkInOtherCase",
                        NetLine{.identifier = "neta"}.Bytes() + kStreamOfNeta + kEndLine, "", "", ""}),
    test::CaseName());

} // namespace
