#pragma once

#include "ServiceFolder.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace bench {

// The service's folder (WriteServiceFolder), with a configuration folder of its own for the
// environment, so that no key of the run reaches the user's own.
inline bool WriteIsolatedServiceFolder(quint16 port, const QString& device, const QString& directory,
                                       QStringList& environment)
{
    environment = {QStringLiteral("XDG_CONFIG_HOME=") + QDir(directory).filePath(QStringLiteral("config"))};
    return WriteServiceFolder(port, device, directory);
}

} // namespace bench
