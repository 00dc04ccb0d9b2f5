#include "CSerialPort.h"

CSerialPort::~CSerialPort()
{
    Close();
}

bool CSerialPort::Open()
{
    return false;
}

bool CSerialPort::Close()
{
    m_isOpen = false;
    return true;
}

bool CSerialPort::WriteByte(char)
{
    return true;
}

int32_t CSerialPort::WriteBuffer()
{
    return 0;
}

int32_t CSerialPort::Read(char*, int32_t)
{
    return 0;
}

int32_t CSerialPort::BytesInQueue()
{
    return 0;
}

bool CSerialPort::PurgeReceive()
{
    return false;
}

bool CSerialPort::ProbePort(const QString&)
{
    return false;
}

bool CSerialPort::FindFirstPort()
{
    return true;
}

void CSerialPort::SetParameters(const QString& name, int32_t portNumber, int32_t baudRate, int32_t dataBits,
                                int32_t parity, int32_t stopBits)
{
    m_name = name;
    m_portNumber = portNumber;
    m_baudRate = baudRate;
    m_dataBits = dataBits;
    m_parity = parity;
    m_stopBits = stopBits;
}
