#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

// Whether `mountPoint` can stand in a request line as it is: a control character (carriage
// return and line feed among them), a blank or DEL would end the line or add header lines of
// the sender's choosing, and a mount point comes from a downloaded source table.
bool IsSendableMountPoint(QStringView mountPoint);

// The request for `mountPoint` (empty: the caster's source table), with Basic authentication
// when `userPassword` is not empty. Nothing when the mount point cannot be sent or the request
// would not fit in `limit` bytes.
std::optional<QByteArray> BuildNtripRequest(const QString& mountPoint, const QString& userPassword,
                                            qsizetype limit);
