#include "platform/CredentialStore.h"

#include "CaseName.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using platform::CredentialStore;

const QByteArray kSecret = "rover:s\xC3\xA9"
                           "cret";

mode_t ModeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

class CredentialStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir m_home;
    // A directory still to be made, as the user's configuration directory is on first use.
    CredentialStore m_store{m_home.filePath(QStringLiteral("config/corvane"))};

    QByteArray Protected(QByteArrayView secret) const
    {
        const std::optional<QByteArray> stored = m_store.Protect(secret);
        EXPECT_TRUE(stored.has_value());
        return stored.value_or(QByteArray());
    }
};

TEST_F(CredentialStoreTest, KeyIsMadeOnFirstProtectionForTheUserAlone)
{
    EXPECT_EQ(m_store.Reveal(QByteArray(CredentialStore::kMarker) + QByteArray(60, 'A')), QByteArray());
    EXPECT_EQ(Protected(""), QByteArray());
    EXPECT_FALSE(QFile::exists(m_store.KeyPath()));

    const QByteArray stored = Protected(kSecret);

    EXPECT_EQ(ModeOf(m_store.KeyPath()), S_IFREG | 0600);
    EXPECT_EQ(QFile(m_store.KeyPath()).size(), 32);
    EXPECT_TRUE(stored.startsWith(CredentialStore::kMarker));
    EXPECT_FALSE(stored.contains("rover"));
    EXPECT_EQ(m_store.Reveal(stored), kSecret);
    // Each protection takes a fresh nonce; the key stays.
    const QByteArray again = Protected(kSecret);
    EXPECT_NE(again, stored);
    EXPECT_EQ(m_store.Reveal(again), kSecret);
    EXPECT_EQ(m_store.Reveal(stored), kSecret);
}

TEST_F(CredentialStoreTest, PlainValueComesBackAsItIs)
{
    EXPECT_EQ(m_store.Reveal(kSecret), kSecret);
    EXPECT_EQ(m_store.Reveal("{secret}box"), QByteArray("{secret}box"));
    EXPECT_FALSE(QFile::exists(m_store.KeyPath()));
}

// Stored values that cannot be opened with the key, made from one that can.
struct UnreadableCase
{
    const char* name;
    QByteArray (*spoil)(const QByteArray& stored);
};

void PrintTo(const UnreadableCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnreadableValueTest : public CredentialStoreTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableValueTest, ReadsEmpty)
{
    const QByteArray stored = Protected(kSecret);
    EXPECT_EQ(m_store.Reveal(GetParam().spoil(stored)), QByteArray());
}

QByteArray Payload(const QByteArray& stored)
{
    return QByteArray::fromBase64(stored.sliced(QByteArrayView(CredentialStore::kMarker).size()));
}

const UnreadableCase kUnreadableCases[] = {
    {"MarkerOnly", [](const QByteArray&) { return QByteArray(CredentialStore::kMarker); }},
    {"GarbledBase64", [](const QByteArray& s) { return s.left(s.size() - 4) + "*!?#"; }},
    {"TrailingCarriageReturn", [](const QByteArray& s) { return s + '\r'; }},
    {"ShorterThanNonceAndTag",
     [](const QByteArray& s) { return CredentialStore::kMarker + Payload(s).left(39).toBase64(); }},
    {"CipherTextChanged",
     [](const QByteArray& s) {
         QByteArray payload = Payload(s);
         payload[payload.size() - 1] = char(payload[payload.size() - 1] ^ 1);
         return CredentialStore::kMarker + payload.toBase64();
     }},
    {"OtherKey",
     [](const QByteArray&) {
         QTemporaryDir other;
         return CredentialStore(other.path()).Protect(kSecret).value_or(QByteArray());
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableValueTest, ::testing::ValuesIn(kUnreadableCases), test::CaseName());

// A key file that others may have read or made is not used; the next protection replaces it.
struct BadKeyCase
{
    const char* name;
    void (*spoil)(const QString& keyPath);
};

void PrintTo(const BadKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class BadKeyFileTest : public CredentialStoreTest, public ::testing::WithParamInterface<BadKeyCase>
{
};

TEST_P(BadKeyFileTest, IsNotUsedAndReplaced)
{
    const QByteArray before = Protected(kSecret);
    GetParam().spoil(m_store.KeyPath());

    EXPECT_EQ(m_store.Reveal(before), QByteArray());
    const QByteArray after = Protected(kSecret);
    EXPECT_EQ(ModeOf(m_store.KeyPath()), S_IFREG | 0600);
    EXPECT_EQ(QFile(m_store.KeyPath()).size(), 32);
    EXPECT_EQ(m_store.Reveal(after), kSecret);
}

void Chmod(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

const BadKeyCase kBadKeyCases[] = {
    {"ReadableByOthers", [](const QString& path) { Chmod(path, 0644); }},
    {"ReadableByGroup", [](const QString& path) { Chmod(path, 0640); }},
    {"Shorter", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 31)); }},
    {"Longer", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 33)); }},
    {"Link",
     [](const QString& path) {
         ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".real")));
         ASSERT_TRUE(QFile::link(path + QStringLiteral(".real"), path));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadKeyFileTest, ::testing::ValuesIn(kBadKeyCases), test::CaseName());

} // namespace
