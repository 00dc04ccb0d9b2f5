/*
 * Checks how a secret is sealed under a key file and opened again, with real files in a temporary
 * directory. Protected() and Revealed() expect success, so tests of a failure call the store
 * itself and look at its result. The parameterised suites first seal a secret, which also makes
 * the key, and then let the case's function spoil the stored value or the key file.
 */
#include "platform/CredentialStore.h"

#include "CaseName.h"
#include "RefusedKeys.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::CredentialResult;
using platform::CredentialStore;

// The literal is split because a hex escape takes in every hex digit that follows, and the c of
// "cret" is one. The two escaped bytes are one UTF-8 character, so the secret is not plain ASCII.
const QByteArray kSecret = "rover:s\xC3\xA9"
                           "cret";

mode_t ModeOf(const QString& path)
{
    struct stat info = {};
    // lstat does not follow a symbolic link, so a link in the key's place shows as a link. A path
    // that cannot be read gives 0, which has no file type bits.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

uid_t OwnerOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : test::kNobody;
}

class CredentialStoreTest : public ::testing::Test
{
protected:
    // Must stay declared before m_store, whose initialiser takes its path from here.
    QTemporaryDir m_home;
    // A directory still to be made, as the user's configuration directory is on first use.
    CredentialStore m_store{m_home.filePath(QStringLiteral("config/corvane"))};

    QByteArray Protected(QByteArrayView secret) const
    {
        const CredentialResult stored = m_store.Protect(secret);
        EXPECT_EQ(stored.failure, QString());
        return stored.value;
    }

    QByteArray Revealed(QByteArrayView stored) const
    {
        const CredentialResult secret = m_store.Reveal(stored);
        EXPECT_EQ(secret.failure, QString());
        return secret.value;
    }

    QString KeyFailure(const char* problem) const
    {
        return QStringLiteral("the credential key ") + m_store.KeyPath() + QLatin1Char(' ') +
               QLatin1String(problem);
    }
};

TEST_F(CredentialStoreTest, KeyIsMadeOnFirstProtectionForTheUserAlone)
{
    // Sixty base64 letters decode to 45 bytes, more than the 39 of the too short case below, so
    // the failure reported is the missing key and not a damaged value.
    const CredentialResult beforeKey =
        m_store.Reveal(QByteArray(CredentialStore::kMarker) + QByteArray(60, 'A'));
    EXPECT_EQ(beforeKey.value, QByteArray());
    EXPECT_EQ(beforeKey.failure, KeyFailure("does not exist"));
    // An empty secret is stored as an empty value and makes no key file.
    EXPECT_EQ(Protected(""), QByteArray());
    EXPECT_FALSE(QFile::exists(m_store.KeyPath()));

    const QByteArray stored = Protected(kSecret);

    // The whole mode is compared: a regular file, with no access for group or others.
    EXPECT_EQ(ModeOf(m_store.KeyPath()), S_IFREG | 0600);
    EXPECT_EQ(QFile(m_store.KeyPath()).size(), 32);
    EXPECT_TRUE(stored.startsWith(CredentialStore::kMarker));
    EXPECT_FALSE(stored.contains("rover"));
    EXPECT_EQ(Revealed(stored), kSecret);
    // Each protection takes a fresh nonce; the key stays.
    const QByteArray again = Protected(kSecret);
    EXPECT_NE(again, stored);
    EXPECT_EQ(Revealed(again), kSecret);
    EXPECT_EQ(Revealed(stored), kSecret);
}

TEST_F(CredentialStoreTest, PlainValueComesBackAsItIs)
{
    // A value that does not start with the marker is taken as plain text, and reading it makes no
    // key.
    EXPECT_EQ(Revealed(kSecret), kSecret);
    EXPECT_EQ(Revealed("{secret}box"), QByteArray("{secret}box"));
    EXPECT_FALSE(QFile::exists(m_store.KeyPath()));
}

// Stored values that cannot be opened with the key, made from one that can.
struct UnreadableCase
{
    const char* name;
    QByteArray (*spoil)(const QByteArray& stored);
    bool keyBlamed; // the value is whole, but the key does not open it
};

void PrintTo(const UnreadableCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnreadableValueTest : public CredentialStoreTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableValueTest, ReadsEmptyWithTheReason)
{
    const QByteArray stored = Protected(kSecret);
    const CredentialResult revealed = m_store.Reveal(GetParam().spoil(stored));
    EXPECT_EQ(revealed.value, QByteArray());
    EXPECT_EQ(
        revealed.failure,
        GetParam().keyBlamed
            ? KeyFailure("does not open the stored value, which another key sealed or which was changed")
            : QStringLiteral("the stored value is damaged"));
}

QByteArray Payload(const QByteArray& stored)
{
    // sliced() needs a value at least as long as the marker, which holds for what Protect()
    // returned for a secret that is not empty.
    return QByteArray::fromBase64(stored.sliced(QByteArrayView(CredentialStore::kMarker).size()));
}

const UnreadableCase kUnreadableCases[] = {
    {"MarkerOnly", [](const QByteArray&) { return QByteArray(CredentialStore::kMarker); }, false},
    {"GarbledBase64", [](const QByteArray& s) { return s.left(s.size() - 4) + "*!?#"; }, false},
    {"TrailingCarriageReturn", [](const QByteArray& s) { return s + '\r'; }, false},
    {"ShorterThanNonceAndTag",
     [](const QByteArray& s) { return CredentialStore::kMarker + Payload(s).left(39).toBase64(); }, false},
    {"CipherTextChanged",
     [](const QByteArray& s) {
         QByteArray payload = Payload(s);
         // One flipped bit keeps the length and the base64 whole, so only the opening fails. That
         // looks the same as a wrong key, hence the shared message.
         payload[payload.size() - 1] = char(payload[payload.size() - 1] ^ 1);
         return CredentialStore::kMarker + payload.toBase64();
     },
     true},
    {"OtherKey",
     [](const QByteArray&) {
         // The other store's key goes with its directory on return; only the value sealed under it
         // is left.
         QTemporaryDir other;
         return CredentialStore(other.path()).Protect(kSecret).value;
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableValueTest, ::testing::ValuesIn(kUnreadableCases), test::CaseName());

// A key file that others may have read or made is not used; the next protection replaces it.
class RefusedKeyFileTest : public CredentialStoreTest,
                           public ::testing::WithParamInterface<test::RefusedKeyCase>
{
};

TEST_P(RefusedKeyFileTest, IsNotUsedAndReplaced)
{
    const QByteArray before = Protected(kSecret);
    GetParam().spoil(m_store.KeyPath());
    // A fatal failure or a skip in the called function ends that function alone, so the test has
    // to stop itself.
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }

    EXPECT_EQ(m_store.Reveal(before).value, QByteArray());
    // Protecting again puts a new key in place of the refused one, and the checks below hold it to
    // the same form as a first key.
    const QByteArray after = Protected(kSecret);
    EXPECT_EQ(ModeOf(m_store.KeyPath()), S_IFREG | 0600);
    EXPECT_EQ(QFile(m_store.KeyPath()).size(), 32);
    EXPECT_EQ(OwnerOf(m_store.KeyPath()), ::geteuid());
    EXPECT_EQ(Revealed(after), kSecret);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedKeyFileTest, ::testing::ValuesIn(test::kRefusedKeyCases),
                         test::CaseName());

} // namespace
