#include "Seeds.h"
#include "SourceTableFuzz.h"
#include "sourcetable/SourceTableParser.h"

#include <gtest/gtest.h>

namespace {

QList<test::Seed> Seeds()
{
    return test::ReadSeeds(QStringLiteral(CORVANE_SOURCETABLE_SEEDS));
}

// Every byte of a seed that fits one chunk; of a longer one only the bytes near a chunk boundary,
// where a flipped separator or line feed changes what the join buffer has to take. The bytes
// between are lines like those of the smaller seeds, and the replay takes long enough under the
// sanitizers as it is.
bool IsFlipped(qsizetype seedSize, qsizetype byte)
{
    constexpr qsizetype kNearBoundary = 256;
    const qsizetype offset = byte % kChunkSize;
    return seedSize <= kChunkSize || offset < kNearBoundary || offset >= kChunkSize - kNearBoundary;
}

::testing::AssertionResult ParsesSoundly(QByteArrayView bytes)
{
    const QString problem = FuzzSourceTable(bytes);
    if (problem.isEmpty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << problem.toStdString();
}

// Each seed, every prefix of it and the one-bit changes of it; the first input that fails ends the
// test, so that one fault does not bury the report under thousands like it.
TEST(SourceTableReplay, SeedsTheirPrefixesAndBitFlipsParseSoundly)
{
    const QList<test::Seed> seeds = Seeds();
    ASSERT_FALSE(seeds.isEmpty());
    for (const auto& [name, seed] : seeds) {
        for (qsizetype length = 0; length <= seed.size(); ++length) {
            ASSERT_TRUE(ParsesSoundly(QByteArrayView(seed).first(length)))
                << name << " cut to " << length << " bytes";
        }
        for (qsizetype bit = 0; bit < seed.size() * 8; ++bit) {
            if (!IsFlipped(seed.size(), bit / 8)) {
                continue;
            }
            QByteArray flipped = seed;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
            ASSERT_TRUE(ParsesSoundly(flipped)) << name << " with bit " << bit << " flipped";
        }
    }
}

} // namespace
