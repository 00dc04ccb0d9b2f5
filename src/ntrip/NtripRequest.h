#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Whether the mount point's bytes can stand in a request line as they are: a control character
// (carriage return and line feed among them), a blank or DEL would end the line or add header
// lines of the sender's choosing, and a mount point comes from a downloaded source table. The
// bytes are read as UTF-8; bytes that are no UTF-8 (a table in Latin-1) are sent as they stand.
bool IsSendableMountPoint(QByteArrayView mountPoint);

// The request for the bytes of `mountPoint` (empty: the caster's source table), with Basic
// authentication when `userPassword` is not empty. Nothing when the mount point cannot be sent
// or the request would not fit in `limit` bytes.
std::optional<QByteArray> BuildNtripRequest(QByteArrayView mountPoint, const QString& userPassword,
                                            qsizetype limit);
