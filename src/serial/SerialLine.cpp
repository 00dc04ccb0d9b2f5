#include "SerialLine.h"

#include <array>
#include <cerrno>
#include <utility>

namespace serial {
namespace {

template <class Value, size_t N> using CodeTable = std::array<std::pair<int32_t, Value>, N>;

constexpr CodeTable<speed_t, 30> kSpeeds = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};
constexpr CodeTable<tcflag_t, 4> kCharacterSizes = {{{5, CS5}, {6, CS6}, {7, CS7}, {8, CS8}}};
constexpr CodeTable<tcflag_t, 3> kParities = {{{0, 0}, {1, PARENB | PARODD}, {2, PARENB}}};
// One and a half stop bits have no form on Linux.
constexpr CodeTable<tcflag_t, 2> kStopBits = {{{0, 0}, {2, CSTOPB}}};

// The termios form of `code`; none when Linux has no form for it.
template <class Value, size_t N> std::optional<Value> Lookup(const CodeTable<Value, N>& table, int32_t code)
{
    for (const auto& [candidate, value] : table) {
        if (candidate == code) {
            return value;
        }
    }
    return std::nullopt;
}

constexpr tcflag_t kFrameFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// Bytes pass unchanged both ways, reads never wait, the receiver is on and modem lines gate
// nothing, as on a port without a line discipline. Software flow control on output goes too: a
// receiver's binary output would stop the stream at its first XOFF byte.
void MakeRaw(termios& line)
{
    cfmakeraw(&line);
    line.c_cflag |= CREAD | CLOCAL;
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
}

bool SameFrame(const termios& a, const termios& b)
{
    return cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) &&
           (a.c_cflag & kFrameFlags) == (b.c_cflag & kFrameFlags);
}

} // namespace

std::optional<termios> RawLine(const termios& reported, const LineSettings& settings)
{
    const std::optional<speed_t> speed = Lookup(kSpeeds, settings.baudRate);
    const std::optional<tcflag_t> size = Lookup(kCharacterSizes, settings.dataBits);
    const std::optional<tcflag_t> parity = Lookup(kParities, settings.parity);
    const std::optional<tcflag_t> stop = Lookup(kStopBits, settings.stopBits);
    if (!speed || !size || !parity || !stop) {
        return std::nullopt;
    }
    termios line = reported;
    MakeRaw(line);
    line.c_cflag = (line.c_cflag & ~kFrameFlags) | *size | *parity | *stop;
    cfsetispeed(&line, *speed);
    cfsetospeed(&line, *speed);
    return line;
}

bool ConfigureLine(int fd, const LineSettings& settings)
{
    termios reported{};
    if (tcgetattr(fd, &reported) != 0) {
        return false;
    }
    const std::optional<termios> line = RawLine(reported, settings);
    if (!line) {
        errno = EINVAL;
        return false;
    }
    if (tcsetattr(fd, TCSANOW, &*line) != 0) {
        return false;
    }
    // tcsetattr succeeds when the driver took any part of the change, and drivers put back what
    // they cannot do (a pseudo-terminal keeps only 8 data bits without parity): look at what it kept.
    termios applied{};
    if (tcgetattr(fd, &applied) != 0) {
        return false;
    }
    if (!SameFrame(*line, applied)) {
        errno = EINVAL;
        return false;
    }
    return true;
}

} // namespace serial
