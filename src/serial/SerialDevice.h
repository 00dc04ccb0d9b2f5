#pragma once

#include <QString>

namespace serial {

// The file behind the device name "COMn:": the link `COMn` in the program's directory when there
// is one (even a link to nothing), else /dev/ttyS(n-1). Empty for a name of another form.
QString ComDevicePath(const QString& deviceName);

// What a device name stands for, for a user who looks for the device: "COM2 is /dev/ttyS1", with
// the link beside the program "COM1 is /home/me/corvane/COM1 -> /dev/ttyUSB0"; a path as it is, or
// "/dev/serial/by-id/usb-GNSS-if00 -> /dev/ttyACM0" for a link. Empty for a name of another form.
QString DescribeDevice(const QString& deviceName);

// Opens the device "COMn:", or the device at an absolute path, for reading and writing without
// waiting, as its only user: it fails with EBUSY when another holder has the terminal in exclusive
// mode or holds its lock. A path is opened only when it leads to a character device: anything else
// fails with ENOTTY before it is opened, so that no plain file, pipe or folder is ever opened as a
// port. Returns the descriptor, or -1 with errno set.
int OpenExclusive(const QString& deviceName);

// Whether OpenExclusive would succeed on the device now; false with errno set when not. The device
// is opened and closed again without a change to it: its queues, its line settings and its
// exclusive mode stay as they were, for another program may have it open without a lock.
bool CanOpenExclusive(const QString& deviceName);

// Gives the device up for its next user and closes it. Unsent output is dropped.
void CloseExclusive(int fd);

} // namespace serial
