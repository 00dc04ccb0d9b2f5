#include "CSerialPort.h"

#include "ComSettings.h"
#include "SerialDevice.h"
#include "SerialLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// How long the device may take nothing while bytes wait for room before the write is given up.
// How long a write that the driver answered with 0 waits before the next one: such a driver may
// report room all the same, and asking again at once would spin until the write timeout.
constexpr std::chrono::milliseconds kNothingTakenPause = 50ms;

// The low byte of a setting is what the line gets.
int LowByte(int32_t value)
{
    return static_cast<uint8_t>(value);
}

// Why a device could not be opened: the system's words, but where they would mislead a user (a
// port that another program holds, a file that is no terminal).
QString OpenErrorText(int error)
{
    switch (error) {
    case EBUSY:
        return QStringLiteral("in use by another program");
    case ENOTTY:
        return QStringLiteral("not a serial device");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Why a line was refused: the settings that it cannot take.
QString RefusedLineText(const serial::LineSettings& line)
{
    const auto named = [](const QString& text, int code, const char* what) {
        return !text.isEmpty() ? text : QStringLiteral("%1 code %2").arg(QLatin1String(what)).arg(code);
    };
    return QStringLiteral("the line cannot take %1 baud, %2 data bits, %3, %4")
        .arg(line.baudRate)
        .arg(line.dataBits)
        .arg(named(ParityText(line.parity), line.parity, "parity"),
             named(StopBitsText(line.stopBits), line.stopBits, "stop bits"));
}

} // namespace

CSerialPort::CSerialPort()
    : m_wakeUp(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), m_nudge(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CSerialPort::~CSerialPort()
{
    Close();
    if (m_nudge >= 0) {
        ::close(m_nudge);
    }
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

    const int fd = serial::OpenExclusive(DeviceName());
    if (fd < 0) {
        const int error = errno;
        FailOpen(error, OpenErrorText(error));
        return false;
    }
    // Without a queue size to set on Linux, the line settings are the whole configuration.
    const serial::LineSettings settings{m_parameters.baudRate, LowByte(m_parameters.dataBits),
                                        LowByte(m_parameters.parity), LowByte(m_parameters.stopBits)};
    if (!serial::ConfigureLine(fd, settings)) {
        const int error = errno;
        serial::CloseExclusive(fd);
        FailOpen(error, error == EINVAL ? RefusedLineText(settings) : OpenErrorText(error));
        return false;
    }
    m_hPort = fd;
    m_isOpen = true;
    m_lastError = 0;
    m_openFailure.clear();
    return true;
}

QString CSerialPort::DeviceName() const
{
    if (!m_parameters.path.isEmpty()) {
        return m_parameters.path;
    }
    return QStringLiteral("COM%1:").arg(m_parameters.portNumber);
}

void CSerialPort::FailOpen(int error, const QString& reason)
{
    m_lastError = error;
    const QString device = serial::DescribeDevice(DeviceName());
    m_openFailure = device.isEmpty() ? QStringLiteral("%1 names no port").arg(m_name)
                                     : QStringLiteral("%1: %2").arg(device, reason);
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
    return WriteBytes(&byte, 1, Clock::time_point::max()) == 1;
}

int32_t CSerialPort::WriteBuffer(Clock::time_point giveUpAt)
{
    return WriteBytes(m_buffer, std::min(m_length, kBufferSize), giveUpAt);
}

int32_t CSerialPort::WriteBuffer()
{
    return WriteBuffer(Clock::time_point::max());
}

int32_t CSerialPort::Read(char* destination, int32_t maximum)
{
    const int fd = m_hPort;
    if (!m_isOpen || fd < 0) {
        return 0;
    }
    if (maximum <= 0) {
        return 0;
    }
    // The device is open without blocking: a read takes what is queued, up to `maximum`, and
    // fails with EAGAIN when nothing is.
    const ssize_t read = ::read(fd, destination, static_cast<size_t>(maximum));
    return read > 0 ? static_cast<int32_t>(read) : 0;
}

int32_t CSerialPort::ReadWhenArrived(char* destination, int32_t maximum, Clock::time_point until)
{
    std::lock_guard guard(m_handleGuard);
    const int fd = m_hPort;
    if (!m_isOpen || fd < 0) {
        return 0;
    }
    // Rounded up, so that a wait is never cut short and turned into a spin of empty polls.
    const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()), 0ms);
    pollfd waits[] = {{fd, POLLIN, 0}, {m_wakeUp, POLLIN, 0}, {m_nudge, POLLIN, 0}};
    const int ready = ::poll(waits, std::size(waits), static_cast<int>(left.count()));
    if (waits[2].revents != 0) {
        uint64_t pending = 0;
        [[maybe_unused]] const ssize_t drained = ::read(m_nudge, &pending, sizeof pending);
        return 0;
    }
    if (ready <= 0 || waits[1].revents != 0) {
        return 0;
    }
    const int32_t read = Read(destination, maximum);
    if (read == 0) {
        // Ready with nothing to read is a hang-up or an error, and stays so: waiting out the time
        // instead of polling again keeps the caller from spinning.
        static_cast<void>(PauseUnlessInterrupted(until));
    }
    return read;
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
    for (int32_t n = 1; n <= kComPortCount; ++n) {
        const QString deviceName = QStringLiteral("COM%1:").arg(n);
        if (ProbePort(deviceName)) {
            m_name = deviceName;
            m_parameters.portNumber = n;
            break;
        }
    }
    m_parameters.baudRate = 4800;
    m_parameters.dataBits = 8;
    m_parameters.parity = 0;
    m_parameters.stopBits = 0;
    return true;
}

void CSerialPort::SetParameters(const QString& name, const PortParameters& parameters)
{
    m_name = name;
    m_parameters = parameters;
}

void CSerialPort::Interrupt()
{
    m_interrupted = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeUp, &one, sizeof one);
}

void CSerialPort::Nudge()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_nudge, &one, sizeof one);
}

int32_t CSerialPort::WriteBytes(const char* bytes, int32_t count, Clock::time_point giveUpAt)
{
    const int fd = m_hPort;
    if (!m_isOpen || fd < 0 || count <= 0) {
        return 0;
    }
    int32_t taken = 0;
    // Set while the device takes nothing: the moment the bytes left are given up.
    std::optional<Clock::time_point> roomBy;
    while (taken < count && !m_interrupted && Clock::now() < giveUpAt) {
        const ssize_t written = m_deviceWrite(fd, bytes + taken, static_cast<size_t>(count - taken));
        if (written > 0) {
            taken += static_cast<int32_t>(written);
            roomBy.reset();
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        }
        // Nothing taken, whether the driver said it would block or returned 0: wait for room.
        if (!roomBy) {
            roomBy = std::min(Clock::now() + m_roomLimit.load(), giveUpAt);
        }
        if (written == 0 && !PauseUnlessInterrupted(std::min(Clock::now() + kNothingTakenPause, *roomBy))) {
            break;
        }
        if (!WaitForRoom(fd, *roomBy)) {
            break;
        }
    }
    return taken;
}

bool CSerialPort::PauseUnlessInterrupted(Clock::time_point until)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left <= 0ms) {
            return !m_interrupted;
        }
        pollfd wakeUp{m_wakeUp, POLLIN, 0};
        const int ready = ::poll(&wakeUp, 1, static_cast<int>(left.count()));
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return false;
        }
    }
}

// False when `until` came first, Stop interrupted the wait, or the device reports only an error.
bool CSerialPort::WaitForRoom(int fd, Clock::time_point until)
{
    for (;;) {
        // Rounded up, so that a wait is never cut short and turned into a spin of empty polls.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
        if (left <= 0ms) {
            return false;
        }
        pollfd waits[] = {{fd, POLLOUT, 0}, {m_wakeUp, POLLIN, 0}};
        const int ready = ::poll(waits, std::size(waits), static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready <= 0) {
            continue;
        }
        // Readable only after Interrupt, even one that came just before an Open cleared the flag.
        if (waits[1].revents != 0) {
            return false;
        }
        // An error or hang-up without room: the next write would only fail.
        return (waits[0].revents & POLLOUT) != 0;
    }
}

int CSerialPort::QueuedBytes(int fd) const
{
    int queued = 0;
    return ::ioctl(fd, FIONREAD, &queued) == 0 ? queued : 0;
}
