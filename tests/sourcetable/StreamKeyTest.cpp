/*
 * Checks the key that StreamKey builds from a label and a network. Rows of KeyCase in the
 * instantiation supply both inputs and the expected key, and one parameterised test compares them.
 */
#include "sourcetable/StreamKey.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase
{
    // Becomes part of the test's name through test::CaseName, so it must be unique among the rows
    // and hold only letters, digits or underscores.
    const char* name;
    QString label;
    QString network;
    QString key;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in KeyCase's namespace.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class StreamKeyTest : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(StreamKeyTest, NetworkJoinsTheLabelUnlessItIsOneOfTheFixedEntries)
{
    EXPECT_EQ(StreamKey(GetParam().label, GetParam().network), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Keys, StreamKeyTest,
                         ::testing::Values(KeyCase{"All", "MP1 (RTCM 3.2)", "All", "MP1 (RTCM 3.2)"},
                                           KeyCase{"AllUnprotected", "MP1", "All Unprotected", "MP1"},
                                           KeyCase{"Network", "MP1", "EUREF", "MP1/EUREF"},
                                           // The fixed entries are compared exactly.
                                           KeyCase{"AllInLowerCaseIsANetwork", "MP1", "all", "MP1/all"},
                                           KeyCase{"EmptyNetworkIsANetwork", "MP1", "", "MP1/"}),
                         test::CaseName());

} // namespace
