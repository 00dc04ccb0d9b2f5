#pragma once

#include <QString>

// Status texts that more than one handler shows.
inline const QString kConnectionFailed = QStringLiteral("ERROR: Connection to Server failed.");
inline const QString kUnsendableMountPoint =
    QStringLiteral("ERROR: The mount point holds a blank or a control character; it is not sent.");
