/*
 * Finds RTCM 3 frames in a byte stream, however it is cut into chunks, and counts good frames,
 * damaged ones and the bytes outside. Feed copies a chunk into the buffer and runs Scan, which
 * tests the candidate at m_scan and moves on; Compact makes room by dropping bytes that are done
 * with. Positions are offsets in the stream, m_bufferStart being that of the buffer's first byte.
 * m_frameDue is where the next frame should begin; a good frame found beyond it sends
 * CountLostFramesBefore back over the gap.
 */
#include "rtcm/FrameScanner.h"

#include "rtcm/Crc24q.h"

#include <algorithm>
#include <cstring>

namespace rtcm {

namespace {

constexpr char kPreamble = static_cast<char>(0xD3);
constexpr int kHeaderLength = 3;
constexpr int kCrcLength = 3;

bool ReservedBitsSet(const char* header)
{
    return (static_cast<uint8_t>(header[1]) & 0xFC) != 0;
}

// The length that the header gives, its reserved bits aside.
int FrameLength(const char* header)
{
    // Ten bits of length: the header D3 01 2C gives a payload of 300 bytes and a frame of 306.
    const int payload = ((static_cast<uint8_t>(header[1]) & 0x03) << 8) | static_cast<uint8_t>(header[2]);
    return kHeaderLength + payload + kCrcLength;
}

uint32_t SentCrc(const char* frame, int length)
{
    const char* crc = frame + length - kCrcLength;
    return (uint32_t{static_cast<uint8_t>(crc[0])} << 16) | (uint32_t{static_cast<uint8_t>(crc[1])} << 8) |
           static_cast<uint8_t>(crc[2]);
}

bool CrcIsRight(const char* frame, int length)
{
    // The CRC covers the header and the payload, which is everything but the last three bytes.
    return Crc24q(QByteArrayView(frame, length - kCrcLength)) == SentCrc(frame, length);
}

// The CRC of the frame as it was sent, were its first two bytes all that was damaged.
bool CrcIsRightWithHeaderRepaired(const char* frame, int length)
{
    // The preamble is put back and the reserved bits are cleared, while the two length bits stay
    // as received. The CRC of these two bytes is then continued over the rest of the frame.
    const char header[] = {kPreamble, static_cast<char>(frame[1] & 0x03)};
    const uint32_t crc =
        Crc24q(QByteArrayView(frame + 2, length - 2 - kCrcLength), Crc24q(QByteArrayView(header, 2)));
    return crc == SentCrc(frame, length);
}

int MessageType(const char* frame)
{
    // The type is the payload's first 12 bits: 3E D0 gives 0x3ED, which is 1005.
    return (static_cast<uint8_t>(frame[3]) << 4) | (static_cast<uint8_t>(frame[4]) >> 4);
}

// The numbers that the standard gives messages, and its proprietary range.
bool StandardNumber(const char* frame, int length)
{
    if (length < kHeaderLength + 2 + kCrcLength) {
        return false;
    }
    const int type = MessageType(frame);
    return (type >= 1001 && type <= 1300) || (type >= 4001 && type <= 4095);
}

} // namespace

void FrameScanner::Feed(QByteArrayView bytes, Clock::time_point at)
{
    if (bytes.isEmpty()) {
        return;
    }
    // Set before Scan runs, because CountGoodFrame counts its seconds from this time.
    if (!m_firstByteAt) {
        m_firstByteAt = at;
    }
    m_bytes += bytes.size();
    while (!bytes.isEmpty()) {
        Compact();
        // A chunk larger than the free room goes in by pieces, each scanned before the next
        // Compact makes room again.
        const auto take =
            std::min<qsizetype>(bytes.size(), static_cast<qsizetype>(m_buffer.size()) - m_bufferLength);
        std::memcpy(m_buffer.data() + m_bufferLength, bytes.data(), static_cast<std::size_t>(take));
        m_bufferLength += static_cast<int>(take);
        bytes = bytes.sliced(take);
        Scan(at);
    }
}

void FrameScanner::Reset()
{
    *this = FrameScanner();
}

StreamFormat FrameScanner::Format() const
{
    // One good frame settles the format until Reset, however much else arrives.
    if (m_goodFrames > 0) {
        return StreamFormat::Rtcm3;
    }
    return m_bytes >= kVerdictBytes ? StreamFormat::NotRtcm3 : StreamFormat::Unknown;
}

// Keeps the candidate not yet complete and the bytes before it that a look back may read.
void FrameScanner::Compact()
{
    // m_frameDue can lie ahead of m_scan: after a bad frame of 50 bytes at 100 it is 150 while
    // m_scan is 101. The outer min then keeps the bytes from 101 on, which are still to be
    // scanned.
    const int64_t keep = std::min(m_scan, std::max(m_frameDue, m_scan - kLookBack));
    const auto drop = static_cast<int>(std::max<int64_t>(0, keep - m_bufferStart));
    if (drop == 0) {
        return;
    }
    m_bufferLength -= drop;
    std::memmove(m_buffer.data(), m_buffer.data() + drop, static_cast<std::size_t>(m_bufferLength));
    m_bufferStart += drop;
}

void FrameScanner::Scan(Clock::time_point at)
{
    const int64_t end = m_bufferStart + m_bufferLength;
    while (m_scan < end) {
        const char* candidate = At(m_scan);
        if (*candidate != kPreamble) {
            const auto* found = static_cast<const char*>(
                std::memchr(candidate, kPreamble, static_cast<std::size_t>(end - m_scan)));
            // Without another preamble the whole rest of the buffer counts as outside.
            const int64_t next = found ? m_scan + (found - candidate) : end;
            m_outside += next - m_scan;
            m_scan = next;
            continue;
        }
        const int64_t available = end - m_scan;
        if (available < kHeaderLength) {
            return;
        }
        if (ReservedBitsSet(candidate)) {
            ++m_outside;
            ++m_scan;
            continue;
        }
        const int length = FrameLength(candidate);
        // m_scan stays on the candidate, so the next Feed tests it again from its header.
        if (available < length) {
            return;
        }
        if (CrcIsRight(candidate, length)) {
            CountGoodFrame(m_scan, length, at);
            continue;
        }
        // A wrong CRC counts as a bad frame only where a frame was due; elsewhere the preamble may
        // be a chance byte within other data. Moving m_frameDue past it keeps a good frame that
        // follows directly from counting the same loss again.
        if (m_scan == m_frameDue) {
            ++m_badFrames;
            m_frameDue = m_scan + length;
        }
        // Its length may be what was damaged: the frames after it are looked for from the next byte.
        ++m_outside;
        ++m_scan;
    }
}

void FrameScanner::CountGoodFrame(int64_t start, int length, Clock::time_point at)
{
    if (start > m_frameDue) {
        CountLostFramesBefore(start);
    }
    // Position and totals are updated before the payload is looked at, so a frame too short for a
    // type still counts as good.
    m_scan = start + length;
    m_frameDue = m_scan;
    ++m_goodFrames;
    m_inFrames += length;
    m_lastGoodFrameAt = at;
    const char* frame = At(start);
    const QByteArrayView payload(frame + kHeaderLength, length - kHeaderLength - kCrcLength);
    if (payload.size() < 2) {
        return; // too short for a message type
    }
    const int type = MessageType(frame);
    MessageTypeCount& counted = m_types[type];
    if (counted.count == 0) {
        counted.first = at;
    }
    ++counted.count;
    counted.last = at;
    counted.seconds.Add(std::chrono::floor<std::chrono::seconds>(at - *m_firstByteAt).count(), 1);
    if (type == 1005 || type == 1006) {
        // A message that does not decode leaves the station known before in place.
        if (auto station = DecodeReferenceStation(payload)) {
            m_station = station;
        }
    }
}

void FrameScanner::CountLostFramesBefore(int64_t start)
{
    // Goes back no further than Compact keeps bytes for.
    const int64_t from = std::max(m_frameDue, start - kLookBack);
    int64_t end = start;
    while (end - from >= kShortestFrame) {
        const std::optional<int64_t> lost = LostFrameEndingAt(from, end);
        if (!lost) {
            return;
        }
        ++m_badFrames;
        // Works backwards from the good frame: if one starts at 160 and a lost frame is found from
        // 130 to 160, the next must end at 130. The first stretch that no frame explains ends the
        // count.
        end = *lost;
    }
}

// The longest such frame first: a damaged frame's payload may hold bytes that look like a short
// frame's header.
std::optional<int64_t> FrameScanner::LostFrameEndingAt(int64_t from, int64_t end) const
{
    for (int64_t start = std::max(from, end - kLongestFrame); start <= end - kShortestFrame; ++start) {
        const char* frame = At(start);
        const auto length = static_cast<int>(end - start);
        // Only a length that reaches exactly to `end` makes this a candidate; FrameLength ignores
        // the reserved bits, which may be damaged.
        if (FrameLength(frame) != length) {
            continue;
        }
        const bool reservedClear = !ReservedBitsSet(frame);
        // With a wrong preamble, a plausible type is enough only at the place where a frame was
        // due. Elsewhere the CRC below must confirm it.
        if (reservedClear && StandardNumber(frame, length) &&
            (frame[0] == kPreamble || start == m_frameDue)) {
            return start;
        }
        if (CrcIsRightWithHeaderRepaired(frame, length)) {
            return start;
        }
    }
    return std::nullopt;
}

} // namespace rtcm
