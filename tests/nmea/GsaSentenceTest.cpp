/*
 * Checks which satellite systems are read from a GSA sentence and how a set of them is written as
 * text. The table sends each sentence through NmeaSentence::Read, then GsaSystems, then Text. Its
 * rows cover the ways a system is told: by the system id in the last field, else by the talker,
 * else, for the combined talker GN, by the satellite numbers.
 */
#include "nmea/GsaSentence.h"

#include "CaseName.h"
#include "QtPrinters.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

using nmea::Constellations;
using nmea::GnssSystem;

struct GsaCase
{
    const char* name;
    QByteArray sentence;
    // Expected text, with systems joined by a plus sign; empty when no system is in use or the id
    // is unknown.
    const char* systems;

    friend void PrintTo(const GsaCase& c, std::ostream* os) { *os << c.name; }
};

class GsaSystemsTest : public ::testing::TestWithParam<GsaCase>
{
};

TEST_P(GsaSystemsTest, NamesTheSystemsInUse)
{
    const std::optional<nmea::NmeaSentence> sentence = nmea::NmeaSentence::Read(GetParam().sentence);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(sentence);
    EXPECT_EQ(nmea::GsaSystems(*sentence).Text(), QString::fromLatin1(GetParam().systems));
}

// The checksums were computed apart from the code under test.
INSTANTIATE_TEST_SUITE_P(
    Sentences, GsaSystemsTest,
    ::testing::Values(
        GsaCase{"GpsById", "$GNGSA,A,3,02,05,12,,,,,,,,,,1.2,0.7,1.0,1*30", "GPS"},
        GsaCase{"GalileoById", "$GNGSA,A,3,07,11,,,,,,,,,,,1.2,0.7,1.0,3*31", "GAL"},
        GsaCase{"BeiDouById", "$GNGSA,A,3,19,22,,,,,,,,,,,1.2,0.7,1.0,4*39", "BDS"},
        // u-blox receivers send a GSA for each system, with no satellite for one that is not used.
        GsaCase{"SystemWithoutSatellites", "$GNGSA,A,3,,,,,,,,,,,,,1.2,0.7,1.0,2*37", ""},
        GsaCase{"UnknownId", "$GNGSA,A,3,02,05,,,,,,,,,,,1.2,0.7,1.0,9*3B", ""},
        GsaCase{"NoFix", "$GNGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9,1*0A", ""},
        GsaCase{"OldGpsTalker", "$GPGSA,A,3,02,05,12,,,,,,,,,,1.2,0.7,1.0*33", "GPS"},
        GsaCase{"OldGlonassTalker", "$GLGSA,A,3,70,71,,,,,,,,,,,1.2,0.7,1.0*2A", "GLO"},
        GsaCase{"OldBeiDouTalker", "$BDGSA,A,3,06,09,16,,,,,,,,,,1.9,1.1,1.5*27", "BDS"},
        GsaCase{"OldCombinedTalkerBySatellite", "$GNGSA,A,3,02,05,70,,,,,,,,,,1.2,0.7,1.0*29", "GPS+GLO"}),
    test::CaseName());

// Systems are added out of order on purpose, so the text can only be right if its order is fixed
// and not that of the calls.
TEST(ConstellationsTest, NamesTheSystemsInOneOrder)
{
    Constellations systems;
    EXPECT_TRUE(systems.IsEmpty());
    EXPECT_EQ(systems.Text(), QString());
    for (const GnssSystem system : {GnssSystem::BeiDou, GnssSystem::Gps, GnssSystem::Galileo}) {
        systems.Add(system);
    }
    EXPECT_EQ(systems.Text(), QStringLiteral("GPS+GAL+BDS"));

    // Adding a whole set merges it: GLO lands between GPS and GAL, which were there before it.
    Constellations others;
    others.Add(GnssSystem::NavIc);
    others.Add(GnssSystem::Qzss);
    others.Add(GnssSystem::Glonass);
    systems.Add(others);
    EXPECT_EQ(systems.Text(), QStringLiteral("GPS+GLO+GAL+BDS+QZSS+NavIC"));
}

} // namespace
