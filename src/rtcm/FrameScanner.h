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
// a 10-bit length, the payload, CRC-24Q. Reads a copy; holds at most one frame's bytes.
//
// Counting: once a frame's CRC was right the scanner is in step and expects the next frame right
// behind it; a frame there whose CRC is wrong (or whose reserved bits are set) is a bad frame, and
// the scanner hunts for the next preamble from the byte after the bad one's preamble. A byte other
// than the preamble there ends the step without a bad frame. While hunting, a candidate that fails
// is no bad frame. Every byte that belongs to no frame with a right CRC is a byte outside frames.
class FrameScanner
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kLongestFrame = 3 + 1023 + 3;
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

private:
    // Takes `size` bytes that follow the held ones in the stream.
    void Scan(const char* data, qsizetype size, Clock::time_point at);
    // Adds bytes to the held candidate until it is complete or fails, or the bytes run out;
    // returns how many it took.
    qsizetype FillHeld(const char* data, qsizetype size, Clock::time_point at);
    // The candidate at the front of the bytes failed: its preamble is outside, and the step is lost.
    void RejectCandidate();
    // The held candidate failed: the bytes after its preamble are scanned again.
    void RejectHeld(Clock::time_point at);
    void CountFrame(const char* frame, int length, Clock::time_point at);

    std::array<char, kLongestFrame> m_held{};
    int m_heldLength = 0;
    bool m_inStep = false;
    int64_t m_bytes = 0;
    int64_t m_goodFrames = 0;
    int64_t m_badFrames = 0;
    int64_t m_outside = 0;
    int64_t m_inFrames = 0;
    MessageTypeCounts m_types;
    std::optional<ReferenceStation> m_station;
};

} // namespace rtcm
