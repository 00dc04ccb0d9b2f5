#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>
#include <termios.h>

namespace test {

// A pseudo-terminal standing in for a receiver on a serial port. The program opens the slave side
// by its path (a COMn link can point at it); the master side is the receiver.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsOpen() const { return m_master >= 0 && m_slave >= 0; }
    const QString& SlavePath() const { return m_slavePath; }

    // What the port wrote: reads until `count` bytes have come or `limit` has passed. Closing the
    // port drops what the receiver has not read yet.
    QByteArray Receive(qsizetype count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    // What the port wrote so far: waits at most `wait` for a first byte, then takes only what is
    // there already, so that a caller can note the moment the bytes came.
    QByteArray ReceiveAvailable(std::chrono::milliseconds wait);
    // The receiver sends `bytes` to the port.
    bool Send(QByteArrayView bytes);
    // The receiver stops reading: the pseudo-terminal is filled until it takes no more, so that
    // the port's next byte has to wait for room. Returns the bytes it took.
    qsizetype StopReading();
    // The receiver goes away: the master side is closed, and the port's writes fail from then on.
    void CloseReceiver();
    // The line settings of the slave side, as the port left them.
    termios SlaveSettings() const;

private:
    int m_master = -1;
    // Kept open so that the settings can be read back and the master never sees the slave closed.
    // It does not hold the terminal exclusively.
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace test
