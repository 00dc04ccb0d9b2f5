#pragma once

#include "health/HealthSnapshot.h"
#include "nmea/FixedPosition.h"
#include "nmea/ReceiverSentences.h"
#include "rtcm/DataRate.h"
#include "rtcm/FrameScanner.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <mutex>
#include <optional>

namespace health {

// What the run's two workers learn of the receiver and the stream, and what the window reads of
// it. Thread-safe: the receiving worker adds each chunk's copy, the network worker the receiver's
// bytes and the positions it sends, the window takes snapshots; each call holds the lock only for
// its own short work, so no byte of the relay waits for a reader.
class StreamHealth
{
public:
    using Clock = std::chrono::steady_clock;

    struct RunSetup
    {
        bool receiverExpected = false;
        bool needsPosition = false;
        int resendSeconds = 0;
        std::optional<nmea::FixedPosition> fixedPosition;
    };

    // A new run: forgets everything of the last.
    void Begin(const RunSetup& setup);
    // The stream has stopped: the snapshot keeps what it knew, no longer running.
    void End();

    // A chunk received from the caster at `at`; `behind` while the relay falls behind the stream.
    void AddChunk(QByteArrayView chunk, Clock::time_point at, bool behind);
    // Bytes read from the receiver at `at`. True when they changed the receiver's latest fix.
    bool AddReceiverBytes(QByteArrayView bytes, Clock::time_point at);
    // The receiver's latest GGA that may go to a caster (its epoch's combined or best fix, with a
    // position and a fix), as it came, and when it came; nullopt before the first. A receiver that
    // loses its fix sends GGAs without one, which tell a caster nothing: the one before them is
    // kept, and ages.
    struct PositionGga
    {
        QByteArray sentence;
        Clock::time_point at;
    };
    std::optional<PositionGga> LatestPositionGga() const;
    void NotePositionSent(Clock::time_point at);
    void NotePositionWithheld(bool withheld);

    // How much a snapshot holds: everything, for the window's details, or what the health line
    // shows, which leaves out the station's latitude, longitude and height (their conversion is
    // the only use of the C library's trigonometry, and its code and tables cost the service
    // memory).
    enum class Detail
    {
        Full,
        HealthLine,
    };
    HealthSnapshot Snapshot(Clock::time_point now, Detail detail = Detail::Full) const;

private:
    mutable std::mutex m_lock;
    RunSetup m_setup;
    bool m_running = false;
    nmea::ReceiverSentences m_receiver;
    rtcm::FrameScanner m_scanner;
    rtcm::DataRate m_rate;
    rtcm::DataRate m_outside; // the bytes outside frames
    std::optional<Clock::time_point> m_lastFullChunk;
    std::optional<Clock::time_point> m_positionSent;
    bool m_positionWithheld = false;
};

} // namespace health
