#pragma once

#include <QString>
#include <QStringList>

namespace serial {

// Where the system keeps its device files.
inline const QString kSystemDeviceRoot = QStringLiteral("/dev");

// The serial devices under `deviceRoot` (the system's /dev, or a folder of a test's own), by their
// paths. The names in serial/by-id that lead to a character device come first and alone, as they
// stay the same across reboots and ports. Without any, the terminals ttyUSB*, ttyACM* and ttyS*
// that answer: they open and report a line, and a ttyS also reports a UART, which a ttyS without
// one does not. Each group in the order of its names, numbers counted as numbers (ttyUSB2 before
// ttyUSB10); a device that two names lead to is given once, by its first name.
//
// Each terminal of the second kind is opened and closed again to ask it, so this is read when the
// list is shown, not at start-up.
QStringList PresentSerialDevices(const QString& deviceRoot);

} // namespace serial
