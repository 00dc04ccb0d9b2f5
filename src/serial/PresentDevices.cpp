#include "PresentDevices.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace serial {
namespace {

// The terminals looked for when serial/by-id names none, in the order they are offered.
constexpr const char* kTerminalPrefixes[] = {"ttyUSB", "ttyACM", "ttyS"};

// The device number of the character device that `path` leads to; 0 for anything else.
dev_t CharacterDevice(const QString& path)
{
    struct stat file = {};
    if (::stat(QFile::encodeName(path).constData(), &file) != 0 || !S_ISCHR(file.st_mode)) {
        return 0;
    }
    return file.st_rdev;
}

// Whether the terminal at `path` answers: it opens without waiting for a carrier and reports its
// line. A ttyS opens and reports a line even where no UART stands behind it; it must also report
// the UART's type.
bool Answers(const QString& path, bool needsUart)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    termios line{};
    bool answers = ::tcgetattr(fd, &line) == 0;
    if (answers && needsUart) {
        serial_struct uart{};
        answers = ::ioctl(fd, TIOCGSERIAL, &uart) == 0 && uart.type != PORT_UNKNOWN;
    }
    ::close(fd);
    return answers;
}

// Names in the order a user counts them: the name without the number that ends it, then that
// number.
bool ComesBefore(const QString& a, const QString& b)
{
    const auto split = [](const QString& name) {
        qsizetype start = name.size();
        while (start > 0 && name[start - 1].isDigit()) {
            --start;
        }
        bool ok = false;
        const qulonglong number = QStringView(name).sliced(start).toULongLong(&ok);
        return std::pair{QStringView(name).first(start), ok ? number : 0};
    };
    const auto [textA, numberA] = split(a);
    const auto [textB, numberB] = split(b);
    if (textA != textB) {
        return textA < textB;
    }
    if (numberA != numberB) {
        return numberA < numberB;
    }
    return a < b;
}

// The entries of `folder` whose names match `pattern`, in the order a user counts them, as paths.
QStringList Entries(const QString& folder, const QString& pattern)
{
    QStringList names = QDir(folder).entryList(
        {pattern}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end(), ComesBefore);
    for (QString& name : names) {
        name = folder + u'/' + name;
    }
    return names;
}

// Adds `path` unless a device that an earlier path leads to is the same.
void AddOnce(QStringList& devices, QSet<dev_t>& seen, const QString& path, dev_t device)
{
    if (!seen.contains(device)) {
        seen.insert(device);
        devices << path;
    }
}

} // namespace

QStringList PresentSerialDevices(const QString& deviceRoot)
{
    QStringList devices;
    QSet<dev_t> seen;
    for (const QString& path : Entries(deviceRoot + QStringLiteral("/serial/by-id"), QStringLiteral("*"))) {
        if (const dev_t device = CharacterDevice(path)) {
            AddOnce(devices, seen, path, device);
        }
    }
    if (!devices.isEmpty()) {
        return devices;
    }
    for (const char* prefix : kTerminalPrefixes) {
        const QString start = QString::fromLatin1(prefix);
        for (const QString& path : Entries(deviceRoot, start + u'*')) {
            const dev_t device = CharacterDevice(path);
            if (device != 0 && Answers(path, start == u"ttyS")) {
                AddOnce(devices, seen, path, device);
            }
        }
    }
    return devices;
}

} // namespace serial
