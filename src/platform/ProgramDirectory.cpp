/*
 * Answers with the override while one is set, otherwise with Qt's application directory; one mutex
 * guards the override against threads that ask while it changes.
 */
#include "ProgramDirectory.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

namespace platform {
namespace {

QMutex overrideMutex;
QString overrideDirectory;

} // namespace

QString ProgramDirectory()
{
    {
        QMutexLocker lock(&overrideMutex);
        if (!overrideDirectory.isEmpty()) {
            return overrideDirectory;
        }
    }
    // Qt gives this path without a trailing separator.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

void OverrideProgramDirectory(const QString& directory)
{
    QMutexLocker lock(&overrideMutex);
    overrideDirectory = directory;
}

} // namespace platform
