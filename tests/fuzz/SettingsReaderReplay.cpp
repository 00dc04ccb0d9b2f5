#include "app/SettingsFile.h"
#include "platform/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The reader over any bytes: it must neither crash nor read or write out of bounds, which the
// sanitizer builds check. The same entry point serves a coverage-guided fuzzer.
void ReadSettingsFrom(QByteArrayView bytes, const platform::CredentialStore& credentials)
{
    SettingsValues values;
    static_cast<void>(
        ParseSettings(bytes.first(std::min(bytes.size(), kSettingsReadLimit)), values, credentials));
}

QList<QByteArray> Seeds()
{
    QList<QByteArray> seeds;
    const QDir directory(QStringLiteral(CORVANE_SETTINGS_SEEDS));
    for (const QString& name : directory.entryList(QDir::Files, QDir::Name)) {
        QFile file(directory.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            seeds << file.readAll();
        }
    }
    return seeds;
}

TEST(SettingsReaderReplay, SeedsTheirPrefixesAndBitFlipsAreReadSafely)
{
    QTemporaryDir keys;
    const platform::CredentialStore credentials(keys.path());
    const QList<QByteArray> seeds = Seeds();
    ASSERT_FALSE(seeds.isEmpty());
    for (const QByteArray& seed : seeds) {
        for (qsizetype length = 0; length <= seed.size(); ++length) {
            ReadSettingsFrom(QByteArrayView(seed).first(length), credentials);
        }
        for (qsizetype bit = 0; bit < seed.size() * 8; ++bit) {
            QByteArray flipped = seed;
            flipped[bit / 8] = static_cast<char>(flipped[bit / 8] ^ (1 << (bit % 8)));
            ReadSettingsFrom(flipped, credentials);
        }
    }
}

} // namespace
