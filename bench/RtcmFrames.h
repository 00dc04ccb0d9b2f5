#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace bench {

// The RTCM 3 frames of a recording, in order, each whole (preamble to CRC); bytes that belong to
// no frame with a right CRC are left out.
std::vector<QByteArray> SplitFrames(QByteArrayView recording);

// `count` blocks of whole frames taken from `frames` in turn (round and round), each as long as
// the frames that fit into `size` bytes make it (at least one frame), so that a relay that
// forwards only whole frames can finish every block as it comes.
std::vector<QByteArray> FrameBlocks(const std::vector<QByteArray>& frames, int count, int size);

// The receiver's side: the frames in what a relay wrote to the port, fed as it comes. Text the
// relay sends the receiver between the frames (a query, a configuration sentence) is skipped.
class FrameReader
{
public:
    // Returns the bytes of the frames that `bytes` completed.
    qsizetype Feed(QByteArrayView bytes);
    // Every frame so far, one after the other.
    const QByteArray& Frames() const { return m_frames; }

private:
    QByteArray m_pending;
    QByteArray m_frames;
};

} // namespace bench
