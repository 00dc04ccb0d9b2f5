#pragma once

#include <QString>
#include <QTemporaryDir>

namespace test {

// A folder that stands for /dev: links named as the system names serial devices, pointing at
// pseudo-terminals, plain files or nothing.
class DeviceFolder
{
public:
    bool IsValid() const { return m_directory.isValid(); }
    // The folder itself for an empty name, else `name` in it, such as "serial/by-id/usb-GNSS-if00".
    QString Path(const QString& name = QString()) const;

    // Makes `name` a link to `target`, with the folders it stands in.
    bool Link(const QString& name, const QString& target) const;
    // Makes `name` a link to nothing.
    bool LinkToNothing(const QString& name) const;
    // Makes `name` a plain file.
    bool PlainFile(const QString& name) const;

private:
    QTemporaryDir m_directory;
};

} // namespace test
