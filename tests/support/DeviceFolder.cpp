/*
 * Builds device entries inside a temporary directory. The makers first create the folders above
 * the entry, then the entry itself, and return false as soon as either step fails.
 */
#include "DeviceFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace test {
namespace {

bool MakeParent(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).path());
}

} // namespace

QString DeviceFolder::Path(const QString& name) const
{
    return name.isEmpty() ? m_directory.path() : m_directory.filePath(name);
}

bool DeviceFolder::Link(const QString& name, const QString& target) const
{
    // QFile::link does not replace an existing entry, so a name that is already taken gives false.
    return MakeParent(Path(name)) && QFile::link(target, Path(name));
}

bool DeviceFolder::LinkToNothing(const QString& name) const
{
    return Link(name, Path(QStringLiteral("no-such-device")));
}

bool DeviceFolder::PlainFile(const QString& name) const
{
    QFile file(Path(name));
    return MakeParent(Path(name)) && file.open(QIODevice::WriteOnly) && file.write("not a device\n") > 0;
}

} // namespace test
