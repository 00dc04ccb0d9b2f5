#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>

// The one TCP connection to the caster. Its buffer carries the request, the reply, each stream
// chunk and the position sentence in turn. The class never locks by itself: callers take m_lock.
class TCPSocket
{
public:
    static constexpr int32_t kBufferSize = 10000;

    TCPSocket();
    virtual ~TCPSocket();

    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    bool CreateSocket(const char* host, int32_t port);
    bool ConnectSocket(const char* host, int32_t port);
    void CloseSocket();
    bool recvMsg();
    bool sendMsg();
    bool sendData(const char* data, int32_t length);
    bool SetNonBlocking();
    bool WaitReadable(int32_t seconds);
    bool WaitConnected(int32_t seconds);

    std::atomic<int> m_socket{-1};
    sockaddr_in m_serverAddr{};
    char m_buffer[kBufferSize + 1] = {};
    int32_t m_length = 0;
    std::atomic<bool> m_connected{false};
    std::mutex m_lock;
};
