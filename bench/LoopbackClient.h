#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bench {

// How a client's connection is shaped.
enum class ClientLink
{
    // Loopback's own: segments of 64 kB, and megabytes of buffer in the kernel on both sides.
    Loopback,
    // What a client on another computer gets over Ethernet: its segment size, and a small receive
    // buffer, so that the kernel holds tens of kilobytes for it rather than megabytes and what a
    // server keeps for it decides when it is behind.
    Ethernet,
};

// A socket connected to 127.0.0.1:`port`, or -1 when nothing accepts there (yet).
inline int ConnectToLoopback(quint16 port, ClientLink link)
{
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) {
        return -1;
    }
    if (link == ClientLink::Ethernet) {
        // Both are settled in the handshake, so they must be set before it.
        const int segment = 1448;
        const int receiveBuffer = 4096;
        setsockopt(client, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
        setsockopt(client, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(client);
        return -1;
    }
    return client;
}

} // namespace bench
