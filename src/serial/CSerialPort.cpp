#include "CSerialPort.h"

#include "SerialDevice.h"
#include "SerialLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// How long one byte may wait for room in the output queue before it is given up.
constexpr std::chrono::milliseconds kWriteTimeout = 5000ms;

ssize_t WriteOnce(int fd, char byte)
{
    ssize_t written = 0;
    do {
        written = ::write(fd, &byte, 1);
    } while (written < 0 && errno == EINTR);
    return written;
}

// The low byte of a setting is what the line gets.
int LowByte(int32_t value)
{
    return static_cast<uint8_t>(value);
}

} // namespace

CSerialPort::CSerialPort() : m_wakeUp(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CSerialPort::~CSerialPort()
{
    Close();
    if (m_wakeUp >= 0) {
        ::close(m_wakeUp);
    }
}

bool CSerialPort::Open()
{
    if (m_isOpen) {
        return true;
    }
    m_interrupted = false;
    uint64_t pending = 0;
    [[maybe_unused]] const ssize_t drained = ::read(m_wakeUp, &pending, sizeof pending);

    const int fd = serial::OpenExclusive(QStringLiteral("COM%1:").arg(m_portNumber));
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    // Without a queue size to set on Linux, the line settings are the whole configuration.
    const serial::LineSettings settings{m_baudRate, LowByte(m_dataBits), LowByte(m_parity),
                                        LowByte(m_stopBits)};
    if (!serial::ConfigureLine(fd, settings)) {
        m_lastError = errno;
        serial::CloseExclusive(fd);
        return false;
    }
    m_hPort = fd;
    m_isOpen = true;
    m_lastError = 0;
    return true;
}

bool CSerialPort::Close()
{
    std::lock_guard guard(m_handleGuard);
    m_isOpen = false;
    const int fd = m_hPort.exchange(-1);
    if (fd >= 0) {
        serial::CloseExclusive(fd);
    }
    return true;
}

bool CSerialPort::WriteByte(char byte)
{
    const int fd = m_hPort;
    if (WriteOnce(fd, byte) == 1 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        return true;
    }
    pollfd waits[] = {{fd, POLLOUT, 0}, {m_wakeUp, POLLIN, 0}};
    ::poll(waits, std::size(waits), static_cast<int>(kWriteTimeout.count()));
    if (!m_interrupted) {
        WriteOnce(fd, byte);
    }
    return true;
}

int32_t CSerialPort::WriteBuffer()
{
    if (!m_isOpen || m_hPort < 0) {
        return 0;
    }
    int32_t i = 0;
    for (; i < m_length && !m_interrupted; ++i) {
        WriteByte(m_buffer[i]);
    }
    return i;
}

int32_t CSerialPort::Read(char* destination, int32_t maximum)
{
    const int fd = m_hPort;
    if (!m_isOpen || fd < 0) {
        return 0;
    }
    const int32_t count = std::min(QueuedBytes(fd), maximum);
    if (count <= 0) {
        return 0;
    }
    const ssize_t read = ::read(fd, destination, static_cast<size_t>(count));
    return read > 0 ? static_cast<int32_t>(read) : 0;
}

int32_t CSerialPort::BytesInQueue()
{
    std::lock_guard guard(m_handleGuard);
    const int fd = m_hPort;
    if (!m_isOpen || fd < 0) {
        return 0;
    }
    return QueuedBytes(fd);
}

bool CSerialPort::PurgeReceive()
{
    std::lock_guard guard(m_handleGuard);
    const int fd = m_hPort;
    if (!m_isOpen || fd < 0) {
        return false;
    }
    return ::tcflush(fd, TCIFLUSH) == 0;
}

bool CSerialPort::ProbePort(const QString& deviceName)
{
    if (!serial::CanOpenExclusive(deviceName)) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool CSerialPort::FindFirstPort()
{
    for (int32_t n = 1; n <= 12; ++n) {
        const QString deviceName = QStringLiteral("COM%1:").arg(n);
        if (ProbePort(deviceName)) {
            m_name = deviceName;
            m_portNumber = n;
            break;
        }
    }
    m_baudRate = 4800;
    m_dataBits = 8;
    m_parity = 0;
    m_stopBits = 0;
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

void CSerialPort::Interrupt()
{
    m_interrupted = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeUp, &one, sizeof one);
}

int CSerialPort::QueuedBytes(int fd) const
{
    int queued = 0;
    return ::ioctl(fd, FIONREAD, &queued) == 0 ? queued : 0;
}
