/*
 * Reads process figures from /proc: descriptors and threads by counting directory entries, memory
 * by searching the status text for a named field.
 */
#include "ProcessResources.h"

#include <QDir>
#include <QFile>

namespace test {
namespace {

// QDir::System lists the links to sockets and pipes, which point at nothing on disk.
int Entries(const QString& directory)
{
    return static_cast<int>(
        QDir(directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace

int OpenDescriptors()
{
    return Entries(QStringLiteral("/proc/self/fd")) - 1;
}

int Threads()
{
    return Entries(QStringLiteral("/proc/self/task"));
}

long long StatusKiB(const char* field, long long pid)
{
    QFile file(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    // The colon makes the whole field name match, not just its beginning.
    const QByteArray prefix = QByteArray(field) + ':';
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        if (line.startsWith(prefix)) {
            // For "VmRSS:", a rest of " 5120 kB" is trimmed, split at the space and returned as
            // 5120.
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace test
