#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QtGlobal>

namespace bench {

// How many connections wait in the backlog of the TCP listener on `port` (any address) for the
// program to accept them, or -1 when nothing listens there. The kernel completes a connection
// before the program takes it, so only this tells that a server has its clients.
inline int AcceptQueueLength(quint16 port)
{
    constexpr char kListening[] = "0A";
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "sl local_address rem_address st tx_queue:rx_queue ...": a listener's rx_queue is its
        // backlog.
        file.readLine();
        for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 5 || fields[3] != kListening) {
                continue;
            }
            const QByteArray& local = fields[1];
            bool read = false;
            if (local.mid(local.lastIndexOf(':') + 1).toUInt(&read, 16) != port || !read) {
                continue;
            }
            const QByteArray& queues = fields[4];
            return static_cast<int>(queues.mid(queues.indexOf(':') + 1).toUInt(nullptr, 16));
        }
    }
    return -1;
}

} // namespace bench
