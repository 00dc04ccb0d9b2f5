/*
 * Finds RTCM 3 frames by testing successive positions and accepting a candidate only when its CRC
 * matches. SplitFrames searches a complete recording, while FrameReader keeps an unfinished tail
 * between calls; both step by FrameAt's answer: a length to skip, 0 to move on one byte, -1 to
 * stop. FrameBlocks then packs such frames into blocks.
 */
#include "RtcmFrames.h"

#include "rtcm/Crc24q.h"

#include <algorithm>

namespace bench {
namespace {

constexpr char kPreamble = '\xD3';
constexpr qsizetype kHeader = 3;
constexpr qsizetype kCrc = 3;

// The length of the frame at the start of `bytes`: 0 when it is no frame, -1 when more bytes
// must come to tell.
qsizetype FrameAt(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes[0] != kPreamble) {
        return 0;
    }
    if (bytes.size() < kHeader) {
        return -1;
    }
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    // The six bits above the 10-bit length must be zero.
    if ((byte(1) & 0xFC) != 0) {
        return 0;
    }
    // The bytes D3 00 13 give 3 + 19 + 3 = 25; the largest possible frame is 1029 bytes.
    const qsizetype length = kHeader + (((byte(1) & 0x03) << 8) | byte(2)) + kCrc;
    if (bytes.size() < length) {
        return -1;
    }
    const uint32_t crc =
        (uint32_t{byte(length - 3)} << 16) | (uint32_t{byte(length - 2)} << 8) | byte(length - 1);
    return rtcm::Crc24q(bytes.first(length - kCrc)) == crc ? length : 0;
}

} // namespace

std::vector<QByteArray> SplitFrames(QByteArrayView recording)
{
    std::vector<QByteArray> frames;
    qsizetype at = 0;
    while (at < recording.size()) {
        const qsizetype length = FrameAt(recording.sliced(at));
        if (length > 0) {
            frames.emplace_back(recording.sliced(at, length).toByteArray());
            at += length;
        } else if (length < 0) {
            break;
        } else {
            ++at;
        }
    }
    return frames;
}

std::vector<QByteArray> FrameBlocks(const std::vector<QByteArray>& frames, int count, int size)
{
    std::vector<QByteArray> blocks;
    if (frames.empty()) {
        return blocks;
    }
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        // The first frame is taken whatever its size, so a block can exceed `size`. With frames of
        // 400, 500 and 300 bytes and a size of 1000, the blocks start as 400+500, then 300+400.
        QByteArray block = frames[next];
        next = (next + 1) % frames.size();
        while (block.size() + frames[next].size() <= size) {
            block += frames[next];
            next = (next + 1) % frames.size();
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

qsizetype FrameReader::Feed(QByteArrayView bytes)
{
    m_pending.append(bytes);
    qsizetype completed = 0;
    qsizetype at = 0;
    while (at < m_pending.size()) {
        const qsizetype length = FrameAt(QByteArrayView(m_pending).sliced(at));
        if (length < 0) {
            break;
        }
        if (length == 0) {
            ++at;
            continue;
        }
        m_frames.append(m_pending.constData() + at, length);
        // Counts the whole frame, including bytes from earlier calls: 25 bytes fed as 10 and 15
        // return 0, then 25.
        completed += length;
        at += length;
    }
    // Drops frames and skipped bytes; an incomplete candidate stays at the front for the next
    // call.
    m_pending.remove(0, at);
    return completed;
}

} // namespace bench
