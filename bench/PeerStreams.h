#pragma once

#include "ServiceFolder.h"

#include <QString>
#include <QtGlobal>

// How the other relay programs name the streams between the benchmarks' caster and receiver.
namespace bench {

// The caster's stream on 127.0.0.1:`port`, as str2str and gpsd take it.
inline QString CasterUrl(quint16 port)
{
    return QStringLiteral("ntrip://bench:bench@127.0.0.1:%1/%2").arg(port).arg(kMountPoint);
}

// str2str's output to the pseudo-terminal `slave`: its serial paths name the device below /dev.
inline QString Str2strSerialOutput(const QString& slave)
{
    const QString device = slave.startsWith(QLatin1String("/dev/")) ? slave.mid(5) : slave;
    return QStringLiteral("serial://%1:115200:8:n:1:off").arg(device);
}

} // namespace bench
