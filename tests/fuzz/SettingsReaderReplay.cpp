#include "Seeds.h"
#include "SettingsReaderFuzz.h"
#include "app/SettingsValuesPrinter.h"
#include "platform/CredentialStore.h"
#include "settings/SettingsCheck.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QList<test::Seed> Seeds()
{
    return test::ReadSeeds(QStringLiteral(CORVANE_SETTINGS_SEEDS));
}

::testing::AssertionResult ReadsBackTheSame(QByteArrayView bytes,
                                            const platform::CredentialStore& credentials)
{
    // The service's strict check reads the same bytes; it must come back on any of them.
    static_cast<void>(FindSettingsFault(bytes, credentials));
    const SettingsRoundTrip trip = FuzzSettingsReader(bytes, credentials);
    if (trip.readBack == trip.kept && trip.problems.isEmpty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "kept " << ::testing::PrintToString(trip.kept) << "\nread back "
           << ::testing::PrintToString(trip.readBack) << "\nsaid " << trip.problems.join(u'|').toStdString();
}

// Each seed, every prefix of it and every one-bit change of it; the first input that fails ends the
// test, so that one fault does not bury the report under thousands like it.
TEST(SettingsReaderReplay, SeedsTheirPrefixesAndBitFlipsReadBackTheSame)
{
    QTemporaryDir keys;
    ASSERT_TRUE(keys.isValid());
    const platform::CredentialStore credentials(keys.path());
    const QList<test::Seed> seeds = Seeds();
    ASSERT_FALSE(seeds.isEmpty());
    for (const auto& [name, seed] : seeds) {
        for (qsizetype length = 0; length <= seed.size(); ++length) {
            ASSERT_TRUE(ReadsBackTheSame(QByteArrayView(seed).first(length), credentials))
                << name << " cut to " << length << " bytes";
        }
        for (qsizetype bit = 0; bit < seed.size() * 8; ++bit) {
            QByteArray flipped = seed;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
            ASSERT_TRUE(ReadsBackTheSame(flipped, credentials)) << name << " with bit " << bit << " flipped";
        }
    }
}

} // namespace
