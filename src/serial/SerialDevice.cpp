#include "SerialDevice.h"

#include "platform/ProgramDirectory.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace serial {
namespace {

// The n of "COMn:", or 0 when the name has another form.
int ComNumber(const QString& deviceName)
{
    if (!deviceName.startsWith(u"COM") || !deviceName.endsWith(u':')) {
        return 0;
    }
    const QStringView digits = QStringView(deviceName).sliced(3, deviceName.size() - 4);
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return 0;
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok && number > 0 ? number : 0;
}

// Closes `fd` after a failed step, keeping that step's errno for the caller.
int FailAndClose(int fd, int error)
{
    ::close(fd);
    errno = error;
    return -1;
}

// Opens "COMn:" and takes its lock unless another holder has it: the descriptor, or -1 with errno
// set. Nothing on the device changes.
int OpenUnlessHeld(const QString& deviceName)
{
    const QString path = ComDevicePath(deviceName);
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // TIOCEXCL only turns later opens away, and not even root's: a holder that came first shows
    // by its lock, which every user of this kind takes, or by the exclusive flag it set itself.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return FailAndClose(fd, errno == EWOULDBLOCK ? EBUSY : errno);
    }
    int heldExclusively = 0;
    if (::ioctl(fd, TIOCGEXCL, &heldExclusively) != 0) {
        return FailAndClose(fd, errno);
    }
    if (heldExclusively != 0) {
        return FailAndClose(fd, EBUSY);
    }
    return fd;
}

} // namespace

QString ComDevicePath(const QString& deviceName)
{
    const int number = ComNumber(deviceName);
    if (number == 0) {
        return {};
    }
    const QString link = platform::ProgramDirectory() + QStringLiteral("COM%1").arg(number);
    if (QFileInfo(link).isSymLink() || QFileInfo::exists(link)) {
        return link;
    }
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

QString DescribeComDevice(const QString& deviceName)
{
    const QString path = ComDevicePath(deviceName);
    if (path.isEmpty()) {
        return {};
    }
    const QString name = deviceName.chopped(1);
    const QFileInfo file(path);
    if (file.isSymLink()) {
        return QStringLiteral("%1 is %2 -> %3").arg(name, path, file.symLinkTarget());
    }
    return QStringLiteral("%1 is %2").arg(name, path);
}

int OpenExclusive(const QString& deviceName)
{
    const int fd = OpenUnlessHeld(deviceName);
    if (fd < 0) {
        return -1;
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        return FailAndClose(fd, errno);
    }
    return fd;
}

bool CanOpenExclusive(const QString& deviceName)
{
    const int fd = OpenUnlessHeld(deviceName);
    if (fd < 0) {
        return false;
    }
    // The lock goes with the descriptor; a plain close leaves queued bytes where they are.
    ::close(fd);
    return true;
}

void CloseExclusive(int fd)
{
    // A pseudo-terminal keeps the exclusive flag after its last close, and a receiver that stopped
    // reading would hold a UART's close for its closing wait of up to 30 s.
    ::ioctl(fd, TIOCNXCL);
    ::tcflush(fd, TCOFLUSH);
    ::close(fd);
}

} // namespace serial
