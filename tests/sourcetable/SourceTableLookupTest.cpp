#include "CaseName.h"
#include "QtPrinters.h"
#include "SourceTableLines.h"
#include "sourcetable/CSourceTable.h"

#include <gtest/gtest.h>

namespace {

StreamRecord Stream(const QString& label, const QString& mountpoint, int32_t nmeaNumber,
                    const QString& network)
{
    StreamRecord stream;
    stream.label = label;
    stream.mountpoint = mountpoint;
    stream.nmeaNumber = nmeaNumber;
    stream.network = network;
    return stream;
}

NetworkRecord Network(const QString& identifier, const QString& operatorName)
{
    NetworkRecord network;
    network.identifier = identifier;
    network.operatorName = operatorName;
    return network;
}

// Two streams share a label and two networks an identifier: the first of each wins.
class SourceTableLookup
{
protected:
    SourceTableLookup()
    {
        m_table.m_streams = {
            Stream("Alpha/RTK/GPS/NETA", "ALPH0", 0, "NETA"), Stream("Beta/DGPS/NETB", "BETA0", 1, "NETB"),
            Stream("Beta/DGPS/NETB", "BETA1", 0, "NETC"), Stream("Gamma/RTK/GPS/NETA", "GAMM0", -3, "NETA")};
        m_table.m_networks = {Network("NETA", "First"), Network("NETB", "Beta Survey"),
                              Network("NETA", "Second")};
    }

    CSourceTable m_table;
};

struct MountpointCase
{
    const char* name;
    QString key;
    QString mountpoint;
    bool needsNmea;
};

class LookupMountpoint : public SourceTableLookup, public ::testing::TestWithParam<MountpointCase>
{
};

TEST_P(LookupMountpoint, KeyGivesTheFirstStreamsMountpointAndWhetherItWantsThePosition)
{
    for (const bool before : {false, true}) {
        bool needsNmea = before;
        EXPECT_EQ(m_table.LookupMountpoint(GetParam().key, needsNmea), GetParam().mountpoint);
        EXPECT_EQ(needsNmea, GetParam().needsNmea);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LookupMountpoint,
    ::testing::Values(MountpointCase{"UpdateSourceTable", "Update source table", "Update source table",
                                     false},
                      MountpointCase{"UnknownKey", "Delta/RTK/GPS/NETA", "Update source table", false},
                      MountpointCase{"KeyInOtherCase", "alpha/rtk/gps/neta", "Update source table", false},
                      MountpointCase{"StreamWithoutPosition", "Alpha/RTK/GPS/NETA", "ALPH0", false},
                      MountpointCase{"FirstOfEqualLabels", "Beta/DGPS/NETB", "BETA0", true},
                      MountpointCase{"AnyNonZeroNmeaNumber", "Gamma/RTK/GPS/NETA", "GAMM0", true}),
    test::CaseName());

struct StreamNetworkCase
{
    const char* name;
    QString key;
    QString network;
};

class LookupStreamNetwork : public SourceTableLookup, public ::testing::TestWithParam<StreamNetworkCase>
{
};

TEST_P(LookupStreamNetwork, KeyGivesTheFirstStreamsNetwork)
{
    EXPECT_EQ(m_table.LookupStreamNetwork(GetParam().key), GetParam().network);
}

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

class LookupNetwork : public SourceTableLookup, public ::testing::TestWithParam<NetworkCase>
{
};

TEST_P(LookupNetwork, NameCopiesTheFirstNetworkOrLeavesTheRecordAsItWas)
{
    NetworkRecord before = Network("before", "Before");
    before.misc = "all fields as they were";
    NetworkRecord network = before;
    m_table.LookupNetwork(GetParam().identifier, network);
    EXPECT_EQ(network, GetParam().found < 0 ? before : m_table.m_networks[GetParam().found]);
}

INSTANTIATE_TEST_SUITE_P(Names, LookupNetwork,
                         ::testing::Values(NetworkCase{"FirstOfEqualIdentifiers", "NETA", 0},
                                           NetworkCase{"OnlyNetworkOfItsName", "NETB", 1},
                                           NetworkCase{"UnknownName", "NETX", -1},
                                           NetworkCase{"EmptyName", "", -1}),
                         test::CaseName());

} // namespace
