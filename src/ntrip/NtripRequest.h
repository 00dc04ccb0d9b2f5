#pragma once

#include "ntrip/NtripProtocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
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

// The caster as NTRIP 2.0's Host line names it: the host as the user typed it, and the port.
struct CasterHost
{
    QString host; // an IPv6 address without brackets, which the Host line puts around it
    int32_t port = 0;
};

// The request in `protocol`. NTRIP 1.0's is the one above; NTRIP 2.0's (plain or over TLS) is an
// HTTP/1.1 request with the lines that 2.0 adds: "Host: HOST:PORT" (an IPv6 address in brackets;
// the port always, as the caster's is rarely HTTP's default) and "Ntrip-Version: Ntrip/2.0".
// Nothing as above, and also when the host would break its line.
std::optional<QByteArray> BuildNtripRequest(NtripProtocol protocol, const CasterHost& caster,
                                            QByteArrayView mountPoint, const QString& userPassword,
                                            qsizetype limit);
