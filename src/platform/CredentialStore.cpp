#include "CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstdlib>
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

// A key is used only from this user's own regular file that nobody else may read and that holds
// exactly one key: any other file may have been read or planted by someone else. The open neither
// follows a link nor waits on a pipe put in the key's place.
KeyState LoadKey(const QByteArray& path, Key& key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? KeyState::Absent : KeyState::Unusable;
    }
    struct stat info = {};
    const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                        (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 &&
                        info.st_size == static_cast<off_t>(key.bytes.size()) && ReadWhole(fd, key);
    ::close(fd);
    return usable ? KeyState::Usable : KeyState::Unusable;
}

// The key is written to a file that mkostemp makes with mode 0600, and only then given its name,
// so that the key file is never readable by others nor seen half written. A fresh key is linked,
// which never replaces a key that another instance placed meanwhile; an unusable one is renamed over.
bool CreateKey(const QString& directory, const QByteArray& path, bool replace, Key& key)
{
    if (!QDir().mkpath(directory)) {
        return false;
    }
    QByteArray temporary = QFile::encodeName(directory + QStringLiteral("/.credential.key.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    randombytes_buf(key.bytes.data(), key.bytes.size());
    bool written = WriteWhole(fd, key) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    const bool placed = written && (replace ? ::rename(temporary.constData(), path.constData())
                                            : ::link(temporary.constData(), path.constData())) == 0;
    if (!placed || !replace) {
        ::unlink(temporary.constData());
    }
    return placed;
}

const unsigned char* Bytes(const char* data)
{
    return reinterpret_cast<const unsigned char*>(data);
}

} // namespace

CredentialStore::CredentialStore(QString directory)
    : m_directory(directory.isEmpty() ? KeyDirectory() : std::move(directory))
{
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
    return m_directory.isEmpty() ? QString() : m_directory + QLatin1Char('/') + kKeyFileName;
}

bool CredentialStore::IsProtected(QByteArrayView stored)
{
    return stored.startsWith(QByteArrayView(kMarker));
}

std::optional<QByteArray> CredentialStore::Protect(QByteArrayView secret) const
{
    if (secret.isEmpty()) {
        return QByteArray();
    }
    const QString keyPath = KeyPath();
    if (keyPath.isEmpty() || !SodiumReady()) {
        return std::nullopt;
    }
    const QByteArray path = QFile::encodeName(keyPath);
    Key key;
    const KeyState state = LoadKey(path, key);
    if (state != KeyState::Usable && !CreateKey(m_directory, path, state == KeyState::Unusable, key) &&
        LoadKey(path, key) != KeyState::Usable) {
        return std::nullopt;
    }

    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(),
                   Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, Bytes(secret.data()),
                          static_cast<unsigned long long>(secret.size()), nonce, key.bytes.data());
    return QByteArray(kMarker) + box.toBase64();
}

QByteArray CredentialStore::Reveal(QByteArrayView stored) const
{
    if (!IsProtected(stored)) {
        return stored.toByteArray();
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.sliced(QByteArrayView(kMarker).size()).toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    const QString keyPath = KeyPath();
    if (!decoded || decoded.decoded.size() < overhead || keyPath.isEmpty() || !SodiumReady()) {
        return {};
    }
    Key key;
    if (LoadKey(QFile::encodeName(keyPath), key) != KeyState::Usable) {
        return {};
    }
    const QByteArray& box = decoded.decoded;
    const unsigned char* nonce = Bytes(box.constData());
    QByteArray secret(box.size() - overhead, Qt::Uninitialized);
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(secret.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES),
                                   nonce, key.bytes.data()) != 0) {
        return {};
    }
    return secret;
}

} // namespace platform
