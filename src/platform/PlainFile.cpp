/*
 * Reads a plain file whole, up to a limit, and words the reason when something else stands at its
 * path. ReadPlainFile gets its descriptor from OpenPlainFile, which asks NotPlainFileReason by
 * path before the open and checks the descriptor after it; ReadFully then fills the buffer. A
 * failure comes back as a PlainFileRead with a result and a reason but no bytes.
 */
#include "PlainFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode)) {
        return QStringLiteral("a directory");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISCHR(mode)) {
        return QStringLiteral("a character device");
    }
    if (S_ISBLK(mode)) {
        return QStringLiteral("a block device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("no plain file");
}

// "is a FIFO", or, through a link, "is a link to /dev/null, a character device".
QString Reason(const QString& path, const QString& kind)
{
    const QString target = QFile::symLinkTarget(path);
    return target.isEmpty() ? QStringLiteral("is ") + kind
                            : QStringLiteral("is a link to ") + target + QStringLiteral(", ") + kind;
}

} // namespace

QString NotPlainFileReason(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) == 0) {
        return S_ISREG(info.st_mode) ? QString() : Reason(path, KindOf(info.st_mode));
    }
    const int error = errno;
    if (error == ELOOP) {
        return QStringLiteral("is a link that leads back to itself");
    }
    struct stat link = {};
    // stat follows links and lstat does not, so a name that only lstat finds is a link whose
    // target is missing, worded as "is a link to /a/b, which does not exist".
    if (error == ENOENT && ::lstat(name.constData(), &link) == 0) {
        return Reason(path, QStringLiteral("which does not exist"));
    }
    return {};
}

int OpenPlainFile(const QString& path, PlainFileRead& failure)
{
    if (QString reason = NotPlainFileReason(path); !reason.isEmpty()) {
        failure = {PlainFileRead::Result::NotPlain, {}, reason};
        return -1;
    }
    // Without waiting, should a FIFO have taken the file's place since.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = {PlainFileRead::Result::CannotOpen, {}, ErrnoText(errno)};
        return -1;
    }
    struct stat info = {};
    // The path may name another file by now than at the check above, so the opened descriptor
    // itself is asked.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        failure = {PlainFileRead::Result::NotPlain, {}, Reason(path, KindOf(info.st_mode))};
        return -1;
    }
    return fd;
}

qint64 ReadFully(int fd, char* buffer, qint64 size)
{
    qint64 count = 0;
    while (count < size) {
        const ssize_t n = ::read(fd, buffer + count, static_cast<size_t>(size - count));
        // A signal that came before any data is no failure: the same request is made again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        count += n;
    }
    return count;
}

PlainFileRead ReadPlainFile(const QString& path, qsizetype limit)
{
    PlainFileRead read;
    const int fd = OpenPlainFile(path, read);
    if (fd < 0) {
        return read;
    }
    // One byte more than the limit tells a file that is too large, also one that grows meanwhile.
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    const qint64 size = ReadFully(fd, bytes.data(), bytes.size());
    // Kept before the close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (size < 0) {
        return {PlainFileRead::Result::Failed, {}, ErrnoText(error)};
    }
    // With a limit of 10 the buffer takes 11 bytes: a file of 10 gives a size of 10 and passes, a
    // longer one gives 11 and ends here.
    if (size > limit) {
        return {PlainFileRead::Result::TooLarge, {}, QStringLiteral("holds more than %1 bytes").arg(limit)};
    }
    bytes.truncate(size);
    return {PlainFileRead::Result::Read, bytes, {}};
}

} // namespace platform
