/*
 * Splits a byte stream into RTCM 3 frames and tallies good frames, bad ones and stray bytes.
 * Feed() hands each chunk to Scan(), which checks whole frames in place and keeps a cut one in
 * m_held; the next chunk then goes to FillHeld() first. A completed candidate ends in CountFrame()
 * or in a rejection, and a rejected held one goes back through Scan() without its first byte.
 * m_inStep carries across chunks whether a frame is expected right at the current position.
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

// The length has ten bits, two from the second byte and eight from the third: D3 00 13 gives a
// payload of 19 and a frame of 25. The largest is 1023 + 6 = 1029, which is the size of m_held.
int FrameLength(const char* header)
{
    const int payload = ((static_cast<uint8_t>(header[1]) & 0x03) << 8) | static_cast<uint8_t>(header[2]);
    return kHeaderLength + payload + kCrcLength;
}

bool CrcIsRight(const char* frame, int length)
{
    const char* crc = frame + length - kCrcLength;
    const uint32_t sent = (uint32_t{static_cast<uint8_t>(crc[0])} << 16) |
                          (uint32_t{static_cast<uint8_t>(crc[1])} << 8) | static_cast<uint8_t>(crc[2]);
    return Crc24q(QByteArrayView(frame, length - kCrcLength)) == sent;
}

} // namespace

void FrameScanner::Feed(QByteArrayView bytes, Clock::time_point at)
{
    // Counted here and not in Scan(), which sees held bytes a second time after a rejection.
    m_bytes += bytes.size();
    Scan(bytes.data(), bytes.size(), at);
}

void FrameScanner::Reset()
{
    *this = FrameScanner();
}

StreamFormat FrameScanner::Format() const
{
    if (m_goodFrames > 0) {
        return StreamFormat::Rtcm3;
    }
    return m_bytes >= kVerdictBytes ? StreamFormat::NotRtcm3 : StreamFormat::Unknown;
}

// Frames that lie whole in the bytes are checked where they are; only a frame cut by the end of
// the bytes is copied, into the held buffer.
void FrameScanner::Scan(const char* data, qsizetype size, Clock::time_point at)
{
    qsizetype pos = 0;
    while (pos < size) {
        if (m_heldLength > 0) {
            pos += FillHeld(data + pos, size - pos, at);
            continue;
        }
        if (!m_inStep) {
            const auto* found = static_cast<const char*>(std::memchr(data + pos, kPreamble, size - pos));
            if (!found) {
                m_outside += size - pos;
                return;
            }
            m_outside += found - (data + pos);
            pos = found - data;
        } else if (data[pos] != kPreamble) {
            // The same byte is looked at again, now by the preamble search.
            m_inStep = false;
            continue;
        }
        const char* frame = data + pos;
        const qsizetype available = size - pos;
        // Checked before the length, so that a false preamble is not held waiting for more bytes.
        if (available >= kHeaderLength && ReservedBitsSet(frame)) {
            RejectCandidate();
            ++pos;
            continue;
        }
        if (available < kHeaderLength || available < FrameLength(frame)) {
            std::memcpy(m_held.data(), frame, available);
            m_heldLength = static_cast<int>(available);
            return;
        }
        const int length = FrameLength(frame);
        if (CrcIsRight(frame, length)) {
            CountFrame(frame, length, at);
            pos += length;
        } else {
            RejectCandidate();
            // One byte only, as a true frame may begin inside the failed candidate.
            ++pos;
        }
    }
}

qsizetype FrameScanner::FillHeld(const char* data, qsizetype size, Clock::time_point at)
{
    qsizetype taken = 0;
    for (;;) {
        // Two stages: the length is unknown until three bytes are held; then the target becomes
        // the whole frame, and bytes past it stay with the caller.
        const int wanted = m_heldLength < kHeaderLength ? kHeaderLength : FrameLength(m_held.data());
        const auto take = static_cast<int>(std::min<qsizetype>(wanted - m_heldLength, size - taken));
        std::memcpy(m_held.data() + m_heldLength, data + taken, take);
        m_heldLength += take;
        taken += take;
        if (m_heldLength < wanted) {
            return taken;
        }
        if (wanted == kHeaderLength) {
            if (ReservedBitsSet(m_held.data())) {
                RejectHeld(at);
                return taken;
            }
            continue;
        }
        if (CrcIsRight(m_held.data(), m_heldLength)) {
            CountFrame(m_held.data(), m_heldLength, at);
            m_heldLength = 0;
        } else {
            RejectHeld(at);
        }
        return taken;
    }
}

void FrameScanner::RejectCandidate()
{
    if (m_inStep) {
        ++m_badFrames;
        m_inStep = false;
    }
    ++m_outside;
}

void FrameScanner::RejectHeld(Clock::time_point at)
{
    // A copy, since scanning them may hold a new candidate from among them.
    std::array<char, kLongestFrame> rest;
    const int restLength = m_heldLength - 1;
    std::memcpy(rest.data(), m_held.data() + 1, restLength);
    // Emptied before Scan(), which would otherwise append the rest to the failed candidate.
    m_heldLength = 0;
    RejectCandidate();
    Scan(rest.data(), restLength, at);
}

void FrameScanner::CountFrame(const char* frame, int length, Clock::time_point at)
{
    m_inStep = true;
    ++m_goodFrames;
    m_inFrames += length;
    const QByteArrayView payload(frame + kHeaderLength, length - kHeaderLength - kCrcLength);
    if (payload.size() < 2) {
        return; // too short for a message type
    }
    // Twelve bits: payload bytes 3E D0 give 0x3E0 | 0xD = 1005.
    const int type = (static_cast<uint8_t>(payload[0]) << 4) | (static_cast<uint8_t>(payload[1]) >> 4);
    MessageTypeCount& counted = m_types[type];
    if (counted.count == 0) {
        counted.first = at;
    }
    ++counted.count;
    counted.last = at;
    if (type == 1005 || type == 1006) {
        // A payload that fails to decode leaves the earlier station in place.
        if (auto station = DecodeReferenceStation(payload)) {
            m_station = station;
        }
    }
}

} // namespace rtcm
