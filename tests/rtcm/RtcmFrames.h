#pragma once

#include "rtcm/Crc24q.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdint>

namespace test {

// Builds a payload from big-endian bit fields, as a station writes them; the last byte is padded
// with zero bits.
class BitWriter
{
public:
    BitWriter& Put(int width, int64_t value)
    {
        for (int bit = width - 1; bit >= 0; --bit) {
            if (m_bits % 8 == 0) {
                m_bytes.append('\0');
            }
            if ((static_cast<uint64_t>(value) >> bit) & 1) {
                m_bytes[m_bytes.size() - 1] = static_cast<char>(m_bytes.back() | (0x80 >> (m_bits % 8)));
            }
            ++m_bits;
        }
        return *this;
    }

    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    int m_bits = 0;
};

// `payload` in an RTCM 3 frame: preamble, length, the payload, its CRC-24Q.
inline QByteArray Frame(const QByteArray& payload)
{
    QByteArray frame;
    frame.append(static_cast<char>(0xD3));
    frame.append(static_cast<char>(payload.size() >> 8));
    frame.append(static_cast<char>(payload.size() & 0xFF));
    frame.append(payload);
    const uint32_t crc = rtcm::Crc24q(frame);
    frame.append(static_cast<char>(crc >> 16));
    frame.append(static_cast<char>(crc >> 8));
    frame.append(static_cast<char>(crc));
    return frame;
}

// The demo's correction stream (scripts/make-demo-recording): 300 epochs of a 1004 and a 1077, and
// a 1005 of station 2101 every ten epochs, before that epoch's observations.
inline QByteArray DemoRecording()
{
    QFile file(QStringLiteral(CORVANE_DEMO_RECORDING));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct FrameSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
    int type = 0;
};

// Where the frames of a stream that holds nothing but whole frames lie, by their lengths alone.
inline QList<FrameSpan> FrameSpans(const QByteArray& stream)
{
    QList<FrameSpan> spans;
    for (qsizetype at = 0; at + 5 <= stream.size();) {
        const auto byte = [&](qsizetype i) { return static_cast<uint8_t>(stream[at + i]); };
        const qsizetype length = 6 + (((byte(1) & 0x03) << 8) | byte(2));
        spans.append({at, length, (byte(3) << 4) | (byte(4) >> 4)});
        at += length;
    }
    return spans;
}

} // namespace test
