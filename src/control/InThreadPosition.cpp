#include "control/CClientState.h"
#include "control/InThread.h"
#include "control/Messages.h"
#include "control/StatusTexts.h"
#include "nmea/FixedPosition.h"
#include "nmea/ReceiverSentences.h"
#include "platform/Pause.h"

#include <algorithm>
#include <chrono>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// A read is worth making once more than this many bytes wait: a GGA sentence is longer.
constexpr int32_t kReadThreshold = 50;
constexpr auto kPollPause = 100ms;
constexpr auto kPauseBeforeUpload = 100ms;
constexpr auto kPauseAfterUpload = 250ms;
// The longest wait of one pass for the receiver's bytes while the stream runs. A pass ends on the
// receiver's bytes, when a position is due, when the relay tells it that the stream has gone
// (CSerialPort::Nudge) and at a stop; this limit only bounds a pass of a silent receiver. Longer than
// a receiver's second, so that one whose sentences come a little later than once a second does not
// wake the worker twice a second.
constexpr auto kFollowPass = 5000ms;
constexpr auto kPortlessPass = 1000ms;

using Clock = std::chrono::steady_clock;

QString FailedReadText(const QString& portName)
{
    return kFailedReadData.arg(portName);
}

} // namespace

// Reads the receiver's position fix once per Start, before the connection is made, so that it
// can go out right after the caster has accepted the stream.
void InThread::OnReadNmea()
{
    CSerialPort& port = m_pOwner->m_serialPort;
    CClientState::HeldPosition& held = m_pOwner->m_heldPosition;
    QString& sentence = held.sentence;
    // A monotonic clock: a change of the wall clock must neither end the wait early nor stretch it.
    const auto startedAt = std::chrono::steady_clock::now();
    // Once a read has found no GGA with a fix, the line says so until one comes, rather than
    // turning between waiting and reading at every pass.
    bool readWithoutFix = false;

    sentence.clear();
    Enter(RunState::WaitingForPosition);
    // Only a fix that arrives from now on counts. A closed port means the run has been stopped.
    if (!port.PurgeReceive()) {
        return;
    }
    // Each pass leaves at once when the run is no longer current: Stop closes the run before
    // the port, so a wait that Stop ends reports nothing.
    while (sentence.isEmpty() && port.m_isOpen) {
        if (port.BytesInQueue() <= kReadThreshold) {
            if (!Report(readWithoutFix ? kNoSendableGga : kWaitingForNmea.arg(port.m_name))) {
                return;
            }
        } else {
            if (!Report(readWithoutFix ? kNoSendableGga : kReadingNmea)) {
                return;
            }
            std::lock_guard lock(port.m_lock);
            const int32_t read = port.Read(port.m_buffer, CSerialPort::kBufferSize);
            port.m_length = read;
            if (read == 0) {
                Fail(RunFailure::PortFailed, FailedReadText(port.m_name));
                return;
            }
            // One character per byte, so that the upload's low 8 bits give the bytes back as read.
            sentence = QString::fromLatin1(nmea::FirstGga(QByteArrayView(port.m_buffer, read)));
            if (!sentence.isEmpty()) {
                held.at = Clock::now();
                ReportIfCurrent([&] { PostToSelf(WM_CONNECT_SERVER); });
                return;
            }
            readWithoutFix = true;
        }
        if (std::chrono::steady_clock::now() - startedAt > m_pOwner->m_timeouts.nmeaRead) {
            // The window's stop shows the status.
            Fail(RunFailure::NoPosition, FailedReadText(port.m_name));
            return;
        }
        m_pOwner->m_pauses.Pause(kPollPause);
    }
}

// Sends the fix after every stream reply: the one read at Start, or the receiver's latest that
// the stream's reading has kept since; a fixed position's sentence made for this moment.
void InThread::OnSendNmea()
{
    m_pOwner->m_pauses.Pause(kPauseBeforeUpload);
    TCPSocket& socket = m_pOwner->m_tcpSocket;
    if (!socket.m_connected) {
        return;
    }
    CClientState::HeldPosition& held = m_pOwner->m_heldPosition;
    if (Run().fixedPosition) {
        held = {QString::fromLatin1(PositionSentence()), Clock::now()};
    } else if (const auto interval = ResendInterval(); interval && Clock::now() - held.at > *interval) {
        // A fix older than the interval (the receiver has gone quiet since) is not the rover's
        // position now: the stream starts without it, and the receiver's next fix goes at once.
        m_pOwner->m_health.NotePositionWithheld(true);
        m_positionSentAt = {};
        ReportIfCurrent([&] {
            PostToOutThread(WM_RECEIVE_DATA);
            FollowReceiver();
        });
        return;
    }
    const QString& sentence = held.sentence;
    // A '*' far into a full read makes a "sentence" longer than the buffer; no fix is that long.
    if (sentence.size() > TCPSocket::kBufferSize) {
        Fail(RunFailure::NoPosition, kNmeaSentenceTooLong);
        return;
    }
    {
        std::lock_guard portLock(m_pOwner->m_serialPort.m_lock);
        std::lock_guard socketLock(socket.m_lock);
        for (qsizetype i = 0; i < sentence.size(); ++i) {
            socket.m_buffer[i] = static_cast<char>(sentence[i].unicode() & 0xFF);
        }
        socket.m_buffer[sentence.size()] = '\0';
        socket.m_length = static_cast<int32_t>(sentence.size());
        if (!socket.sendMsg()) {
            Fail(RunFailure::PositionNotSent, kNmeaWriteFailed);
            return;
        }
    }
    m_positionSentAt = Clock::now();
    m_pOwner->m_health.NotePositionSent(m_positionSentAt);
    m_pOwner->m_pauses.Pause(kPauseAfterUpload);
    ReportIfCurrent([&] {
        PostToOutThread(WM_RECEIVE_DATA);
        FollowReceiver();
    });
}

QByteArray InThread::PositionSentence() const
{
    if (Run().fixedPosition) {
        return nmea::MakeGga(*Run().fixedPosition, nmea::UtcSecondsOfDayNow());
    }
    return m_pOwner->m_heldPosition.sentence.toLatin1();
}

void InThread::FollowReceiver()
{
    // Only the port brings the receiver's sentences; without it only a fixed position goes again.
    const bool useful = Run().output == 0 || ResendInterval();
    // A pass of an ended run is dropped unhandled: only one of this run counts as waiting.
    if (!useful || (m_followQueued && m_followRun == m_run)) {
        return;
    }
    m_followQueued = true;
    m_followRun = m_run;
    PostToSelf(WM_FOLLOW_RECEIVER);
}

void InThread::OnFollowReceiver()
{
    m_followQueued = false;
    TCPSocket& socket = m_pOwner->m_tcpSocket;
    // The stream has ended; when it starts again, its start follows the receiver anew.
    if (!socket.m_connected) {
        return;
    }
    ResendPositionIfDue(Clock::now());

    // Until the receiver talks, or the next position is due; one that is due and withheld waits
    // for the receiver.
    const auto now = Clock::now();
    auto until = now + kFollowPass;
    if (const auto interval = ResendInterval()) {
        const auto due = m_positionSentAt + *interval;
        until = due > now ? std::min(until, due) : until;
    }
    CSerialPort& port = m_pOwner->m_serialPort;
    if (port.m_isOpen) {
        const int32_t read =
            port.ReadWhenArrived(m_receiverBytes.data(), static_cast<int32_t>(m_receiverBytes.size()), until);
        if (read > 0 &&
            m_pOwner->m_health.AddReceiverBytes(QByteArrayView(m_receiverBytes.data(), read), Clock::now())) {
            // Where the position of a reconnection comes from, as the one read at Start.
            if (const auto latest = m_pOwner->m_health.LatestPositionGga()) {
                m_pOwner->m_heldPosition = {QString::fromLatin1(latest->sentence), latest->at};
            }
        }
    } else {
        // Without a port nothing tells the pause that the stream has gone: it looks again each second.
        const auto look = std::min(until, now + kPortlessPass);
        m_pOwner->m_pauses.Pause(std::chrono::duration_cast<std::chrono::milliseconds>(look - Clock::now()));
    }
    ReportIfCurrent([&] {
        if (socket.m_connected) {
            FollowReceiver();
        }
    });
}

std::optional<Clock::duration> InThread::ResendInterval() const
{
    if (!Run().needsNmea || Run().resendSeconds <= 0) {
        return std::nullopt;
    }
    return Run().resendSeconds * m_pOwner->m_timeouts.resendSecond;
}

void InThread::ResendPositionIfDue(Clock::time_point now)
{
    const std::optional<Clock::duration> interval = ResendInterval();
    if (!interval || now - m_positionSentAt < *interval) {
        return;
    }
    if (!Run().fixedPosition) {
        // A receiver that stopped talking does not get its last position repeated for hours.
        const auto latest = m_pOwner->m_health.LatestPositionGga();
        const bool fresh = latest && now - latest->at <= *interval;
        m_pOwner->m_health.NotePositionWithheld(!fresh);
        if (!fresh) {
            return;
        }
    }
    const QByteArray sentence = PositionSentence();
    // A send that fails means a lost connection, which the relay's next receive reports.
    if (!m_pOwner->m_tcpSocket.sendData(sentence.constData(), static_cast<int32_t>(sentence.size()))) {
        return;
    }
    m_positionSentAt = now;
    m_pOwner->m_health.NotePositionSent(now);
}
