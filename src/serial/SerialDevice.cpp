#include "SerialDevice.h"

#include "platform/SettingsFolder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

bool IsAbsolutePath(const QString& deviceName)
{
    return deviceName.startsWith(u'/');
}

// Whether the file behind `path` (a link followed) is a character device; false with errno set
// when not: ENOTTY for a file of another kind, the error of stat when there is none.
bool IsCharacterDevice(const QString& path)
{
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0) {
        return false;
    }
    if (!S_ISCHR(file.st_mode)) {
        errno = ENOTTY;
        return false;
    }
    return true;
}

// Opens "COMn:" or a device's path and takes its lock unless another holder has it: the
// descriptor, or -1 with errno set. Nothing on the device changes.
int OpenUnlessHeld(const QString& deviceName)
{
    const bool byPath = IsAbsolutePath(deviceName);
    const QString path = byPath ? deviceName : ComDevicePath(deviceName);
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    if (byPath && !IsCharacterDevice(path)) {
        return -1;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // The link may have been turned to another file since it was looked at.
    struct stat opened = {};
    if (byPath && (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode))) {
        return FailAndClose(fd, ENOTTY);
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
    const QString link = platform::SettingsFolder() + QStringLiteral("COM%1").arg(number);
    // Whatever stands there, a link to nothing too. lstat rather than QFileInfo: the service would
    // load a large part of Qt's file code for this one look.
    struct stat entry = {};
    if (::lstat(QFile::encodeName(link).constData(), &entry) == 0) {
        return link;
    }
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

QString DescribeDevice(const QString& deviceName)
{
    const bool byPath = IsAbsolutePath(deviceName);
    const QString path = byPath ? deviceName : ComDevicePath(deviceName);
    if (path.isEmpty()) {
        return {};
    }
    const QFileInfo file(path);
    const QString shown =
        file.isSymLink() ? QStringLiteral("%1 -> %2").arg(path, file.symLinkTarget()) : path;
    return byPath ? shown : QStringLiteral("%1 is %2").arg(deviceName.chopped(1), shown);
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
