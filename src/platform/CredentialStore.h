#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// What the store made of a secret or a stored form: the result, or why there is none. The reason is
// one clause for the user, such as "the credential key /home/u/.config/corvane/credential.key is
// 31 bytes long, not 32"; it never holds the secret.
struct CredentialResult
{
    QByteArray value;
    QString failure;

    [[nodiscard]] bool Ok() const { return failure.isEmpty(); }
};

// Keeps a secret of the user's (the caster credential) out of the clear in a text file: the stored
// form is a marker followed by the Base64 of a nonce and the libsodium secret box of the secret,
// sealed with a random key that only this user can read. The key lives in a file of mode 0600,
// made on the first protection.
class CredentialStore
{
public:
    // The key is kept in `directory`; an empty text means KeyDirectory().
    explicit CredentialStore(QString directory = {});

    // The stored form of `secret`: empty for an empty secret, otherwise the marker and the sealed
    // secret. A failure, and no value, when no usable key can be had, so that the caller never falls
    // back to the clear.
    [[nodiscard]] CredentialResult Protect(QByteArrayView secret) const;

    // The secret behind a stored form. A value without the marker is a plain secret and comes back
    // as it is; a marked value that cannot be opened (another user's or a lost key, garbled text)
    // comes back empty, with the reason.
    [[nodiscard]] CredentialResult Reveal(QByteArrayView stored) const;

    static bool IsProtected(QByteArrayView stored);
    QString KeyPath() const;

    // The user's configuration directory of the program, unless OverrideKeyDirectory() names another.
    static QString KeyDirectory();
    // For tests, which keep their keys out of the user's directory; an empty text goes back.
    static void OverrideKeyDirectory(const QString& directory);

    static constexpr char kMarker[] = "{secretbox}";

private:
    // The key's directory: the one given, else KeyDirectory().
    QString Directory() const;

    QString m_directory;
};

} // namespace platform
