/*
 * Asks access() about the file itself if it exists, otherwise about its directory.
 */
#include "WritableFile.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace platform {
namespace {

bool Accessible(const QString& path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

bool CanWriteFile(const QString& path)
{
    const QFileInfo file(path);
    if (file.exists()) {
        return file.isFile() && Accessible(path, W_OK);
    }
    // Creating a file needs both write and search permission on the directory.
    return Accessible(file.absolutePath(), W_OK | X_OK);
}

} // namespace platform
