#include "TCPSocket.h"

#include <unistd.h>

TCPSocket::TCPSocket() = default;

TCPSocket::~TCPSocket()
{
    CloseSocket();
}

bool TCPSocket::CreateSocket(const char*, int32_t)
{
    return false;
}

bool TCPSocket::ConnectSocket(const char*, int32_t)
{
    return false;
}

void TCPSocket::CloseSocket()
{
    const int fd = m_socket.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
    m_connected = false;
}

bool TCPSocket::recvMsg()
{
    return false;
}

bool TCPSocket::sendMsg()
{
    return false;
}

bool TCPSocket::sendData(const char*, int32_t)
{
    return false;
}

bool TCPSocket::SetNonBlocking()
{
    return false;
}

bool TCPSocket::WaitReadable(int32_t)
{
    return false;
}

bool TCPSocket::WaitConnected(int32_t)
{
    return false;
}
