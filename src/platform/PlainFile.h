#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// What stands at `path` when it is not a plain file that the program may read or replace, as
// "is a FIFO" or "is a link to /dev/null, a character device"; empty when it is a plain file (a
// link to one counts as one: users link their files on purpose) or when nothing stands there, or
// when the system does not say (the open then tells).
QString NotPlainFileReason(const QString& path);

struct PlainFileRead
{
    enum class Result
    {
        Read,
        CannotOpen, // nothing there, or no access: `reason` says which
        NotPlain,   // `reason` is NotPlainFileReason's
        TooLarge,   // more than the limit
        Failed,     // opened, but a read failed
    };
    Result result = Result::CannotOpen;
    QByteArray bytes;
    QString reason;
};

// The plain file at `path` opened for reading: its descriptor (close-on-exec, non-blocking, the
// caller's to close), or -1 with `result` and `reason` filled in as ReadPlainFile says them. Only a
// plain file is opened: the open of a FIFO would wait for a writer, and a device may act on it.
int OpenPlainFile(const QString& path, PlainFileRead& failure);

// Reads from `fd` until `size` bytes came or the file ended: the count, or -1 with errno telling
// the error.
qint64 ReadFully(int fd, char* buffer, qint64 size);

// The whole plain file at `path`, when it holds no more than `limit` bytes. Anything else that
// stands there is not opened: the open of a FIFO would wait for a writer, and a device may act
// on being opened.
PlainFileRead ReadPlainFile(const QString& path, qsizetype limit);

} // namespace platform
