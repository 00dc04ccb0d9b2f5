/*
 * Gathers what is learnt of a running stream and its receiver, and copies it out on request. Begin
 * clears the state of the last run, the Add and Note methods then update it as bytes and positions
 * pass, and Snapshot turns the stored time points into ages relative to the caller's `now`. One
 * mutex guards the shared members, so a snapshot shows them as they stood at a single moment. End
 * clears just the running flag, which leaves the last values readable until the next Begin.
 */
#include "health/StreamHealth.h"

#include <chrono>
#include <cmath>

namespace health {

namespace {

constexpr auto kOutpacedFor = std::chrono::seconds(10);

// Signed: the result is negative when `to` is the earlier of the two.
double SecondsBetween(StreamHealth::Clock::time_point from, StreamHealth::Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

} // namespace

// Setup and resets happen under one lock, so no snapshot can mix two runs. A member added for the
// run's state has to be reset here too.
void StreamHealth::Begin(const RunSetup& setup)
{
    std::lock_guard lock(m_lock);
    m_setup = setup;
    m_running = true;
    m_receiver.Reset();
    m_scanner.Reset();
    m_rate.Reset();
    m_outside.Reset();
    m_lastFullChunk.reset();
    m_positionSent.reset();
    m_positionWithheld = false;
}

void StreamHealth::End()
{
    std::lock_guard lock(m_lock);
    m_running = false;
}

void StreamHealth::AddChunk(QByteArrayView chunk, Clock::time_point at, bool behind)
{
    std::lock_guard lock(m_lock);
    // The scanner keeps a running total, so it is read before and after Feed and the difference
    // goes to the window: 120 before and 150 after adds 30 bytes at this chunk's time.
    const int64_t outsideBefore = m_scanner.BytesOutsideFrames();
    m_scanner.Feed(chunk, at);
    m_rate.Add(chunk.size(), at);
    m_outside.Add(m_scanner.BytesOutsideFrames() - outsideBefore, at);
    // A chunk that is not behind does not clear the mark; it lapses by time in Snapshot.
    if (behind) {
        m_lastFullChunk = at;
    }
}

bool StreamHealth::AddReceiverBytes(QByteArrayView bytes, Clock::time_point at)
{
    std::lock_guard lock(m_lock);
    return m_receiver.Feed(bytes, at);
}

std::optional<StreamHealth::PositionGga> StreamHealth::LatestPositionGga() const
{
    // The result is built while the lock is held, so the sentence and its time belong together
    // even if the receiver's next bytes arrive at once.
    std::lock_guard lock(m_lock);
    if (const std::optional<nmea::ReceiverGga>& sendable = m_receiver.LatestSendableGga()) {
        return PositionGga{sendable->sentence, sendable->at};
    }
    return std::nullopt;
}

void StreamHealth::NotePositionSent(Clock::time_point at)
{
    std::lock_guard lock(m_lock);
    m_positionSent = at;
    // A send ends the withholding, so the caller need not clear it separately.
    // NotePositionWithheld in turn leaves the time of the last send alone.
    m_positionWithheld = false;
}

void StreamHealth::NotePositionWithheld(bool withheld)
{
    std::lock_guard lock(m_lock);
    m_positionWithheld = withheld;
}

HealthSnapshot StreamHealth::Snapshot(Clock::time_point now, Detail detail) const
{
    std::lock_guard lock(m_lock);
    HealthSnapshot snapshot;
    snapshot.running = m_running;

    snapshot.receiverExpected = m_setup.receiverExpected;
    snapshot.fix = m_receiver.LatestFix();
    snapshot.constellations = m_receiver.LatestConstellations().Text();
    if (const auto at = m_receiver.LatestAt()) {
        snapshot.fixAgeSeconds = SecondsBetween(*at, now);
    }
    snapshot.sentences = m_receiver.Sentences();
    snapshot.badSentences = m_receiver.BadChecksums();
    snapshot.fixedPosition = m_setup.fixedPosition;

    snapshot.needsPosition = m_setup.needsPosition;
    snapshot.resendSeconds = m_setup.resendSeconds;
    if (m_positionSent) {
        snapshot.positionSentAgoSeconds = SecondsBetween(*m_positionSent, now);
    }
    snapshot.positionWithheld = m_positionWithheld;

    snapshot.bytes = m_scanner.Bytes();
    snapshot.bytesPerSecond = m_rate.BytesPerSecond(now);
    const std::optional<Clock::time_point> firstByte = m_scanner.FirstByteAt();
    if (firstByte) {
        snapshot.firstByteAgoSeconds = SecondsBetween(*firstByte, now);
    }
    if (const auto last = m_rate.LastByteAt()) {
        snapshot.lastByteAgoSeconds = SecondsBetween(*last, now);
    }
    snapshot.format = m_scanner.Format();
    snapshot.goodFrames = m_scanner.GoodFrames();
    snapshot.badFrames = m_scanner.BadFrames();
    snapshot.bytesOutsideFrames = m_scanner.BytesOutsideFrames();
    snapshot.recentBytesOutsideFrames = std::llround(m_outside.BytesInWindow(now));
    if (const auto lastGood = m_scanner.LastGoodFrameAt()) {
        snapshot.lastGoodFrameAgoSeconds = SecondsBetween(*lastGood, now);
    }
    for (const auto& [type, counted] : m_scanner.Types()) {
        MessageTypeRow row;
        row.type = type;
        row.count = counted.count;
        // Dereferencing firstByte relies on a counted type implying that bytes were fed to the
        // scanner.
        row.perSecond = counted.PerSecond(*firstByte, now);
        row.lastSeenAgoSeconds = SecondsBetween(counted.last, now);
        snapshot.types.push_back(row);
    }
    snapshot.station = m_scanner.Station();
    if (snapshot.station && snapshot.station->PositionKnown()) {
        // The baseline below works from the station's Earth-centred position, so it is there at
        // either level of detail.
        if (detail == Detail::Full) {
            snapshot.stationGeodetic = rtcm::ToGeodetic(snapshot.station->position);
        }
        // The typed position stands for the receiver wherever it is used.
        std::optional<rtcm::Geodetic> rover;
        if (m_setup.fixedPosition) {
            rover = rtcm::Geodetic{m_setup.fixedPosition->latitude, m_setup.fixedPosition->longitude,
                                   m_setup.fixedPosition->height};
        } else if (snapshot.fix && snapshot.fix->latitude && snapshot.fix->longitude) {
            // Latitude and longitude must both be present. A missing height counts as 0 m, which
            // puts the missing height into the distance as an error.
            rover = rtcm::Geodetic{*snapshot.fix->latitude, *snapshot.fix->longitude,
                                   snapshot.fix->height.value_or(0)};
        }
        if (rover) {
            snapshot.baselineMetres = rtcm::Distance(rtcm::ToEcef(*rover), snapshot.station->position);
        }
    }
    // Holds for ten seconds after the last chunk marked behind: with a mark at 100 s it is true at
    // 109.9 s and false at 110 s.
    snapshot.outpaced = m_lastFullChunk && now - *m_lastFullChunk < kOutpacedFor;
    return snapshot;
}

} // namespace health
