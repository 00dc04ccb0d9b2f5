/*
 * Plays a receiver over a pseudo-terminal: the master descriptor reads and writes as the receiver,
 * and the slave descriptor is a second handle on the side that the port opens. Both are
 * non-blocking, so waiting is done by poll with a time limit and a read or write loop ends once
 * nothing more can be moved. Those loops rely on this mode.
 */
#include "PtyPair.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace test {

// On failure both descriptors stay at -1 and IsOpen returns false, so a test has to check it
// before use.
PtyPair::PtyPair()
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        return;
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slave = slave;
    m_slavePath = QFile::decodeName(name);
}

PtyPair::~PtyPair()
{
    if (m_slave >= 0) {
        ::close(m_slave);
    }
    if (m_master >= 0) {
        ::close(m_master);
    }
}

QByteArray PtyPair::Receive(qsizetype count, std::chrono::milliseconds limit)
{
    QByteArray received;
    const QDeadlineTimer deadline(limit);
    while (received.size() < count && !deadline.hasExpired()) {
        pollfd readable{m_master, POLLIN, 0};
        // A timeout or an interrupted wait returns to the loop condition, which decides by the
        // deadline whether to go on.
        if (::poll(&readable, 1, static_cast<int>(deadline.remainingTime())) <= 0) {
            continue;
        }
        char chunk[4096];
        // Never reads past `count`, so later bytes stay for the next call. With 5000 wanted and
        // 4096 received, the next read asks for 904 at most.
        const ssize_t read =
            ::read(m_master, chunk, std::min<qsizetype>(sizeof chunk, count - received.size()));
        if (read > 0) {
            received.append(chunk, read);
        }
    }
    return received;
}

QByteArray PtyPair::ReceiveAvailable(std::chrono::milliseconds wait)
{
    QByteArray received;
    pollfd readable{m_master, POLLIN, 0};
    if (::poll(&readable, 1, static_cast<int>(wait.count())) <= 0) {
        return received;
    }
    char chunk[4096];
    ssize_t read = 0;
    // Ends when the non-blocking read finds nothing more and returns -1.
    while ((read = ::read(m_master, chunk, sizeof chunk)) > 0) {
        received.append(chunk, read);
    }
    return received;
}

bool PtyPair::Send(QByteArrayView bytes)
{
    // A partial write gives false, although the bytes that fitted have already been sent.
    return ::write(m_master, bytes.data(), static_cast<size_t>(bytes.size())) == bytes.size();
}

qsizetype PtyPair::StopReading()
{
    // The kernel moves what was written on to the receiver's side a little later, which can make
    // room again: fill until three passes, each after a pause, take nothing more.
    const QByteArray filler(4096, 'f');
    // Writes through the slave, the same direction as the port's own output, so the filler comes
    // ahead of whatever the port writes next.
    qsizetype taken = 0;
    int emptyPasses = 0;
    // With a pause of 50 ms after each pass, the limit of 100 passes bounds the pauses to about
    // five seconds.
    for (int pass = 0; pass < 100 && emptyPasses < 3; ++pass) {
        qsizetype takenInPass = 0;
        // Blocks first, then single bytes: a block may no longer fit where a byte still does.
        for (const qsizetype size : {filler.size(), qsizetype{1}}) {
            ssize_t written = 0;
            while ((written = ::write(m_slave, filler.constData(), static_cast<size_t>(size))) > 0) {
                takenInPass += written;
            }
        }
        taken += takenInPass;
        // A pass that moved even one byte restarts the count, so the three empty passes must be
        // consecutive.
        emptyPasses = takenInPass == 0 ? emptyPasses + 1 : 0;
        ::usleep(50000);
    }
    return taken;
}

void PtyPair::CloseReceiver()
{
    if (m_master >= 0) {
        ::close(m_master);
        // Marks the master as gone, so that a second call or the destructor does not close the
        // same descriptor number again.
        m_master = -1;
    }
}

termios PtyPair::SlaveSettings() const
{
    // Zeroed first, so a failed query returns all zeros.
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    return settings;
}

} // namespace test
