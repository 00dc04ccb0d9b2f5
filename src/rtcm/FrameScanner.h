#pragma once

#include "rtcm/MessageTypeCounts.h"
#include "rtcm/ReferenceStation.h"

#include <QByteArrayView>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace rtcm {

enum class StreamFormat
{
    Unknown, // too few bytes yet to tell
    Rtcm3,   // at least one frame with a right CRC
    NotRtcm3 // kVerdictBytes bytes and more without one frame (RTCM 2, CMR, raw, ...)
};

// Finds the RTCM 3 frames in a stream fed in chunks cut anywhere: preamble 0xD3, six zero bits,
// a 10-bit length, the payload, CRC-24Q. Reads a copy; holds the bytes of at most one frame not yet
// complete, and the last kLookBack bytes before it for the count of lost frames.
//
// A good frame is one whose CRC is right. Every byte of no good frame is a byte outside frames.
// A bad frame is a frame that the stream evidently carried and that arrived damaged; since a
// receiver drops it, each counts once, wherever it stands:
// - a candidate (preamble, zero reserved bits, complete) whose CRC is wrong, where the next frame
//   was due: right behind a good or a bad frame, or at the start of the stream;
// - looking back from each good frame over the bytes since the last good or bad frame (kLookBack
//   of them at most), a frame that ends right where the good one begins, found by its length
//   (the frame-length resync), then the one that ends where that one begins, and so on, when it is
//   * a candidate of a standard message number whose CRC is wrong (damage in its payload or CRC),
//   * a frame whose CRC is right once its preamble and reserved bits are set right (damage in its
//     first two bytes), or
//   * of a standard message number, with zero reserved bits, and exactly as long as the bytes
//     between the two frames (damage in its preamble and elsewhere).
// So stray bytes between frames (another protocol's messages, as a receiver mixes them in) are
// outside but no bad frame: a false count needs at least 16 bits of chance besides both ends.
// While the scanner hunts, a candidate that fails the CRC and meets none of these is no frame.
class FrameScanner
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kShortestFrame = 3 + 0 + 3;
    static constexpr int kLongestFrame = 3 + 1023 + 3;
    static constexpr int kLookBack = 2 * kLongestFrame;
    static constexpr int64_t kVerdictBytes = 4096;

    void Feed(QByteArrayView bytes, Clock::time_point at);
    void Reset();

    StreamFormat Format() const;
    int64_t Bytes() const { return m_bytes; }
    int64_t GoodFrames() const { return m_goodFrames; }
    int64_t BadFrames() const { return m_badFrames; }
    // Bytes that no good frame holds, the held bytes of a frame not yet complete excepted.
    int64_t BytesOutsideFrames() const { return m_outside; }
    // Bytes of the good frames, preamble and CRC included.
    int64_t BytesInFrames() const { return m_inFrames; }
    const MessageTypeCounts& Types() const { return m_types; }
    // The latest 1005 or 1006 with a right CRC.
    const std::optional<ReferenceStation>& Station() const { return m_station; }
    std::optional<Clock::time_point> FirstByteAt() const { return m_firstByteAt; }
    std::optional<Clock::time_point> LastGoodFrameAt() const { return m_lastGoodFrameAt; }

private:
    // Judges the buffered bytes from m_scan on, up to a candidate that is not complete yet.
    void Scan(Clock::time_point at);
    // Drops the bytes that no judgement needs again, to make room.
    void Compact();
    const char* At(int64_t offset) const { return m_buffer.data() + (offset - m_bufferStart); }
    void CountGoodFrame(int64_t start, int length, Clock::time_point at);
    // Counts the frames lost right before a good frame at `start`.
    void CountLostFramesBefore(int64_t start);
    // Where a lost frame between `from` and `end` begins that ends at `end`, if there is one.
    std::optional<int64_t> LostFrameEndingAt(int64_t from, int64_t end) const;

    std::array<char, kLookBack + 2 * kLongestFrame> m_buffer{};
    int m_bufferLength = 0;
    int64_t m_bufferStart = 0; // the stream's offset of the buffer's first byte
    int64_t m_scan = 0;        // the offset of the next byte to judge
    int64_t m_frameDue = 0;    // where the last good or bad frame ended
    int64_t m_bytes = 0;
    int64_t m_goodFrames = 0;
    int64_t m_badFrames = 0;
    int64_t m_outside = 0;
    int64_t m_inFrames = 0;
    MessageTypeCounts m_types;
    std::optional<ReferenceStation> m_station;
    std::optional<Clock::time_point> m_firstByteAt;
    std::optional<Clock::time_point> m_lastGoodFrameAt;
};

} // namespace rtcm
