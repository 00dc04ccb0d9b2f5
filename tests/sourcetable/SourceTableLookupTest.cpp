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

// A text that is no UTF-8: continuation bytes with no sequence to continue, and one whole sequence
// among them.
const QByteArray kStrayBytes = "MP0" + QByteArray(4, '\x83') + "\xC3\x83" + QByteArray(23, '\x83') + "00";

// Two streams share a label and two networks an identifier: the first of each wins. The labels
// are made from the fields: RTCM 3 on two carriers is RTK, RTCM 2 on none with GPS is DGPS.
class SourceTableLookup
{
protected:
    SourceTableLookup()
    {
        auto stream = [](QByteArray format, QByteArray carrier) {
            return [format, carrier](QByteArray identifier, QByteArray mountpoint, QByteArray nmea,
                                     QByteArray network) {
                return StrLine{.mountpoint = mountpoint,
                               .identifier = identifier,
                               .format = format,
                               .carrier = carrier,
                               .navSystem = "GPS",
                               .network = network,
                               .nmea = nmea}
                    .Bytes();
            };
        };
        const auto rtk = stream("RTCM 3.2", "2");
        const auto dgps = stream("RTCM 2.3", "0");
        const QByteArray bytes = NetLine{.identifier = "NETA", .operatorName = "First"}.Bytes() +
                                 NetLine{.identifier = "NETB", .operatorName = "Beta Survey"}.Bytes() +
                                 NetLine{.identifier = "NETA", .operatorName = "Second"}.Bytes() +
                                 rtk("Alpha", "ALPH0", "0", "NETA") + dgps("Beta", "BETA0", "1", "NETB") +
                                 dgps("Beta", "BETA1", "0", "NETB") + rtk("Gamma", "GAMM0", "-3", "NETA") +
                                 // Texts that are not ASCII: UTF-8, and a byte that is not UTF-8 at all.
                                 rtk("Z\xC3\xBCrich", "ZURI0", "1", "NETA") +
                                 rtk("K\xF6ln", "KOLN0", "1", "NETA") +
                                 rtk("Epsilon", "M\xFCnchen", "0", "NETB") +
                                 // A long run of stray continuation bytes around a whole sequence.
                                 rtk(kStrayBytes, "STRAY0", "1", "NETA") +
                                 // A network whose name holds the separator of the label's parts.
                                 rtk("Delta", "DELT0", "1", "NET/A") + kEndLine;
        SourceTableBytesReader reader(bytes);
        EXPECT_TRUE(m_table.Parse(reader));
    }

    CSourceTable m_table;
};

// The table comes from a plain class because TestWithParam already derives from Test: a shared
// base that did so too would give the parameterized fixtures two of them.
class SourceTableLookupTest : public SourceTableLookup, public ::testing::Test
{
};

struct MountpointCase
{
    const char* name;
    QString key;
    QString mountpoint;
    bool needsNmea;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the one that holds
// the struct.
void PrintTo(const MountpointCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupMountpoint : public SourceTableLookup, public ::testing::TestWithParam<MountpointCase>
{
};

TEST_P(LookupMountpoint, KeyGivesTheFirstStreamsMountpointAndWhetherItWantsThePosition)
{
    // Starting from both values shows that the lookup sets the flag itself. An unknown key has to
    // turn true into false as well.
    for (const bool before : {false, true}) {
        bool needsNmea = before;
        EXPECT_EQ(m_table.LookupMountpoint(GetParam().key, needsNmea), GetParam().mountpoint);
        EXPECT_EQ(needsNmea, GetParam().needsNmea);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LookupMountpoint,
    ::testing::Values(
        MountpointCase{"UpdateSourceTable", "Update source table", "Update source table", false},
        MountpointCase{"UnknownKey", "Delta/RTK/GPS/NETA", "Update source table", false},
        MountpointCase{"KeyInOtherCase", "alpha/rtk/gps/neta", "Update source table", false},
        MountpointCase{"StreamWithoutPosition", "Alpha/RTK/GPS/NETA", "ALPH0", false},
        MountpointCase{"FirstOfEqualLabels", "Beta/DGPS/NETB", "BETA0", true},
        MountpointCase{"AnyNonZeroNmeaNumber", "Gamma/RTK/GPS/NETA", "GAMM0", true},
        MountpointCase{"KeyWithOneMoreCharacter", "Alpha/RTK/GPS/NETAX", "Update source table", false},
        MountpointCase{"KeyWithOneLessCharacter", "Alpha/RTK/GPS/NET", "Update source table", false},
        MountpointCase{"KeyWithoutAPart", "Alpha/RTK/NETA", "Update source table", false},
        MountpointCase{"Utf8Label", QStringLiteral(u"Z\u00FCrich/RTK/GPS/NETA"), "ZURI0", true},
        // As the list shows it: the byte that is not UTF-8 became a replacement character.
        MountpointCase{"LabelWithAByteThatIsNotUtf8", QStringLiteral(u"K\uFFFDln/RTK/GPS/NETA"), "KOLN0",
                       true},
        MountpointCase{"LabelWithStrayContinuationBytes", QString::fromUtf8(kStrayBytes + "/RTK/GPS/NETA"),
                       "STRAY0", true},
        MountpointCase{"NetworkWithSeparator", "Delta/RTK/GPS/NET/A", "DELT0", true},
        MountpointCase{"MountpointThatIsNotUtf8", "Epsilon/RTK/GPS/NETB", QStringLiteral(u"M\uFFFDnchen"),
                       false}),
    test::CaseName());

// The request carries the mount point as the table has it: its text lost the byte that is no UTF-8.
TEST_F(SourceTableLookupTest, FoundStreamKeepsTheMountpointsBytes)
{
    const StreamRecord* stream = m_table.FindStream(u"Epsilon/RTK/GPS/NETB");
    // Stops the test here on null, as the next line dereferences the pointer.
    ASSERT_NE(stream, nullptr);
    // These are 7 bytes. Encoding the decoded text again would give 9, since the replacement
    // character takes three bytes in UTF-8.
    EXPECT_EQ(stream->mountpointBytes(), "M\xFCnchen");
    // Unlike LookupMountpoint, which answers a miss with a text, this gives null.
    EXPECT_EQ(m_table.FindStream(u"Update source table"), nullptr);
    EXPECT_EQ(m_table.FindStream(u"Epsilon/RTK/GPS"), nullptr);
}

struct StreamNetworkCase
{
    const char* name;
    QString key;
    QString network;
};

void PrintTo(const StreamNetworkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupStreamNetwork : public SourceTableLookup, public ::testing::TestWithParam<StreamNetworkCase>
{
};

TEST_P(LookupStreamNetwork, KeyGivesTheFirstStreamsNetwork)
{
    EXPECT_EQ(m_table.LookupStreamNetwork(GetParam().key), GetParam().network);
}

// Here a miss gives an empty text, for an empty key too.
INSTANTIATE_TEST_SUITE_P(Keys, LookupStreamNetwork,
                         ::testing::Values(StreamNetworkCase{"EmptyKey", "", ""},
                                           StreamNetworkCase{"UnknownKey", "Delta/RTK/GPS/NETA", ""},
                                           StreamNetworkCase{"Stream", "Alpha/RTK/GPS/NETA", "NETA"},
                                           StreamNetworkCase{"FirstOfEqualLabels", "Beta/DGPS/NETB", "NETB"}),
                         test::CaseName());

struct NetworkCase
{
    const char* name;
    QString identifier;
    int found; // index in the table's networks of the record copied, -1 for none
};

void PrintTo(const NetworkCase& c, std::ostream* os)
{
    *os << c.name;
}

class LookupNetwork : public SourceTableLookup, public ::testing::TestWithParam<NetworkCase>
{
};

TEST_P(LookupNetwork, NameCopiesTheFirstNetworkOrLeavesTheRecordAsItWas)
{
    // A second table supplies a record whose fields differ from those of the networks searched, so
    // that even a partly overwritten record would show.
    CSourceTable other;
    const QByteArray bytes = NetLine{.identifier = "before", .misc = "all fields as they were"}.Bytes();
    SourceTableBytesReader reader(bytes);
    ASSERT_TRUE(other.Parse(reader));
    const NetworkRecord before = other.m_networks[0];
    NetworkRecord network = before;
    m_table.LookupNetwork(GetParam().identifier, network);
    // The whole record is compared: indexes 0 and 2 share the identifier NETA and differ only in
    // the operator name, "First" against "Second".
    EXPECT_EQ(network, GetParam().found < 0 ? before : m_table.m_networks[GetParam().found]);
}

INSTANTIATE_TEST_SUITE_P(Names, LookupNetwork,
                         ::testing::Values(NetworkCase{"FirstOfEqualIdentifiers", "NETA", 0},
                                           NetworkCase{"OnlyNetworkOfItsName", "NETB", 1},
                                           NetworkCase{"UnknownName", "NETX", -1},
                                           NetworkCase{"EmptyName", "", -1}),
                         test::CaseName());

} // namespace
