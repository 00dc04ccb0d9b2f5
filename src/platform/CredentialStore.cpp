#include "CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

const QString kKeyFileName = QStringLiteral("credential.key");
QString overrideDirectory;

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

struct Key
{
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes{};
    Key() = default;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { sodium_memzero(bytes.data(), bytes.size()); }
};

enum class KeyState
{
    Absent,
    Unusable,
    Usable
};

// A key file as it was found; `problem` says what keeps it from use, after the file's name.
struct KeyFile
{
    KeyState state = KeyState::Absent;
    QString problem;
};

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString KeyFileFailure(const QString& keyPath, const QString& problem)
{
    return QStringLiteral("the credential key ") + keyPath + QLatin1Char(' ') + problem;
}

// Why no key can be used at all, or nothing.
QString Unready(const QString& keyPath)
{
    if (keyPath.isEmpty()) {
        return QStringLiteral("there is no configuration directory to keep a credential key in");
    }
    if (!SodiumReady()) {
        return QStringLiteral("libsodium cannot be started");
    }
    return {};
}

CredentialResult Failure(QString reason)
{
    return {QByteArray(), std::move(reason)};
}

// Moves the whole key through `transfer(data, count)`, a read or a write that may move less.
template <class Transfer> bool TransferWhole(Key& key, Transfer transfer)
{
    size_t done = 0;
    while (done < key.bytes.size()) {
        const ssize_t n = transfer(key.bytes.data() + done, key.bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadWhole(int fd, Key& key)
{
    return TransferWhole(key, [fd](unsigned char* data, size_t count) { return ::read(fd, data, count); });
}

bool WriteWhole(int fd, Key& key)
{
    return TransferWhole(key, [fd](unsigned char* data, size_t count) { return ::write(fd, data, count); });
}

// What is wrong with the open key file, or nothing once its key is read.
QString ReadKeyFrom(int fd, Key& key)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        return QStringLiteral("cannot be examined: ") + ErrnoText(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return QStringLiteral("is not a regular file");
    }
    if (info.st_uid != ::geteuid()) {
        return QStringLiteral("belongs to another user (uid %1)").arg(info.st_uid);
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return QStringLiteral("can be read or changed by other users (mode %1)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    if (info.st_size != static_cast<off_t>(key.bytes.size())) {
        return QStringLiteral("is %1 bytes long, not %2").arg(info.st_size).arg(key.bytes.size());
    }
    if (!ReadWhole(fd, key)) {
        return QStringLiteral("cannot be read whole");
    }
    return {};
}

// A key is used only from this user's own regular file that nobody else may read and that holds
// exactly one key: any other file may have been read or planted by someone else. The open neither
// follows a link nor waits on a pipe put in the key's place.
KeyFile LoadKey(const QByteArray& path, Key& key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
            return {KeyState::Absent, QStringLiteral("does not exist")};
        case ELOOP:
            return {KeyState::Unusable, QStringLiteral("is a symbolic link")};
        default:
            return {KeyState::Unusable, QStringLiteral("cannot be opened: ") + ErrnoText(errno)};
        }
    }
    QString problem = ReadKeyFrom(fd, key);
    ::close(fd);
    return {problem.isEmpty() ? KeyState::Usable : KeyState::Unusable, std::move(problem)};
}

// The key is written to a file that mkostemp makes with mode 0600, and only then given its name,
// so that the key file is never readable by others nor seen half written. A fresh key is linked,
// which never replaces a key that another instance placed meanwhile; an unusable one is renamed over.
// Gives why no key could be placed, or nothing.
QString CreateKey(const QString& directory, const QString& keyPath, bool replace, Key& key)
{
    if (!QDir().mkpath(directory)) {
        return QStringLiteral("the directory ") + directory +
               QStringLiteral(" for the credential key cannot be made");
    }
    QByteArray temporary = QFile::encodeName(directory + QStringLiteral("/.credential.key.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return QStringLiteral("no credential key can be made in ") + directory + QStringLiteral(": ") +
               ErrnoText(errno);
    }
    randombytes_buf(key.bytes.data(), key.bytes.size());
    errno = 0;
    const bool written = WriteWhole(fd, key) && ::fsync(fd) == 0;
    // A write that takes nothing leaves errno unset.
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    const QByteArray path = QFile::encodeName(keyPath);
    QString failure;
    if (error != 0) {
        failure = QStringLiteral("no credential key can be written in ") + directory + QStringLiteral(": ") +
                  ErrnoText(error);
    } else if ((replace ? ::rename(temporary.constData(), path.constData())
                        : ::link(temporary.constData(), path.constData())) != 0) {
        failure = KeyFileFailure(keyPath, QStringLiteral("cannot be put in place: ") + ErrnoText(errno));
    }
    if (!failure.isEmpty() || !replace) {
        ::unlink(temporary.constData());
    }
    return failure;
}

const unsigned char* Bytes(const char* data)
{
    return reinterpret_cast<const unsigned char*>(data);
}

} // namespace

CredentialStore::CredentialStore(QString directory) : m_directory(std::move(directory)) {}

QString CredentialStore::Directory() const
{
    // Looked up when a key is wanted, not before: a file without a protected credential never
    // asks where the user's configuration is.
    return m_directory.isEmpty() ? KeyDirectory() : m_directory;
}

QString CredentialStore::KeyDirectory()
{
    if (!overrideDirectory.isEmpty()) {
        return overrideDirectory;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void CredentialStore::OverrideKeyDirectory(const QString& directory)
{
    overrideDirectory = directory;
}

QString CredentialStore::KeyPath() const
{
    // Without a configuration directory there is no place for a key; never fall back to the root.
    const QString directory = Directory();
    return directory.isEmpty() ? QString() : directory + QLatin1Char('/') + kKeyFileName;
}

bool CredentialStore::IsProtected(QByteArrayView stored)
{
    return stored.startsWith(QByteArrayView(kMarker));
}

CredentialResult CredentialStore::Protect(QByteArrayView secret) const
{
    if (secret.isEmpty()) {
        return {};
    }
    const QString keyPath = KeyPath();
    if (const QString unready = Unready(keyPath); !unready.isEmpty()) {
        return Failure(unready);
    }
    Key key;
    const KeyFile found = LoadKey(QFile::encodeName(keyPath), key);
    if (found.state != KeyState::Usable) {
        const QString failure = CreateKey(Directory(), keyPath, found.state == KeyState::Unusable, key);
        // Another instance may have placed its key meanwhile.
        if (!failure.isEmpty() && LoadKey(QFile::encodeName(keyPath), key).state != KeyState::Usable) {
            return Failure(failure);
        }
    }

    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, Bytes(secret.data()),
                          static_cast<unsigned long long>(secret.size()), nonce, key.bytes.data());
    return {QByteArray(kMarker) + box.toBase64(), QString()};
}

CredentialResult CredentialStore::Reveal(QByteArrayView stored) const
{
    if (!IsProtected(stored)) {
        return {stored.toByteArray(), QString()};
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.sliced(QByteArrayView(kMarker).size()).toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (!decoded || decoded.decoded.size() < overhead) {
        return Failure(QStringLiteral("the stored value is damaged"));
    }
    const QString keyPath = KeyPath();
    if (const QString unready = Unready(keyPath); !unready.isEmpty()) {
        return Failure(unready);
    }
    Key key;
    if (const KeyFile found = LoadKey(QFile::encodeName(keyPath), key); found.state != KeyState::Usable) {
        return Failure(KeyFileFailure(keyPath, found.problem));
    }
    const QByteArray& box = decoded.decoded;
    const unsigned char* nonce = Bytes(box.constData());
    QByteArray secret(box.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, key.bytes.data()) != 0) {
        return Failure(KeyFileFailure(
            keyPath,
            QStringLiteral("does not open the stored value, which another key sealed or which was changed")));
    }
    return {secret, QString()};
}

} // namespace platform
