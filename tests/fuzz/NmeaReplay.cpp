#include "NmeaFuzz.h"
#include "Seeds.h"

#include <gtest/gtest.h>

namespace {

::testing::AssertionResult ReadsSoundly(QByteArrayView bytes)
{
    const QString problem = FuzzReceiverSentences(bytes);
    if (problem.isEmpty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << problem.toStdString();
}

// Each seed, every prefix of it and every one-bit change of it; the first input that fails ends the
// test, so that one fault does not bury the report under thousands like it.
TEST(NmeaReplay, SeedsTheirPrefixesAndBitFlipsReadSoundly)
{
    const QList<test::Seed> seeds = test::ReadSeeds(QStringLiteral(CORVANE_NMEA_SEEDS));
    ASSERT_FALSE(seeds.isEmpty());
    for (const auto& [name, seed] : seeds) {
        for (qsizetype length = 0; length <= seed.size(); ++length) {
            ASSERT_TRUE(ReadsSoundly(QByteArrayView(seed).first(length)))
                << name << " cut to " << length << " bytes";
        }
        for (qsizetype bit = 0; bit < seed.size() * 8; ++bit) {
            QByteArray flipped = seed;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
            ASSERT_TRUE(ReadsSoundly(flipped)) << name << " with bit " << bit << " flipped";
        }
    }
}

} // namespace
