#include "sourcetable/PickListEntries.h"

#include "CaseName.h"
#include "QtPrinters.h"
#include "SampleSourceTable.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/SourceTableReader.h"
#include "sourcetable/StreamLabels.h"

#include <gtest/gtest.h>

namespace {

struct DescriptionCase
{
    const char* name;
    QString filter;
    QStringList texts;        // every entry's text, "Update source table" first
    QStringList descriptions; // and what tells it apart
};

void PrintTo(const DescriptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamEntryDescription : public ::testing::TestWithParam<DescriptionCase>
{
};

// The texts stay the labels that choose the streams; the description names the mount point
// first, and the network too where the text leaves it out.
TEST_P(StreamEntryDescription, BeginsWithTheMountPoint)
{
    CSourceTable table;
    SourceTableBytesReader reader(test::kSampleTable);
    ASSERT_TRUE(table.Parse(reader));
    const StreamListEntries entries = StreamEntries(table, GetParam().filter, QString());
    QStringList texts;
    QStringList descriptions;
    for (qsizetype entry = 0; entry < entries.Count(); ++entry) {
        texts << entries.Text(entry);
        descriptions << entries.Description(entry);
    }
    EXPECT_EQ(texts, GetParam().texts);
    EXPECT_EQ(descriptions, GetParam().descriptions);
    EXPECT_EQ(entries.Description(entries.Count()), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Filters, StreamEntryDescription,
    ::testing::Values(DescriptionCase{"All",
                                      kAllNetworks,
                                      {kUpdateSourceTable, "Alpha/DGPS/NETA", "Beta/RTK/GPS+GLO/NETA",
                                       "Gamma/RTK/GPS/NET/B", "Delta/RAW/GPS/NETC"},
                                      {"", "MPA1 \u2014 Alpha, NETA", "MPA2 \u2014 Beta, NETA",
                                       "MPB1 \u2014 Gamma, NET/B", "MPC1 \u2014 Delta, NETC"}},
                      DescriptionCase{"Unprotected",
                                      kAllUnprotected,
                                      {kUpdateSourceTable, "Beta/RTK/GPS+GLO/NETA", "Gamma/RTK/GPS/NET/B",
                                       "Delta/RAW/GPS/NETC"},
                                      {"", "MPA2 \u2014 Beta, NETA", "MPB1 \u2014 Gamma, NET/B",
                                       "MPC1 \u2014 Delta, NETC"}},
                      DescriptionCase{"Network",
                                      "NETA",
                                      {kUpdateSourceTable, "Alpha/DGPS", "Beta/RTK/GPS+GLO"},
                                      {"", "MPA1 \u2014 Alpha, NETA", "MPA2 \u2014 Beta, NETA"}}),
    test::CaseName());

} // namespace
