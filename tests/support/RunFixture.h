#pragma once

#include "ControllerFixture.h"
#include "PtyPair.h"
#include "TestCaster.h"
#include "control/RunControl.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace test {

// A main window whose runs go to a test caster on loopback, with what the window and the
// workers handled, and what the status line showed, written down as the run goes.
class RunFixture : public ControllerFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves `replies` and points the caster text at it.
    void StartCaster(std::vector<CasterReply> replies);
    void PointAt(quint16 port);

    // Starts a run as Start does once it knows the mount point: output none, straight to the
    // connection.
    RunId StartChain(const QString& mountPoint);

    // Handles the window's events until the run has ended (the controls are enabled again);
    // false when it has not within `limit`. The statuses and counters seen are kept.
    bool WaitForRunEnd(std::chrono::milliseconds limit = std::chrono::seconds(15));
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::seconds(15));

    int Count(int message) const;
    void ForgetHandled();
    QStringList StatusesSeen() const { return m_statuses; }
    QStringList CountersSeen() const { return m_counters; }

    std::unique_ptr<TestCaster> m_caster;

private:
    void NoteTexts();
    void Note(const QString& status, const QString& counter);

    QStringList m_statuses;
    QStringList m_counters;
};

// A caster's stream reply: its one line, then the stream.
inline const QByteArray kStreamReply = "ICY 200 OK\r\n";

// A run fixture whose output goes to COM3, a pseudo-terminal whose other side is the receiver.
class ReceiverRunFixture : public RunFixture
{
protected:
    void SetUp() override;

    // Reads `count` bytes on the receiver's side, on a thread of its own while the window goes on.
    QByteArray ReceiveWhileRunning(qsizetype count, std::chrono::seconds limit);
    // The serial settings of COM3: `baud`, 8 data bits, no parity, 1 stop bit.
    void UseComPort3(const QString& baud);

    PtyPair m_receiver;
};

} // namespace test
