#pragma once

#include <QString>

#include <cstdint>
#include <mutex>

// The one serial port towards the receiver. The class never locks by itself: callers take m_lock.
class CSerialPort
{
public:
    static constexpr int32_t kBufferSize = 10000;

    CSerialPort() = default;
    ~CSerialPort();

    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    bool Open();
    bool Close();
    bool WriteByte(char byte);
    int32_t WriteBuffer();
    int32_t Read(char* destination, int32_t maximum);
    int32_t BytesInQueue();
    bool PurgeReceive();
    bool ProbePort(const QString& deviceName);
    bool FindFirstPort();
    void SetParameters(const QString& name, int32_t portNumber, int32_t baudRate, int32_t dataBits,
                       int32_t parity, int32_t stopBits);

    std::mutex m_lock;
    char m_buffer[kBufferSize] = {};
    int32_t m_length = 0;
    QString m_name;
    int32_t m_portNumber = 0;
    int32_t m_baudRate = 0;
    int32_t m_dataBits = 0;
    int32_t m_parity = 0;
    int32_t m_stopBits = 0;
    bool m_isOpen = false;
};
