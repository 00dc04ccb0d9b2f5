#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The request for `mountPoint` (empty: the caster's source table), with Basic authentication
// when `userPassword` is not empty. Nothing when it would not fit in `limit` bytes.
std::optional<QByteArray> BuildNtripRequest(const QString& mountPoint, const QString& userPassword,
                                            qsizetype limit);
